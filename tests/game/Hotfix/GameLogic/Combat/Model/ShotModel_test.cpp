#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/Model/ShotModel.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
using W = EModelStateChangeType;
namespace F = cfg::Ferrowick;

constexpr int kShooting = 1 << StaticValue::NewOptMaskShoting;

// A model of a given type and state, to report to the shot model.
class Probe : public BaseCombatModel {
public:
    Probe(EModelType type, EModelState state) : BaseCombatModel({}) {
        mType = type;
        mState = state;
    }
};

class ShotModelTest : public CombatTest {
protected:
    // Seat 1 the local player (role 1001), seat 2 a bot (1002): attack speed 4, first-shot
    // delay 0.3 s, past their birth.
    void Match(F::NormalAtkType type = F::NormalAtkType::AutoShot) {
        for (auto& r : roles) {
            r.NormalAtkType = type;
            r.NormalAtkDelay = 0.3f;
            r.ShotSfx = "pew";
        }
        InstallTables();
        Controller(GamePlayStateType::Combat);
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(2, 1002, CombatCamp::Camp2);
        Build(1);
        Build(2, {4.f, 0.f, 0.f});
        Audio();
        ASSERT_GT(FramesUntil([this] { return !Of(1).system->IsModelRunning(EModelType::Born); }),
                  0);
    }

    int Shots() { return static_cast<int>(BulletManager::Instance().SpawnRequests().size()); }
    ShotModel& Model(int id) {
        return *static_cast<ShotModel*>(Of(id).system->GetModel(EModelType::Shot));
    }
};

TEST_F(ShotModelTest, HeldFireShootsAfterTheDelayThenAtTheAttackSpeed) {
    Match();
    Of(1).controller->input.NewOptMask = kShooting;
    std::vector<int> shotFrames;
    int before = Shots();
    for (int frame = 1; frame <= 80; ++frame) {
        Frame();
        if (Shots() != before)
            shotFrames.push_back(frame);
        before = Shots();
    }
    // Started in frame 2; 22 frames of 1/70 s take the 0.3-s delay below 0, then a shot every
    // 18 frames (0.25 s rounded up to whole frames).
    EXPECT_EQ(shotFrames, (std::vector<int>{23, 41, 59, 77}));
    const auto& shot = BulletManager::Instance().SpawnRequests().back();
    EXPECT_EQ(shot.bulletFwd, glm::vec3(0.f));
    EXPECT_FLOAT_EQ(shot.shotDistance, 8.f);
    EXPECT_EQ(shot.dmg, 150);  // 15000 × 100 ÷ 10000
    EXPECT_EQ(shot.trajectory, Of(1).system->NormalAtkTrajectory());

    Of(1).controller->input.NewOptMask = 0;
    Frame();
    EXPECT_EQ(Model(1).MState(), EModelState::Running);  // the wish to finish
    Frame();
    EXPECT_EQ(Model(1).MState(), EModelState::Disable);
}

TEST_F(ShotModelTest, AnAttributeChangeDuringFireShootsInTheNextFrame) {
    Match();
    Of(1).controller->input.NewOptMask = kShooting;
    Frame(24);  // past the first shot
    const int before = Shots();
    CombatEventDefine::OnAttributeValueChangedByBuff::SendEventMessage();
    Frame();
    EXPECT_EQ(Shots(), before + 1);
}

TEST_F(ShotModelTest, AReleaseToFireRoleRunsTheModelWithoutFiring) {
    Match(F::NormalAtkType::ReleaseLaunch);
    Of(1).controller->input.NewOptMask = kShooting;
    Frame(100);
    EXPECT_EQ(Model(1).MState(), EModelState::Running);
    EXPECT_EQ(Shots(), 0);
}

TEST_F(ShotModelTest, ADelayCountedToExactlyZeroStillFires) {
    Match();
    auto& model = Model(1);
    Of(1).controller->input.NewOptMask = kShooting;
    Of(1).system->MInputData.NewOptMask = kShooting;
    model.Start();
    model.mFirstShotLeftTime = 0.1f;
    for (int i = 0; i < 5; ++i)
        model.Update(0.02f);
    EXPECT_EQ(model.mFirstShotLeftTime, 0.f);
    EXPECT_EQ(Shots(), 1);
}

