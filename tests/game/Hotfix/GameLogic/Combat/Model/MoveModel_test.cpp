#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>

#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"
#include "Hotfix/GameLogic/Combat/Model/MoveModel.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/core/object.h"
#include "engine/nav/nav_agent.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
using W = EModelStateChangeType;

// A dive or skill model that starts and ends when the test says.
class Switch : public BaseCombatModel {
public:
    Switch(std::weak_ptr<CharacterSystem> system, EModelType type, int priority)
        : BaseCombatModel(std::move(system)) {
        mType = type;
        mBlend = EBlendType::Blend;
        mPriority = priority;
    }
    std::deque<W> wishes;

protected:
    W InternalUpdate(float) override {
        if (wishes.empty())
            return W::None;
        const W w = wishes.front();
        wishes.pop_front();
        return w;
    }
    bool InternalOnOtherModelStateChanged(const ChangedList&, W& wish) override {
        wish = W::None;
        return false;
    }
};

class MoveModelTest : public CombatTest {
protected:
    // Seat 1 the local player at the origin, seat 2 a bot at (-5, 0, -5), on the arena.
    void Arena(float skillSpeed = 3.f) {
        for (auto& l : levels)
            l.SkillMoveSpeed = skillSpeed;
        AddBuff(1, 4, 2, 0, 0.f, 100.f);
        InstallTables();
        Controller(GamePlayStateType::Combat);
        BuildArena();
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(2, 1002, CombatCamp::Camp2);
        Build(1);
        Build(2, {-5.f, 0.f, -5.f});
        Frame(3);
    }
    MoveModel& Move(int id) {
        return *static_cast<MoveModel*>(Of(id).system->GetModel(EModelType::Move));
    }
    bool Running(int id, EModelType type) { return Of(id).system->IsModelRunning(type); }
    Switch& Replace(int id, EModelType type, int priority) {
        auto model = std::make_unique<Switch>(Of(id).system, type, priority);
        Switch* raw = model.get();
        Of(id).system->ReplaceModel(type, std::move(model));
        return *raw;
    }
    // Walks the local player, runs a skill over the walk and ends it.
    void SkillWhileWalking(float skillSpeed) {
        Arena(skillSpeed);
        auto& skill = Replace(1, EModelType::Skill, 5);
        Of(1).controller->input.MoveJoy = {0.f, 1.f};
        ASSERT_EQ(Until(1, EModelType::Move, true), 2);
        skill.wishes = {W::Start};
        ASSERT_EQ(Until(1, EModelType::Skill, true), 2);
        EXPECT_TRUE(Running(1, EModelType::Move));  // its end is wished in this frame's reaction
        EXPECT_FLOAT_EQ(Move(1).mCurMoveSpeed(), skillSpeed);
        Frame();
        EXPECT_EQ(Running(1, EModelType::Move), skillSpeed > 0.f);
        skill.wishes = {W::Finish};
        ASSERT_EQ(Until(1, EModelType::Skill, false), 2);
        EXPECT_FLOAT_EQ(Move(1).mCurMoveSpeed(), 5.f);
    }
    // Frames until `type` runs (or stops), with a limit.
    int Until(int id, EModelType type, bool running) {
        return FramesUntil([&] { return Running(id, type) == running; }, 70);
    }
};

TEST_F(MoveModelTest, TheLocalPlayerWalksItsCapsuleAlongTheStickAndFacesThatWay) {
    Arena();
    auto& f = Of(1);
    EXPECT_FALSE(f.agent->Enabled());  // the capsule walks the local player
    EXPECT_FLOAT_EQ(Move(1).mCurMoveSpeed(), 5.f);

    f.controller->input.MoveJoy = {-1.f, 0.f};
    ASSERT_EQ(Until(1, EModelType::Move, true), 2);  // wished in one frame, started in the next
    const glm::vec3 from = f.view->GetTransform().Position();
    Frame(35);
    const glm::vec3 to = f.view->GetTransform().Position();
    EXPECT_NEAR(to.x - from.x, -2.5f, 1e-3f);
    EXPECT_NEAR(to.z, from.z, 1e-4f);
    EXPECT_NEAR(to.y, from.y, 1e-3f);
    EXPECT_EQ(f.system->LookAtRotationDirection(), glm::vec2(-1.f, 0.f));

    f.controller->input.MoveJoy = {0.f, 0.f};
    ASSERT_EQ(Until(1, EModelType::Move, false), 2);
    const glm::vec3 stopped = f.view->GetTransform().Position();
    Frame(10);
    EXPECT_NEAR(f.view->GetTransform().Position().x, stopped.x, 1e-4f);
}

