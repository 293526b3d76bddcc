// The harness bot driving a real fighter on the arena: where it walks, where it aims, when it
// dives, and what disabling its controller does to the fighter's agent.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/HeadlessMatchInput.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
using HeadlessMatch::HarnessBot;
using HeadlessMatch::HarnessController;
using HeadlessMatch::SeatInput;

constexpr int kShooting = 1 << StaticValue::NewOptMaskShoting;
constexpr int kDiving = 1 << StaticValue::NewOptMaskDivePressing;

// Seat 1 the local player (scripted, standing at `local`), seat 4 an enemy bot driven by the
// harness bot from (-6, 0, -6).
class HarnessBotTest : public CombatTest {
protected:
    std::shared_ptr<HarnessController> bot;

    void Match(glm::vec3 local = glm::vec3(0.f)) {
        // Only the bot's own draws (its point inside the floor, its period) take the script and
        // are recorded: the fighters' shots and hit shakes draw too, in between.
        ProfileServices::SetRandom(
            [this](int a, int) {
                if (scriptedInts.empty())
                    return a;
                const int v = scriptedInts.front();
                scriptedInts.pop_front();
                return v;
            },
            [this](float a, float b) {
                const bool point = a == HarnessBot::kFloorMin + HarnessBot::kMargin &&
                                   b == HarnessBot::kFloorMax - HarnessBot::kMargin;
                const bool period = a == 1.5f && b == 3.f;
                if (!point && !period)
                    return a;
                floatRanges.emplace_back(a, b);
                if (scriptedFloats.empty())
                    return a;
                const float v = scriptedFloats.front();
                scriptedFloats.pop_front();
                return v;
            });
        InstallTables();
        Controller(GamePlayStateType::Combat);
        BuildArena();
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(4, 1001, CombatCamp::Camp2, false, -1);
        controllerFor = [this](int seat) -> std::shared_ptr<IInputController> {
            if (seat != 4)
                return nullptr;
            bot = std::make_shared<HarnessController>(
                std::make_shared<SeatInput>(std::vector<HeadlessMatch::InputLine>{}));
            return bot;
        };
        Build(1, local);
        Build(4, {-6.f, 0.f, -6.f});
    }
    CharacterSystem& Bot() { return *Of(4).system; }
    glm::vec3 BotAt() { return Of(4).view->GetTransform().Position(); }
    static glm::vec2 Unit(glm::vec3 d) { return glm::normalize(glm::vec2(d.x, d.z)); }
};

TEST_F(HarnessBotTest, WalksToEachSampledPointAndAimsAtTheNearestOpponentInRange) {
    // Two draws: a point, the time to the next draw, then another point.
    scriptedFloats = {6.f, 6.f, 1.5f, -6.f, 6.f, 3.f};
    Match();
    Frame();
    ASSERT_GE(floatRanges.size(), 3u);
    // Inside the floor shrunk by its margin, x then z, then the period.
    const float lo = HarnessBot::kFloorMin + HarnessBot::kMargin;
    const float hi = HarnessBot::kFloorMax - HarnessBot::kMargin;
    EXPECT_EQ(floatRanges[0], std::make_pair(lo, hi));
    EXPECT_EQ(floatRanges[1], std::make_pair(lo, hi));
    EXPECT_EQ(floatRanges[2], std::make_pair(1.5f, 3.f));

    InputData in = Bot().MInputData;
    EXPECT_NEAR(in.AIMoveTarget.x, 6.f, 0.05f);
    EXPECT_NEAR(in.AIMoveTarget.z, 6.f, 0.05f);
    // The local player, 8.5 m away, is in range: the bot aims at it and holds the shot bit.
    const glm::vec2 toLocal = Unit(Of(1).view->GetTransform().Position() - BotAt());
    EXPECT_NEAR(in.ShotJoy.x, toLocal.x, 1e-3f);
    EXPECT_NEAR(in.ShotJoy.y, toLocal.y, 1e-3f);
    EXPECT_TRUE(in.NewOptMask & kShooting);
    EXPECT_FALSE(in.NewOptMask & kDiving);

    // It walks towards the point by its agent until the next draw, 1.5 s on.
    const float before = glm::distance(BotAt(), glm::vec3(6.f, 0.f, 6.f));
    Frame(70);
    EXPECT_LT(glm::distance(BotAt(), glm::vec3(6.f, 0.f, 6.f)), before - 3.f);
    EXPECT_EQ(floatRanges.size(), 3u) << "no second draw before 1.5 s";
    Frame(36);
    EXPECT_EQ(floatRanges.size(), 6u);
    in = Bot().MInputData;
    EXPECT_NEAR(in.AIMoveTarget.x, -6.f, 0.05f);
    EXPECT_NEAR(in.AIMoveTarget.z, 6.f, 0.05f);
}

