/*
 * Drives a guide bot through whole combat frames and checks the input it produces, its target lock
 * and its state. A test first adjusts the AI row if it needs to, then calls Match, which installs
 * the tables, builds both fighters and leaves the bot's controller in the shared bot pointer.
 * After that it either runs frames, so that the bot looks for a target itself, or calls OnDamage,
 * Pause or DisableController directly and reads the effect at once.
 */
#include "Hotfix/GameLogic/Combat/Guide/AIGuideController.h"

#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::Blank;
using combat_test::CombatTest;
using State = AIGuideController::AICombatState;
namespace F = cfg::Ferrowick;

// Masks are compared for equality with this value, so any further option bit in the bot's input
// fails the test.
constexpr int kShooting = 1 << StaticValue::NewOptMaskShoting;
constexpr int kRow = 201;

// A beginner-match bot on seat 4 (camp 2) with row 201, the local player on seat 1.
class GuideBotTest : public CombatTest {
protected:
    AIGuideController* bot = nullptr;

    GuideBotTest() {
        auto r = Blank<F::AICharacter>();
        r.Id = kRow;
        // The aiming test puts the two 6 apart, inside this range. The tests that need an unseen
        // player use (8, -8) against (-7, 7), a gap of about 21.
        r.AIViewDistance = 8.f;
        r.AimAccuracy = {0.f, 0.f};
        r.LockTargetInterval = 2.f;
        // At this rate one hit is expected to be answered without fail, so the strike-back test
        // needs no repeated tries.
        r.StrickBackRate = 10000;
        aiCharacters.push_back(r);
    }

    void Match(glm::vec3 local, glm::vec3 spawn, int aiId = kRow) {
        InstallTables();
        Controller(GamePlayStateType::Guide);
        BuildArena();
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(4, 1001, CombatCamp::Camp2, false, -1, aiId);
        // Set before the Build calls, since building seat 4 is what fills in bot. The id is
        // captured by value because the hook is kept in the fixture after Match returns.
        componentControllerFor = [this, aiId](int seat, PlayerView& view) -> InputControllerRef {
            if (seat != 4)
                return {};
            bot = &view.GetObject().AddComponent<AIGuideController>();
            bot->SetAIInfo(aiId);
            return InputControllerRef(bot);
        };
        Build(1, local);
        Build(4, spawn);
    }
    CharacterSystem& Bot() { return *Of(4).system; }
    glm::vec3 BotAt() { return Of(4).view->GetTransform().Position(); }
    InputData Input() { return Bot().MInputData; }
};

TEST_F(GuideBotTest, ItNeverMovesAndAimsAtAnEnemyInViewWhileShooting) {
    Match({0.f, 0.f, -3.f}, {0.f, 0.f, 3.f});
    const glm::vec3 born = BotAt();
    // At 70 frames a second this is four seconds, twice the row's LockTargetInterval.
    Frame(70 * 4);
    ASSERT_EQ(bot->LockedTargetId(), 1);
    const InputData in = Input();
    EXPECT_EQ(in.MoveJoy, glm::vec2(0.f));
    EXPECT_EQ(in.SkillJoy, glm::vec2(0.f));
    EXPECT_EQ(in.AIMoveTarget, glm::vec3(0.f));
    EXPECT_NEAR(in.ShotJoy.x, 0.f, 1e-4f);
    // The player at z -3 minus the bot at z 3 gives (0, -6) on the ground, which normalises to (0,
    // -1); the stick's y stands for world z.
    EXPECT_NEAR(in.ShotJoy.y, -1.f, 1e-4f) << "toward the player, south of it";
    EXPECT_EQ(in.NewOptMask, kShooting);
    EXPECT_EQ(bot->MCurState(), State::Patrol);
    EXPECT_LT(glm::distance(BotAt(), born), 0.05f);
}