TEST_F(MoveModelTest, AZeroStickOrAnOriginTargetNeverStartsIt) {
    Arena();
    Frame(20);
    EXPECT_FALSE(Running(1, EModelType::Move));
    EXPECT_FALSE(Running(2, EModelType::Move));
    // The bot's stick does not walk it; only its target does.
    Of(2).controller->input.MoveJoy = {1.f, 0.f};
    Frame(5);
    EXPECT_FALSE(Running(2, EModelType::Move));
    Of(2).controller->input.AIMoveTarget = {5.f, 0.f, -5.f};
    EXPECT_EQ(Until(2, EModelType::Move, true), 2);
}

TEST_F(MoveModelTest, ABotWalksByItsAgentToTheSnappedTargetAndSmallChangesAreNotResent) {
    Arena();
    auto& f = Of(2);
    ASSERT_TRUE(f.agent->Enabled());
    ASSERT_TRUE(f.agent->IsOnNavMesh());
    EXPECT_FLOAT_EQ(f.agent->Speed(), 5.f);

    // 1.5 m beyond the mesh edge (the floor's edge less the agent radius).
    f.controller->input.AIMoveTarget = {-5.f, 0.f, -9.6f - 1.5f};
    ASSERT_EQ(Until(2, EModelType::Move, true), 2);
    const glm::vec3 target = Move(2).CurMoveTarget();
    EXPECT_NEAR(target.x, -5.f, 0.05f);
    EXPECT_GE(target.z, -9.65f);
    EXPECT_LT(target.z, -9.f);
    EXPECT_EQ(f.agent->Destination(), target);
    EXPECT_TRUE(f.agent->HasPath());

    Move(2).TrySetNavMeshDestination(target + glm::vec3(0.005f, 0.f, 0.005f));
    EXPECT_EQ(Move(2).CurMoveTarget(), target);
    EXPECT_EQ(f.agent->Destination(), target);
    Move(2).TrySetNavMeshDestination(target + glm::vec3(0.f, 0.f, 0.5f));
    EXPECT_NEAR(Move(2).CurMoveTarget().z, target.z + 0.5f, 1e-3f);

    // The agent walks it there; once stopped the model ends.
    const float before = glm::length(f.view->GetTransform().Position() - target);
    Frame(35);
    EXPECT_LT(glm::length(f.view->GetTransform().Position() - Move(2).CurMoveTarget()),
              before - 2.f);
    f.agent->SetStopped(true);
    EXPECT_EQ(Until(2, EModelType::Move, false), 2);
    EXPECT_EQ(Move(2).CurMoveTarget(), glm::vec3(0.f));
}

TEST_F(MoveModelTest, ASkillWithoutSkillSpeedEndsTheWalk) {
    SkillWhileWalking(0.f);
}

TEST_F(MoveModelTest, ASkillWithSkillSpeedKeepsTheWalkAtThatSpeed) {
    SkillWhileWalking(3.f);
}

TEST_F(MoveModelTest, ADiveSwitchesToTheDiveSpeedAndBack) {
    Arena();
    auto& dive = Replace(1, EModelType::Dive, 6);
    Of(1).controller->input.MoveJoy = {1.f, 1.f};
    ASSERT_GT(Until(1, EModelType::Move, true), 0);
    dive.wishes = {W::Start};
    ASSERT_EQ(Until(1, EModelType::Dive, true), 2);
    EXPECT_FLOAT_EQ(Move(1).mCurMoveSpeed(), 8.f);
    EXPECT_TRUE(Running(1, EModelType::Move));
    dive.wishes = {W::Finish};
    ASSERT_EQ(Until(1, EModelType::Dive, false), 2);
    EXPECT_FLOAT_EQ(Move(1).mCurMoveSpeed(), 5.f);
}

TEST_F(MoveModelTest, ABuffOnAnyFighterRefreshesEveryMoveModel) {
    Arena();
    Move(1).SetCurMoveSpeed(1.f);
    Move(2).SetCurMoveSpeed(1.f);
    Of(2).system->AttachBuff(2, 1);
    EXPECT_FLOAT_EQ(Move(1).mCurMoveSpeed(), 5.f);
    EXPECT_FLOAT_EQ(Move(2).mCurMoveSpeed(), 7.f);
    EXPECT_FLOAT_EQ(Of(2).agent->Speed(), 7.f);
}

}  // namespace
