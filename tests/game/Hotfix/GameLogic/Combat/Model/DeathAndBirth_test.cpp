#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/character_mover.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;

constexpr int kBornBuff = 60;

// Frames of 1/70 s that a countdown of `seconds` takes, counted as a model counts.
int CountdownFrames(float seconds) {
    int n = 0;
    for (float left = seconds; left > 0.f; left -= CombatTest::kDt)
        ++n;
    return n;
}

class DeathAndBirth : public CombatTest {
protected:
    // Seat 1 the local player, seat 2 an enemy bot, both past their first birth and idle.
    void Match(GamePlayStateType mode) {
        for (auto& r : roles)
            r.BornBuff = {kBornBuff};
        AddBuff(kBornBuff, 4, 1, 0, 0.f, 100.f);
        InstallTables();
        controller = &Controller(mode);
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(2, 1002, CombatCamp::Camp2);
        Build(1);
        Build(2);
        Frame(3);
    }
    bool Running(int id, EModelType type) { return Of(id).system->IsModelRunning(type); }
    CombatLogicSingleton* controller = nullptr;
};

TEST_F(DeathAndBirth, ASplashDeathAndRevivalKeepTheirFrames) {
    Match(GamePlayStateType::Combat);
    auto& f = Of(1);
    auto& s = *f.system;
    // The first birth ended, enabled the input and attached no born buff.
    EXPECT_EQ(f.controller->enables, 1);
    EXPECT_FALSE(s.HasBuff(kBornBuff));
    EXPECT_TRUE(Running(1, EModelType::Idle));

    s.ChangeHp(2, -100000);  // after frame N's step
    Frame();                 // N + 1: the death wishes to start
    EXPECT_FALSE(Running(1, EModelType::Dead));
    Frame();  // N + 2: it starts
    EXPECT_TRUE(Running(1, EModelType::Dead));
    EXPECT_EQ(f.controller->disables, 1);
    EXPECT_FALSE(f.mover->Enabled());

    // Counted down from N + 2; it wishes to finish on the frame its time runs out and ends on
    // the next, when the birth wishes to start.
    const int k = CountdownFrames(5.f);
    Frame(k - 1);
    EXPECT_TRUE(Running(1, EModelType::Dead));
    Frame();
    EXPECT_FALSE(Running(1, EModelType::Dead));
    EXPECT_TRUE(f.mover->Enabled());
    EXPECT_FALSE(Running(1, EModelType::Born));
    EXPECT_TRUE(s.IsDead());
    Frame();  // the birth starts: revived, born buffs attached
    EXPECT_TRUE(Running(1, EModelType::Born));
    EXPECT_FALSE(s.IsDead());
    EXPECT_EQ(s.CurHp(), s.MaxHp());
    EXPECT_TRUE(s.HasBuff(kBornBuff));
    EXPECT_EQ(f.controller->enables, 1);
    Frame();  // and ends, enabling the input
    EXPECT_FALSE(Running(1, EModelType::Born));
    EXPECT_EQ(f.controller->enables, 2);
}

TEST_F(DeathAndBirth, WhileTheDeathRunsTheFighterNeitherWalksNorIdles) {
    Match(GamePlayStateType::Combat);
    Of(2).controller->input.AIMoveTarget = {3.f, 0.f, 3.f};
    Of(2).system->ChangeHp(1, -100000);
    for (int i = 0; i < 70; ++i) {
        Frame();
        if (i >= 1) {
            ASSERT_TRUE(Running(2, EModelType::Dead)) << i;
            EXPECT_FALSE(Running(2, EModelType::Move)) << i;
        }
    }
}

TEST_F(DeathAndBirth, AForbiddenRevivalKeepsTheDeathRunning) {
    Match(GamePlayStateType::Combat);
    auto& s = *Of(2).system;
    s.ForbidRevive();
    s.ChangeHp(1, -100000);
    Frame(70 * 8);
    EXPECT_TRUE(Running(2, EModelType::Dead));
    EXPECT_TRUE(s.IsDead());
}

TEST_F(DeathAndBirth, TheDeathEffectTakesTheKillersCampOrTheVictimsOwnWithoutAKiller) {
    auto row = combat_test::Blank<cfg::Ferrowick::Effect>();
    row.Id = "die";
    row.Prefabname = "Eft_Die";
    row.Needcamp = 1;
    row.Showtime = 3.f;
    row.Preloadnum = 2;
    effects.push_back(row);
    for (auto& r : roles)
        r.DeadEft = "die";
    Match(GamePlayStateType::Combat);
    PrepareEffects({"Eft_Die_01", "Eft_Die_02"});
    Seat(3, 1003, CombatCamp::Camp1);
    Build(3, {3.f, 0.f, 3.f});
    Frame(3);
    // The effects shown at a point: their template names.
    auto shownAt = [this](glm::vec3 at) {
        std::vector<std::string> names;
        for (auto* ps : world().FindComponents<eng::ParticleSystem>())
            if (ps->GetObject().ActiveInHierarchy() &&
                glm::distance(ps->GetTransform().Position(), at) < 1e-4f)
                names.push_back(ps->GetObject().Name().substr(0, 10));
        return names;
    };

    Of(1).system->ChangeHp(2, -100000);  // by camp 2
    Of(3).system->ChangeHp(0, -100000);  // by nobody
    Frame(2);
    EXPECT_EQ(shownAt(glm::vec3(0.f)), std::vector<std::string>{"Eft_Die_02"});
    EXPECT_EQ(shownAt({3.f, 0.f, 3.f}), std::vector<std::string>{"Eft_Die_01"});
}

class DeathByMode : public DeathAndBirth,
                    public ::testing::WithParamInterface<GamePlayStateType> {};

TEST_P(DeathByMode, ModesThatReviveBringTheFighterBackAndTheBrawlKeepsItDeadWithoutABody) {
    const bool revives = GetParam() != GamePlayStateType::Brawl;
    Match(GetParam());
    auto& f = Of(2);
    f.system->ChangeHp(1, -100000);
    Frame(2 + CountdownFrames(5.f) + 3);
    EXPECT_FALSE(Running(2, EModelType::Dead));
    EXPECT_EQ(f.system->IsDead(), !revives);
    EXPECT_EQ(f.system->CurHp(), revives ? f.system->MaxHp() : 0);
    EXPECT_EQ(f.controller->enables, revives ? 2 : 1);
    // A brawl fighter stays dead: its capsule is no obstacle and its death does not restart.
    EXPECT_EQ(f.mover->Enabled(), revives);
    Frame(70 * 2);
    EXPECT_FALSE(Running(2, EModelType::Dead));
    EXPECT_FALSE(Running(2, EModelType::Born));
    EXPECT_EQ(f.controller->disables, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, DeathByMode,
                         ::testing::Values(GamePlayStateType::Combat, GamePlayStateType::Arena,
                                           GamePlayStateType::Guide, GamePlayStateType::Brawl),
                         [](const auto& info) -> std::string {
                             switch (info.param) {
                                 case GamePlayStateType::Combat:
                                     return "Splash";
                                 case GamePlayStateType::Arena:
                                     return "Arena";
                                 case GamePlayStateType::Guide:
                                     return "Beginner";
                                 default:
                                     return "Brawl";
                             }
                         });

}  // namespace