TEST_F(HarnessBotTest, WithNoOpponentInRangeItAimsWhereItWalksAndAnOffMeshDrawKeepsItsTarget) {
    // The opponent stands 19 m away; the second point lies far off the floor.
    scriptedFloats = {-6.f, 6.f, 1.5f, 30.f, 30.f, 1.5f};
    Match({8.f, 0.f, 8.f});
    Frame();
    const InputData in = Bot().MInputData;
    const glm::vec2 toTarget = Unit(glm::vec3(-6.f, 0.f, 6.f) - BotAt());
    EXPECT_NEAR(in.ShotJoy.x, toTarget.x, 1e-3f);
    EXPECT_NEAR(in.ShotJoy.y, toTarget.y, 1e-3f);
    EXPECT_TRUE(in.NewOptMask & kShooting);
    Frame(110);
    ASSERT_EQ(floatRanges.size(), 6u);
    EXPECT_NEAR(Bot().MInputData.AIMoveTarget.x, -6.f, 0.05f) << "no mesh point: target kept";
    EXPECT_NEAR(Bot().MInputData.AIMoveTarget.z, 6.f, 0.05f);
}

TEST_F(HarnessBotTest, BelowHalfHpItDivesTwoSecondsThenRestsFour) {
    scriptedFloats = {-6.f, -4.f, 3.f};
    Match();
    Frame();
    Bot().ChangeHp(1, -(Bot().MaxHp() / 2 + 1));
    ASSERT_LT(Bot().CurHp() * 2, Bot().MaxHp());
    // Seconds since the hit at which it dives (true) or not, shooting only when not.
    struct Case {
        double at;
        bool diving;
    };
    const Case cases[] = {{0.1, true}, {1.9, true}, {2.1, false}, {5.9, false}, {6.1, true}};
    const double start = eng::Engine::Current()->Clock().Time();
    for (const Case& c : cases) {
        while (eng::Engine::Current()->Clock().Time() - start < c.at)
            Frame();
        const InputData in = Bot().MInputData;
        EXPECT_EQ(bool(in.NewOptMask & kDiving), c.diving) << c.at;
        if (c.diving) {
            EXPECT_FALSE(in.NewOptMask & kShooting) << c.at;
        }
    }
}

TEST_F(HarnessBotTest, DisablingStopsClearsAndDisablesTheAgentAndEnablingWalksAgain) {
    scriptedFloats = {6.f, 6.f, 3.f, -6.f, 6.f, 3.f};
    Match();
    Frame(20);
    auto* agent = Of(4).agent;
    ASSERT_TRUE(agent->HasPath());
    bot->DisableController(glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
    EXPECT_FALSE(agent->Enabled());
    EXPECT_FALSE(agent->HasPath());
    const InputData none = bot->GetInputData();
    EXPECT_EQ(none.AIMoveTarget, glm::vec3(0.f));
    EXPECT_EQ(none.NewOptMask, 0);
    const glm::vec3 held = BotAt();
    Frame(20);
    EXPECT_EQ(BotAt(), held);

    // Enabled again, the agent is back with its stopped flag clear and walks to the next
    // point the bot draws.
    bot->EnableController();
    EXPECT_TRUE(agent->Enabled());
    EXPECT_FALSE(agent->IsStopped());
    ASSERT_GT(FramesUntil([&] { return floatRanges.size() == 6u; }, 70 * 4), 0);
    const glm::vec3 next(-6.f, 0.f, 6.f);
    const float before = glm::distance(BotAt(), next);
    Frame(35);
    EXPECT_LT(glm::distance(BotAt(), next), before - 1.f);

    // Paused it gives no input either.
    bot->Pause(true);
    EXPECT_EQ(bot->GetInputData().NewOptMask, 0);
    bot->Pause(false);
    EXPECT_NE(bot->GetInputData().NewOptMask, 0);
}

}  // namespace