TEST_F(GuideBotTest, StandingAndSeeingNobodyItAimsNowhereAndDoesNotShoot) {
    Match({8.f, 0.f, -8.f}, {-7.f, 0.f, 7.f});
    Frame(70 * 4);
    EXPECT_EQ(bot->LockedTargetId(), 0);
    EXPECT_EQ(Input().ShotJoy, glm::vec2(0.f));
    EXPECT_EQ(Input().NewOptMask, 0);
}

TEST_F(GuideBotTest, ItStrikesBackAtAnAttackerOfAnotherCampByItsRate) {
    Match({8.f, 0.f, -8.f}, {-7.f, 0.f, 7.f});
    Frame(10);
    // Seat 4 is the bot itself, so the id leads to a fighter of camp 2 and no lock is taken.
    bot->OnDamage(4);
    EXPECT_EQ(bot->LockedTargetId(), 0) << "its own camp";
    // The lock comes within the call, with no frame run, and although the player is far outside
    // the view distance. Its timer starts at the row's interval of 2.
    bot->OnDamage(1);
    EXPECT_EQ(bot->LockedTargetId(), 1);
    EXPECT_FLOAT_EQ(bot->LockTargetTime(), 2.f);
}

TEST_F(GuideBotTest, ARateOfZeroNeverStrikesBack) {
    // Has to come before Match, which installs the tables from this list.
    aiCharacters.front().StrickBackRate = 0;
    Match({8.f, 0.f, -8.f}, {-7.f, 0.f, 7.f});
    Frame(10);
    bot->OnDamage(1);
    EXPECT_EQ(bot->LockedTargetId(), 0);
}

TEST_F(GuideBotTest, WithoutItsRowItLogsTheIdAndStaysPassive) {
    // Same positions as in the aiming test, so only the absent row can explain why no target is
    // locked.
    Match({0.f, 0.f, -3.f}, {0.f, 0.f, 3.f}, 999);
    EXPECT_EQ(
        Logged(eng::LogType::Error, "---AIInputController---mAICharacter is null----withId999----"),
        1);
    Frame(70 * 4);
    EXPECT_EQ(bot->LockedTargetId(), 0);
    EXPECT_EQ(Input().ShotJoy, glm::vec2(0.f));
    EXPECT_EQ(Input().NewOptMask, 0);
    bot->OnDamage(1);
    EXPECT_EQ(bot->LockedTargetId(), 0);
}

TEST_F(GuideBotTest, APauseChangesNothingAndADeadBotGivesNothing) {
    Match({0.f, 0.f, -3.f}, {0.f, 0.f, 3.f});
    Frame(70 * 4);
    // Taken while the bot is locked on and shooting. With an idle bot the comparison with an empty
    // InputData at the end would prove nothing.
    const InputData before = bot->GetInputData();
    bot->Pause(true);
    EXPECT_EQ(bot->GetInputData(), before);
    EXPECT_FALSE(bot->IsDisabled());
    Bot().SetCurHp(0);
    EXPECT_EQ(bot->GetInputData(), InputData{});
}

TEST_F(GuideBotTest, DisablingPutsItOnItsBornPoseAndEnablingPatrolsAgain) {
    Match({8.f, 0.f, -8.f}, {-7.f, 0.f, 7.f});
    Frame(10);
    // One unit away from the spawn on both axes, so the position check passes only if the call
    // really moves the bot.
    const glm::vec3 born{-6.f, 0.f, 6.f};
    const glm::quat turned = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
    bot->DisableController(born, turned);
    EXPECT_TRUE(bot->IsDisabled());
    EXPECT_EQ(bot->MCurState(), State::None);
    EXPECT_EQ(BotAt(), born);
    Frame(10);
    EXPECT_EQ(bot->MCurState(), State::None) << "a disabled bot does not think";
    bot->EnableController();
    EXPECT_FALSE(bot->IsDisabled());
    EXPECT_EQ(bot->MCurState(), State::Patrol);
}

}  // namespace
