// The splash bot on the combat arena: what it hands its fighter, how pauses, deaths and hits
// change it, and when it casts and dives.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/AI/AIInputController.h"
#include "Hotfix/GameLogic/Combat/AI/AIShotHelper.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbAICharacter.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "tests/game/Hotfix/GameLogic/Combat/AI/BotFixture.h"

namespace {

using namespace bot_test;

TEST_F(BotTest, WithoutATargetItShootsAlongItsWalkAndNotWhenStanding) {
    // Without a patrol manager it walks to a spot beside the centre: (-1, -1) with the lowest
    // draws. The player stands out of view.
    Match({8.f, 0.f, 8.f}, {-7.f, 0.f, -7.f});
    // The first target choice comes after 3 s.
    Live(70 * 3 + 35);
    const InputData walking = Input();
    EXPECT_TRUE(walking.NewOptMask & kShooting);
    const glm::vec2 way = glm::normalize(glm::vec2(-1.f + 7.f, -1.f + 7.f));
    EXPECT_NEAR(glm::dot(walking.ShotJoy, way), 1.f, 0.05f);
    EXPECT_EQ(walking.MoveJoy, glm::vec2(0.f));
    // Once it stands at its spot its aim goes to nothing.
    Frame(70 * 4);
    const InputData standing = Input();
    EXPECT_EQ(standing.ShotJoy, glm::vec2(0.f));
    EXPECT_FALSE(standing.NewOptMask & kShooting);
    EXPECT_EQ(bot->MCurState(), State::Patrol);
}

TEST_F(BotTest, ItLocksTheNearestEnemyInViewAndAimsAtIt) {
    Match({0.f, 0.f, 3.f}, {0.f, 0.f, -3.f});
    Live(70 * 3 + 35);
    EXPECT_EQ(bot->LockedTargetId(), 1);
    const glm::vec3 to = Of(1).view->GetTransform().Position() - BotAt();
    EXPECT_NEAR(glm::dot(bot->MShotJoy(), glm::normalize(glm::vec2(to.x, to.z))), 1.f, 1e-2f);
    EXPECT_TRUE(Input().NewOptMask & kShooting);
}

TEST_F(BotTest, APausedBotHandsOutNothingButKeepsThinkingAndWalksAgainAfter) {
    Match({8.f, 0.f, 8.f}, {-7.f, 0.f, -7.f});
    Live();
    auto& match = CombatLogicSingleton::Instance();
    match.PauseAI();
    ASSERT_TRUE(bot->IsPaused());
    EXPECT_EQ(Input(), InputData{});
    EXPECT_FALSE(Of(4).agent->Enabled());
    const float lock = bot->LockTargetTime();
    Frame(5);
    EXPECT_NE(bot->LockTargetTime(), lock);
    match.PauseAI();
    ASSERT_FALSE(bot->IsPaused());
    const glm::vec3 at = BotAt();
    Frame(70 * 2);
    EXPECT_GT(glm::distance(BotAt(), at), 0.5f);
}

TEST_F(BotTest, AfterDeathNothingUntilRebornThenPatrolWithItsDiveKept) {
    Row().PatrolDiveCondition = {"None"};
    Match({8.f, 0.f, 8.f}, {-9.f, 0.f, -9.f});
    Frame(75);
    ASSERT_EQ(bot->MDiveMask(), kDiving);
    bot->DisableController({}, {});
    EXPECT_TRUE(bot->IsDisabled());
    EXPECT_EQ(bot->MCurState(), State::None);
    EXPECT_FALSE(Of(4).agent->Enabled());
    const glm::vec3 target = bot->MMoveTarget();
    Frame(70 * 2);
    EXPECT_EQ(bot->MMoveTarget(), target);
    // Patrol points give it somewhere new to go.
    Layout(world(), {{6.f, 0.f, -6.f}});
    bot->EnableController();
    EXPECT_EQ(bot->MCurState(), State::Patrol);
    EXPECT_EQ(bot->MDiveMask(), kDiving);
    EXPECT_TRUE(Of(4).agent->Enabled());
    EXPECT_FALSE(Of(4).agent->IsStopped());
    // Its agent walks again to the next move target.
    const glm::vec3 at = BotAt();
    Frame(70 * 2);
    EXPECT_GT(glm::distance(BotAt(), at), 0.5f);
}

TEST_F(BotTest, HitsLockTheAttackerOnlyFromAnEnemyWithTheChance) {
    Row().StrickBackRate = 5000;
    Match({8.f, 0.f, 8.f}, {-7.f, 0.f, -7.f});
    Seat(2, 1001, CombatCamp::Camp2, false, -1);
    Build(2, {-7.f, 0.f, 7.f});
    Live();
    bot->OnDamage(2);  // a team-mate
    EXPECT_EQ(bot->LockedTargetId(), 0);
    bot->OnDamage(0);  // the environment
    EXPECT_EQ(bot->LockedTargetId(), 0);
    scriptedInts = {5000};  // the chance fails
    bot->OnDamage(1);
    EXPECT_EQ(bot->LockedTargetId(), 0);
    bot->OnDamage(1);
    EXPECT_EQ(bot->LockedTargetId(), 1);
    EXPECT_FLOAT_EQ(bot->LockTargetTime(), 2.f);
}

TEST_F(BotTest, WithoutAPersonalityItStaysPassive) {
    Match({0.f, 0.f, 3.f}, {0.f, 0.f, -3.f}, 999);
    ASSERT_EQ(bot->MAIInfo(), nullptr);
    Frame(70 * 3);
    EXPECT_EQ(Input(), InputData{});
    EXPECT_EQ(bot->MCurState(), State::Patrol);
    EXPECT_EQ(bot->LockedTargetId(), 0);
}

TEST_F(BotTest, ALineRoleWithoutAPersonalityStillFires) {
    Role(1003)->NormalAtkType = F::NormalAtkType::ReleaseLaunch;
    Role(1003)->PaintShapeParam1 = 10.f;
    Match({8.f, 0.f, 8.f}, {-7.f, 0.f, -7.f}, 999, 1003);
    auto* helper = Of(4).view->GetObject().GetComponent<AIShotHelper>();
    ASSERT_NE(helper, nullptr);
    Frame(70 * 5);
    EXPECT_GE(helper->ShotCount(), 2);
}

TEST_F(BotTest, ADiveIntervalOfZeroDecidesOnceAfterOneSecond) {
    Row().PatrolDiveCondition = {"None"};
    Row().DiveCheckInterval = 0.f;
    Match({8.f, 0.f, 8.f}, {-7.f, 0.f, -7.f});
    const int first = FramesUntil([&] { return bot->MDiveMask() != 0; }, 70 * 3);
    EXPECT_NEAR(first, 70, 2);
    EXPECT_LE(bot->DiveCheckTime(), 0.f);
    Frame(70 * 3);
    EXPECT_EQ(bot->MDiveMask(), kDiving);
}

TEST_F(BotTest, AnAutoShotRolePreparesOnItsFirstStandoffFrameAndStartsOnTheNext) {
    Role(1001)->NormalAtkType = F::NormalAtkType::AutoShot;
    SkillRow(10012)->Cd = 0.f;
    Row().StandoffCondition = {"VEN>0"};
    Row().StandoffSkillCondintion = {"SDN>0"};
    Match({0.f, 0.f, 3.f}, {0.f, 0.f, -3.f});
    std::vector<int> masks;
    std::vector<State> states;
    for (int i = 0; i < 70 * 2; ++i) {
        Frame();
        states.push_back(bot->MCurState());
        masks.push_back(Input().NewOptMask);
    }
    // The fighter takes the input before its bot steps: the preparing frame's input was made
    // in a standoff state, and the start comes on the next standoff frame, two frames later
    // while the state alternates.
    std::size_t prepared = masks.size();
    for (std::size_t i = 0; i < masks.size(); ++i)
        if (masks[i] & kPreparing) {
            prepared = i;
            break;
        }
    ASSERT_LT(prepared, masks.size());
    ASSERT_GT(prepared, 0u);
    EXPECT_EQ(states[prepared - 1], State::Standoff);
    ASSERT_LT(prepared + 2, masks.size());
    EXPECT_FALSE(masks[prepared + 1] & kStarting);
    EXPECT_TRUE(masks[prepared + 2] & kStarting);
}

}  // namespace