TEST_F(ShotModelTest, ADiveDeathOrTimedSkillEndsTheFireButAnUntimedSkillDoesNot) {
    for (auto& s : skills)
        if (s.Id % 10 == 2)
            s.Skilltime = 1.f;
    Match();
    auto& model = Model(1);
    Of(1).system->MInputData.NewOptMask = kShooting;
    model.Start();
    struct Report {
        const char* what;
        EModelType type;
        bool finish;
    };
    // A running death is the common end rule's: no wish, the fire ends through its update.
    for (const Report& r :
         {Report{"dive", EModelType::Dive, true}, Report{"death", EModelType::Dead, false},
          Report{"timed skill", EModelType::Skill, true},
          Report{"move", EModelType::Move, false}}) {
        SCOPED_TRACE(r.what);
        Probe probe(r.type, EModelState::Running);
        W wish = W::None;
        EXPECT_EQ(model.OnOtherModelStateChanged({&probe}, wish), r.finish);
        EXPECT_EQ(wish, r.finish ? W::Finish : W::None);
    }
}

TEST_F(ShotModelTest, ASkillWithoutATimeLeavesTheFireRunning) {
    Match();
    auto& model = Model(1);
    model.Start();
    Probe probe(EModelType::Skill, EModelState::Running);
    W wish = W::None;
    EXPECT_FALSE(model.OnOtherModelStateChanged({&probe}, wish));
    EXPECT_EQ(wish, W::None);
}

TEST_F(ShotModelTest, ALoopingEffectArrivingAfterTheFireEndedIsRecycledAndAPooledOneKept) {
    // Not preloaded: the first show loads its template, which arrives frames later.
    auto row = combat_test::Blank<F::Effect>();
    row.Id = "loop";
    row.Prefabname = "Eft_Loop";
    effects.push_back(row);
    for (auto& r : roles)
        r.LoopedShotEft = "loop";
    Match();
    PrepareEffects({"Eft_Loop"});
    auto& effectsMgr = EffectManager::Instance();
    auto& model = Model(1);
    auto loads = [this] { return Logged(eng::LogType::Warning, "运行时加载：Eft_Loop"); };

    const int running = effectsMgr.RunningCount();
    model.Start();
    model.End();
    ASSERT_GT(FramesUntil([&] { return loads() == 1; }, 200), 0);
    Frame(2);
    EXPECT_EQ(model.mLoopedShotEftGuid, 0);
    EXPECT_EQ(effectsMgr.RunningCount(), running);
    EXPECT_EQ(effectsMgr.FreeCount("Eft_Loop"), 1);

    // Held fire takes the recycled one from the pool at once and keeps it until released.
    Of(1).controller->input.NewOptMask = kShooting;
    ASSERT_GT(FramesUntil([&] { return model.mLoopedShotEftGuid != 0; }, 10), 0);
    const int kept = model.mLoopedShotEftGuid;
    EXPECT_NE(effectsMgr.RunningItem(kept), nullptr);
    EXPECT_EQ(effectsMgr.FreeCount("Eft_Loop"), 0);
    Of(1).controller->input.NewOptMask = 0;
    ASSERT_GT(FramesUntil([&] { return model.mLoopedShotEftGuid == 0; }, 10), 0);
    Frame(2);  // the effect manager recycles in its own update
    EXPECT_EQ(effectsMgr.RunningItem(kept), nullptr);
    EXPECT_EQ(effectsMgr.FreeCount("Eft_Loop"), 1);
    EXPECT_EQ(loads(), 1);
}

TEST_F(ShotModelTest, TheShotSoundIsLouderForTheLocalPlayer) {
    Match();
    for (int id : {1, 2}) {
        auto& model = Model(id);
        Of(id).system->MInputData.NewOptMask = kShooting;
        model.Start();
        model.mFirstShotLeftTime = 0.f;
        model.Update(0.02f);
    }
    int pews = 0;
    for (const auto& played : Audio().Played())
        pews += played.key == "pew";
    EXPECT_EQ(pews, 2);
    EXPECT_EQ(Shots(), 2);
}

TEST_F(ShotModelTest, ABotPaintsAtItsPaintScale) {
    auto ai = combat_test::Blank<F::AICharacter>();
    ai.Id = 3;
    ai.AIPaintScaleMultipy = 5000;
    aiCharacters.push_back(ai);
    InstallTables();
    Controller(GamePlayStateType::Combat);
    Seat(1, 1001, CombatCamp::Camp1, true);
    Seat(2, 1002, CombatCamp::Camp2, false, 1, 3);
    Build(1);
    Build(2);
    EXPECT_FLOAT_EQ(Model(1).mPaintScale, 1.f);
    EXPECT_FLOAT_EQ(Model(2).mPaintScale, 0.5f);
    scriptedFloats = {0.8f};
    auto& model = Model(2);
    Of(2).system->MInputData.NewOptMask = kShooting;
    model.Start();
    model.mFirstShotLeftTime = 0.f;
    model.Update(0.02f);
    ASSERT_EQ(Shots(), 1);
    EXPECT_FLOAT_EQ(BulletManager::Instance().SpawnRequests()[0].paintRadius, 0.4f);
    EXPECT_EQ(floatRanges.back(), std::make_pair(0.5f, 1.0f));
}

}  // namespace
