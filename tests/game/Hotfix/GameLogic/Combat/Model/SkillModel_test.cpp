/*
 * Drives the skill model through preparing, casting, cooling down and being interrupted, and
 * checks which state change it asks for. A test edits the skill or role rows first, then calls
 * Match, which installs the tables and builds the fighter in seat 1. Most tests then play the
 * fighter's part themselves: they set the input, call Update, and follow with the Prepare, Start
 * or End that fits. The recording component and the cooldown listener note what the model passes
 * on to others.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/Model/SkillModel.h"
#include "Hotfix/GameLogic/Combat/Skill/BaseSkill.h"
#include "Hotfix/GameLogic/Combat/Skill/SkillTypeManager.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "SDK/Event/EventCenter.h"
#include "engine/anim/animator.h"
#include "engine/core/type_registry.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
using W = EModelStateChangeType;

// The StaticValue constants are bit positions, so they are shifted into masks before they go into
// NewOptMask.
constexpr int kPreparing = 1 << StaticValue::NewOptMaskSkillPreparing;
constexpr int kStart = 1 << StaticValue::NewOptMaskSkillStart;

// A skill component that notes its calls.
class RecordingSkill : public BaseSkill {
public:
    // Kept in call order, so a test can compare the whole list or just its last entry.
    std::vector<std::string> calls;
    void Prepare() override { calls.push_back("Prepare"); }
    void Activate() override { calls.push_back("Activate"); }
    void Cancel() override { calls.push_back("Cancel"); }
    void Finish() override { calls.push_back("Finish"); }
};

// A model that only reports a state to the skill model.
class StubModel : public BaseCombatModel {
public:
    // The skill model is handed this stub by address and judges it by these values, so no real
    // death, birth or dive has to be staged.
    StubModel(EModelType type, EModelState state, int priority = 6) : BaseCombatModel({}) {
        mType = type;
        mState = state;
        mBlend = EBlendType::Blend;
        mPriority = priority;
    }
};

class SkillModelTest : public CombatTest {
protected:
    // The skill registry and the event centre are global and outlive the test. The cooldown
    // listener captures this fixture, so an event raised after the fixture's end would otherwise
    // reach a destroyed object.
    ~SkillModelTest() override {
        SkillTypeManager::Clear();
        GameBase::EventCenter::Instance().RemoveAllListener(EventId::StartSkillCD_0f);
    }

    // Seat 1 (role `role`, local) with the recording skill component.
    void Match(int role = 1001, GamePlayStateType mode = GamePlayStateType::Combat) {
        // Names link the row to the component: the row's SkillComponentName must equal the entry's
        // second value, and the entry's third value must equal the type name registered here.
        engine().Types().Register<RecordingSkill>("Tests.RecordingSkill");
        const SkillTypeManager::Entry entry{{}, "RecordingSkill", "Tests.RecordingSkill"};
        SkillTypeManager::RegisterSkills({&entry, 1});
        // The skill id is the role id times ten plus two: role 1001 uses row 10012, role 1003 row
        // 10032. The name has to be in the row before the tables are installed and the fighter is
        // built.
        SkillRow(role * 10 + 2)->SkillComponentName = "RecordingSkill";
        InstallTables();
        Controller(mode);
        Seat(1, role, CombatCamp::Camp1, true);
        Build(1);
        GameBase::EventCenter::Instance().AddListener<float>(
            EventId::StartSkillCD_0f,
            eng::Delegate<void(float)>(this, "cd", [this](float cd) { cds.push_back(cd); }));
    }
    CharacterSystem& Me() { return *Of(1).system; }
    SkillModel& Model() { return *static_cast<SkillModel*>(Me().GetModel(EModelType::Skill)); }
    // The unchecked cast relies on Match having made RecordingSkill the component of the seated
    // role's skill.
    RecordingSkill& Component() { return *static_cast<RecordingSkill*>(Me().MSkillComponent()); }
    void Bits(int mask) { Me().MInputData.NewOptMask = mask; }

    std::vector<float> cds;
};

// Walks one full cycle: prepare, wait, cast, finish, cool down, prepare again. The row's values
// must be set before Match.
TEST_F(SkillModelTest, PreparesAfterTheCooldownAndCastsOnlyOnTheStartBit) {
    SkillRow(10012)->Cd = 8.f;
    SkillRow(10012)->Skilltime = 0.5f;
    Match();
    SkillModel& m = Model();
    ASSERT_NE(Me().MSkillComponent(), nullptr);
    Bits(kPreparing);
    EXPECT_EQ(m.Update(0.02f), W::Prepare);
    // Update itself tells the component to prepare. The model's own Prepare, called next, does
    // not, as the death test shows: there the component records nothing but Cancel.
    EXPECT_EQ(Component().calls, std::vector<std::string>{"Prepare"});
    m.Prepare();
    // No limit to the preparation; only the start bit casts.
    Bits(0);
    // 500 updates of 0.02 s make 10 s, longer than both the 8-s cooldown and the 0.5-s cast, so a
    // hidden time limit based on either would show.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(m.Update(0.02f), W::None);
    Bits(kStart);
    EXPECT_EQ(m.Update(0.02f), W::Start);
    m.Start();
    EXPECT_EQ(m.mCurCd, 8.f);
    // Exactly one cooldown event, carrying the full length in seconds.
    EXPECT_EQ(cds, std::vector<float>{8.f});
    EXPECT_EQ(Component().calls.back(), "Activate");
    Bits(0);
    // Two steps of 0.25 s add up to the 0.5-s Skilltime without rounding, so the finish falls on
    // the second.
    EXPECT_EQ(m.Update(0.25f), W::None);
    EXPECT_EQ(m.Update(0.25f), W::Finish);
    m.End();
    EXPECT_EQ(Component().calls.back(), "Finish");

    // Pressed during the cooldown: nothing; after 8 s of updates it prepares again.
    Bits(kPreparing);
    // The cooldown runs from Start, so the half second spent casting already counts. 75 more steps
    // of 0.1 s bring the sum to 8 s, and the update after them prepares. The 0.01 slack keeps
    // float rounding from adding a step.
    float elapsed = 0.5f;
    while (elapsed < 8.f - 0.01f) {
        ASSERT_EQ(m.Update(0.1f), W::None) << elapsed;
        elapsed += 0.1f;
    }
    EXPECT_EQ(m.Update(0.1f), W::Prepare);
}

TEST_F(SkillModelTest, DeathCancelsAPreparedSkillAndBirthEndsOnlyARunningOne) {
    Match();
    SkillModel& m = Model();
    StubModel dead(EModelType::Dead, EModelState::Running);
    StubModel born(EModelType::Born, EModelState::Running);
    W wish = W::None;
    m.Prepare();
    m.mCurCd = 3.f;
    // A birth while the skill is merely prepared asks for no state change, yet it still clears the
    // cooldown.
    EXPECT_FALSE(m.OnOtherModelStateChanged({&born}, wish));
    EXPECT_EQ(m.mCurCd, 0.f);
    EXPECT_TRUE(m.OnOtherModelStateChanged({&dead}, wish));
    EXPECT_EQ(wish, W::Finish);
    // The list holds Cancel alone, so the earlier birth left the component untouched.
    EXPECT_EQ(Component().calls, std::vector<std::string>{"Cancel"});
    m.Start();
    // Once the skill is running, the same birth ends it, and the cooldown is back at zero
    // afterwards.
    EXPECT_TRUE(m.OnOtherModelStateChanged({&born}, wish));
    EXPECT_EQ(wish, W::Finish);
    EXPECT_EQ(m.mCurCd, 0.f);
}

TEST_F(SkillModelTest, SkillSpeedScalesTheDurations) {
    struct Case {
        float speed;
        float duration;
        float diveTime;
    };
    // Durations are divided by the speed: 0.8 s at speed 2 gives 0.4 s. Zero and negative speeds
    // count as 1, which avoids a division by zero and a negative time.
    const Case cases[] = {{1.f, 0.8f, 1.f}, {2.f, 0.4f, 0.5f}, {0.f, 0.8f, 1.f}, {-1.f, 0.8f, 1.f}};
    SkillRow(10012)->Skilltime = 0.8f;
    Match();
    for (const Case& c : cases) {
        // The model is built once, so the speed has to be read from the animator at the time of
        // the call.
        Of(1).animator->SetFloat("Skillspeed", c.speed);
        EXPECT_NEAR(Model().SkillDuration(), c.duration, 1e-5f) << c.speed;
        EXPECT_NEAR(Model().Role03DiveTime(), c.diveTime, 1e-5f) << c.speed;
    }
}

TEST_F(SkillModelTest, Role03CastFollowsItsBuffPlusTheUnlockDelayAndAdmitsADive) {
    AddBuff(10032, 0, 0, 0, 0.f, 3.f);
    SkillRow(10032)->Attachedbuff = {10032};
    // Far longer than the buff, so an end near 3.3 s cannot come from Skilltime.
    SkillRow(10032)->Skilltime = 10.f;
    Match(1003);
    SkillModel& m = Model();
    EXPECT_EQ(m.Role03SkillBuff(), 10032);
    m.Start();
    ASSERT_TRUE(Me().HasBuff(10032));
    StubModel dive(EModelType::Dive, EModelState::None);
    float t = 0.f;
    bool admittedEarly = false;
    // The fighter's own frames run the model.
    while (Me().IsModelRunning(EModelType::Skill) && t < 10.f) {
        Frame();
        t += kDt;
        // A dive is admitted from about 1 s into the cast. The gap between 0.9 and 1.1 s leaves
        // room for frame steps.
        if (t < 0.9f && m.CanModelStart(dive))
            admittedEarly = true;
        if (t > 1.1f && t < 3.f) {
            EXPECT_TRUE(m.CanModelStart(dive)) << t;
        }
    }
    EXPECT_FALSE(admittedEarly);
    // The tuning asset's unlock delay (0.3 s by default) after the 3-s buff.
    EXPECT_NEAR(t, 3.3f, 0.1f);
}

TEST_F(SkillModelTest, ARoleThatDoesNotAimRequestsNoFacing) {
    Match();
    SkillModel& m = Model();
    EXPECT_FALSE(m.mNeedSkillJoy);
    // The stick is fully deflected, so the missing facing request cannot be put down to idle
    // input.
    Me().MInputData.SkillJoy = {1.f, 0.f};
    m.Prepare();
    m.Update(0.02f);
    m.Start();
    m.Update(0.02f);
    EXPECT_EQ(Me().LookAtRotationPriority(), CharacterSystem::kFacingPriorityNone);
}

TEST_F(SkillModelTest, AnAimingRoleFacesItsStickAndKeepsItForTheCast) {
    // The cast type belongs to the role row and must be set before Match, because the model
    // already knows whether it needs the stick once the fighter is built.
    Role(1001)->SkillCastType = cfg::Ferrowick::SkillCastType::ReleaseJoy;
    Match();
    SkillModel& m = Model();
    EXPECT_TRUE(m.mNeedSkillJoy);
    Me().MInputData.SkillJoy = {1.f, 0.f};
    m.Prepare();
    m.Update(0.02f);
    EXPECT_EQ(Me().LookAtRotationPriority(), 5);
    EXPECT_EQ(m.mCastingDir, glm::vec2(1.f, 0.f));
}

// What each of two casts reported as its guide step ("none" for nothing).
class SkillGuideStepTest : public SkillModelTest,
                           public ::testing::WithParamInterface<GamePlayStateType> {};

// The beginner match counts the player's first skill once; other modes never report it.
TEST_P(SkillGuideStepTest, IsReportedOncePerFighterInTheBeginnerMatchOnly) {
    SkillRow(10012)->Cd = 0.f;
    SkillRow(10012)->Skilltime = 0.1f;
    Match(1001, GetParam());
    auto& agent = world().CreateObject("analytics").AddComponent<AnalyticsAgent>();
    // The agent has to be the current Instance before the first cast; the check below confirms
    // that this step has made it so.
    Step();
    ASSERT_EQ(AnalyticsAgent::Instance, &agent);
    std::vector<std::string> reported;
    for (int cast = 0; cast < 2; ++cast) {
        // If Start logs nothing, this marker is still there to be read, which tells silence from a
        // report.
        agent.LogNewGuideSceneProg("none");  // a marker in the last event's parameters
        Model().Start();
        reported.push_back(agent.EventParams().Get("prog_value"));
        Model().End();
    }
    const std::vector<std::string> expected =
        GetParam() == GamePlayStateType::Guide ? std::vector<std::string>{"09_完成技能动作", "none"}
                                               : std::vector<std::string>{"none", "none"};
    EXPECT_EQ(reported, expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, SkillGuideStepTest,
                         ::testing::Values(GamePlayStateType::Guide, GamePlayStateType::Combat,
                                           GamePlayStateType::Arena));

}  // namespace
