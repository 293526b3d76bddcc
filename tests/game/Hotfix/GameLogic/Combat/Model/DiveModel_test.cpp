#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/Model/DiveModel.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/core/message_bus.h"
#include "engine/physics/character_mover.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
using W = EModelStateChangeType;

constexpr int kDiving = DiveModel::kDiveCheckMask;

class DiveModelTest : public CombatTest {
protected:
    ~DiveModelTest() override { group_.RemoveAllListener(); }

    // Seat 1 the local player, seat 2 a bot; 100 hp each.
    void Match() {
        for (auto& l : levels)
            l.MaxHp = 100;
        InstallTables();
        Controller(GamePlayStateType::Combat);
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(2, 1002, CombatCamp::Camp2);
        Build(1);
        Build(2, {4.f, 0.f, 0.f});
        group_.Add<UIEventDefine::OnDiveOver>(eng::Delegate<void(const UIEventDefine::OnDiveOver&)>(
            this, "over", [this](const UIEventDefine::OnDiveOver&) { ++diveOvers; }));
    }

    DiveModel& Model(int id) {
        return *static_cast<DiveModel*>(Of(id).system->GetModel(EModelType::Dive));
    }
    void Hold(int id, bool held) { Of(id).system->MInputData.NewOptMask = held ? kDiving : 0; }

    int diveOvers = 0;

private:
    eng::ListenerGroup group_;
};

TEST_F(DiveModelTest, OnlyCampsOneToEightHaveAPaintTeam) {
    for (int camp : {0, 1, 4, 8, 9})
        EXPECT_EQ(DiveModel::ToPaintCampTeamId(static_cast<CombatCamp>(camp)),
                  camp >= 1 && camp <= 8 ? camp : 0)
            << camp;
}

TEST_F(DiveModelTest, AColourAnswerTakesEffectThroughTheNextUpdate) {
    Match();
    auto& model = Model(1);
    Hold(1, true);
    model.OnColorChecked(true);
    EXPECT_EQ(model.Update(0.02f), W::Start);
    // Released meanwhile: a yes starts nothing.
    Hold(1, false);
    model.OnColorChecked(true);
    EXPECT_EQ(model.Update(0.02f), W::None);
    // During a cooldown a yes starts nothing either.
    Hold(1, true);
    model._mCurDiveCdTime = 1.f;
    model.OnColorChecked(true);
    EXPECT_EQ(model.Update(0.02f), W::None);
    // Off the colour while diving: finish.
    model._mCurDiveCdTime = 0.f;
    model.Start();
    model.OnColorChecked(false);
    EXPECT_EQ(model.Update(0.02f), W::Finish);
}

TEST_F(DiveModelTest, TheCheckDelayRunsOnlyWhileHeldAndTheFirstHoldChecksAtOnce) {
    Match();
    auto& model = Model(1);
    Hold(1, true);
    model.Update(0.02f);
    EXPECT_FLOAT_EQ(model._mCheckDelay, 0.1f);  // checked in the first frame
    model.Update(0.03f);
    Hold(1, false);
    model.Update(0.5f);
    EXPECT_FLOAT_EQ(model._mCheckDelay, 0.07f);  // kept while released
    Hold(1, true);
    model.Update(0.03f);
    EXPECT_NEAR(model._mCheckDelay, 0.04f, 1e-6f);
}

TEST_F(DiveModelTest, EveryReleaseAfterAHoldRestartsTheCooldownAndTellsTheScreen) {
    Match();
    for (int id : {1, 2}) {
        auto& model = Model(id);
        Hold(id, true);
        model.Update(0.02f);
        model._mCurDiveCdTime = 0.5f;  // pressed during a running cooldown
        Hold(id, false);
        model.Update(0.02f);
        EXPECT_FLOAT_EQ(model._mCurDiveCdTime, 2.f);  // the tuning asset's DiveCdTime
        model.Update(0.02f);
        EXPECT_FLOAT_EQ(model._mCurDiveCdTime, 1.98f);
    }
    EXPECT_EQ(diveOvers, 1);  // the local player only
}

TEST_F(DiveModelTest, TheDiveHealsByItsCureSpeedAndDropsTheFraction) {
    Match();
    struct Case {
        float cure;
        int ticks;
        int healed;
    };
    // Ticks of 0.1 s: speed 10 heals 2 at 0.2 s; speed 3 waits until the gathered time gives
    // more than 1 hp (0.4 s: 1.2, healing 1).
    for (const Case& c :
         {Case{10.f, 1, 0}, Case{10.f, 2, 2}, Case{10.f, 4, 4}, Case{3.f, 3, 0}, Case{3.f, 4, 1}}) {
        SCOPED_TRACE(testing::Message() << c.cure << " × " << c.ticks);
        auto& model = Model(2);
        auto& fighter = *Of(2).system;
        fighter.SetCurHp(50);
        model._mCureSpeed = c.cure;
        model._mCureTimeDelta = 0.f;
        Hold(2, true);
        model.Start();
        for (int i = 0; i < c.ticks; ++i)
            model.Update(0.1f);
        EXPECT_EQ(fighter.CurHp(), 50 + c.healed);
        model.End();
    }
    // At full hp nothing gathers.
    auto& model = Model(2);
    Of(2).system->SetCurHp(100);
    model._mCureTimeDelta = 0.f;
    model.Start();
    model.Update(0.1f);
    EXPECT_EQ(model._mCureTimeDelta, 0.f);
}

TEST_F(DiveModelTest, TheCapsuleShrinksForTheDiveAndComesBack) {
    Match();
    auto& model = Model(1);
    eng::CharacterMover& mover = *Of(1).mover;
    const glm::vec3 center = mover.Center();
    const float radius = mover.Radius();
    const float height = mover.Height();
    Hold(1, true);
    model.Start();
    EXPECT_EQ(mover.Center(), glm::vec3(0.f, 0.125f, 0.f));
    EXPECT_FLOAT_EQ(mover.Radius(), 0.1f);
    EXPECT_FLOAT_EQ(mover.Height(), 0.25f);
    model.End();
    EXPECT_EQ(mover.Center(), center);
    EXPECT_FLOAT_EQ(mover.Radius(), radius);
    EXPECT_FLOAT_EQ(mover.Height(), height);
    EXPECT_EQ(model.MState(), EModelState::Disable);
}

TEST_F(DiveModelTest, AReleaseWhileDivingFinishes) {
    Match();
    auto& model = Model(1);
    Hold(1, true);
    model.Start();
    EXPECT_EQ(model.Update(0.02f), W::None);
    Hold(1, false);
    EXPECT_EQ(model.Update(0.02f), W::Finish);
}

}  // namespace
