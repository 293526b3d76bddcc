/*
 * Runs the dash skill on a real fighter inside the arena and checks where it stops, what trail it
 * leaves, what is switched off meanwhile and what its end does to an opponent. Dasher sets up
 * tables, arena and both seats and returns the skill. Dash then activates it and steps frames
 * until isDashing falls, while DashWhere stages a whole dash beside an opponent and gathers the
 * results. Rows must be filled in before Dasher, since it installs the tables.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "Hotfix/GameAssetsMgr.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/Skill/DashSkill.h"
#include "Hotfix/GameLogic/Combat/Skill/SkillTypeManager.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/register_combat_types.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbEffect.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/character_mover.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;

class DashSkillTest : public CombatTest {
protected:
    // GameAssetsMgr::Instance is static, so the pointer set by DashWhere would outlive this test.
    // It is reset just when it still points to this test's object.
    ~DashSkillTest() override {
        SkillTypeManager::Clear();
        if (GameAssetsMgr::Instance == curves_)
            GameAssetsMgr::Instance = nullptr;
    }
    GameAssetsMgr* curves_ = nullptr;

    // Seat 1 (local or a bot) of role 1002 at `at`, facing +x, with the dash row `floats`.
    DashSkill& Dasher(glm::vec3 at, std::vector<float> floats = {3, 90, 6, 20, 0.05f, 1, 2},
                      bool local = true) {
        RegisterCombatTypes(engine().Types());
        SkillRow(10022)->SkillComponentName = "DashSkill";
        SkillRow(10022)->FloatParamAry = std::move(floats);
        InstallTables();
        BuildArena();
        Controller(GamePlayStateType::Combat);
        Seat(1, 1002, CombatCamp::Camp1, local);
        // Seat 2 gets the opposite of `local`, so exactly one of the two seats is the local
        // player.
        Seat(2, 1004, CombatCamp::Camp2, !local);
        Build(1, at);
        Build(2, {-8.f, 0.f, -8.f});
        // A quarter turn about the y axis takes the forward direction from +z to +x.
        Of(1).view->GetTransform().SetRotation(
            glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 1.f, 0.f)));
        auto* dash = dynamic_cast<DashSkill*>(Of(1).system->MSkillComponent());
        // EXPECT is used because gtest's ASSERT macros return without a value and do not compile
        // in a function that returns one.
        EXPECT_NE(dash, nullptr);
        return *dash;
    }
    glm::vec3 Position() { return Of(1).view->GetTransform().Position(); }

    // What a 6-m dash from (-6, 0, 6) along +x leaves when the dasher lives or dies one frame
    // into it, with an opponent standing in the fan at its end.
    struct DashEnd {
        int trailSplashes = 0;
        // Counts plays of the "shotgunskill" key.
        int endSounds = 0;
        int endEffects = 0;
        int opponentHp = 0;
        bool dasherDead = false;
        glm::vec3 opponentAt{0.f};
    };
    DashEnd DashWhere(bool dies) {
        auto effect = combat_test::Blank<cfg::Ferrowick::Effect>();
        effect.Id = "dashend";
        effect.Prefabname = "Eft_DashEnd";
        effect.Showtime = 3.f;
        effect.Preloadnum = 1;
        // The effect and the role's ShotEft must be in place before Dasher installs the tables.
        effects.push_back(effect);
        Role(1002)->ShotEft = "dashend";
        Audio();
        DashSkill& dash = Dasher({-6.f, 0.f, 6.f});
        PrepareEffects({"Eft_DashEnd"});
        CombatLogicSingleton::Instance().CurState = CombatSubState::Fighting;
        // The fan's falloff curve answers 1 everywhere: the full 150 at any distance.
        eng::GameObject& holder = world().CreateObject("Curves");
        holder.SetActive(false);
        curves_ = &holder.AddComponent<GameAssetsMgr>();
        // The four curves are identical, so it does not matter which of them the fan reads.
        curves_->bulletCurveCfg.assign(4, eng::AnimationCurve({{0.f, 1.f}, {1.f, 1.f}}));
        GameAssetsMgr::Instance = curves_;
        Of(2).view->MBormPos = {2.5f, 0.f, 6.f};
        // The dash should end near x = 0, which puts the opponent 2.5 m straight ahead of its end.
        Of(2).view->GetTransform().SetPosition({2.5f, 0.f, 6.f});
        Frame();
        dash.Activate();
        Frame();
        if (dies)
            Of(1).system->ChangeHp(2, -100000);
        // FramesUntil gives a negative number when the condition is not met within the limit, so
        // this also catches a dash that does not end.
        EXPECT_GE(FramesUntil([&] { return !dash.isDashing; }, 200), 0);
        Frame(2);
        DashEnd end;
        end.trailSplashes = dash.TrailSplashes;
        for (const auto& played : Audio().Played())
            end.endSounds += played.key == "shotgunskill" ? 1 : 0;
        for (auto* ps : world().FindComponents<eng::ParticleSystem>())
            if (ps->GetObject().ActiveInHierarchy() &&
                ps->GetObject().Name().rfind("Eft_DashEnd", 0) == 0)
                ++end.endEffects;
        end.opponentHp = Of(2).system->CurHp();
        end.opponentAt = Of(2).view->GetTransform().Position();
        end.dasherDead = Of(1).system->IsDead();
        return end;
    }
    // Returns the number of frames the dash took, or a negative number if it was still running
    // after 200.
    int Dash(DashSkill& dash) {
        dash.Activate();
        return FramesUntil([&] { return !dash.isDashing; }, 200);
    }
};

TEST_F(DashSkillTest, AWallAheadEndsTheDashShortOfIt) {
    // The wall's face is at x = 5: 3 m ahead of x = 2, the dash wants 6 m.
    DashSkill& dash = Dasher({2.f, 0.f, 0.f});
    ASSERT_GE(Dash(dash), 0);
    // The upper bound is the 3 m to the wall less a gap of 0.3 m, with 0.05 m of tolerance.
    const float travelled = Position().x - 2.f;
    EXPECT_LE(travelled, 2.7f + 0.05f);
    EXPECT_GT(travelled, 1.6f);
    EXPECT_NEAR(Position().z, 0.f, 1.01f);
}

TEST_F(DashSkillTest, AWallCloserThanTheGapEndsBehindTheOrigin) {
    DashSkill& dash = Dasher({4.8f, 0.f, 0.f});
    // The wall is 0.2 m ahead, less than the gap, so the end moves back past the start: 5 - 0.3 =
    // 4.7, below 4.8. The wished end is the full 6 m away, at 10.8.
    const glm::vec3 end = dash.ValidEnd({4.8f, 0.5f, 0.f}, {10.8f, 0.5f, 0.f});
    EXPECT_LT(end.x, 4.8f);
    ASSERT_GE(Dash(dash), 0);
    EXPECT_LT(Position().x, 4.8f);
}

TEST_F(DashSkillTest, TheTrailPaintsAboutOneSplashPerInterval) {
    DashSkill& dash = Dasher({-6.f, 0.f, 6.f});
    const int frames = Dash(dash);
    ASSERT_GT(frames, 0);
    // 6 m at 20 m/s over 0.05-s intervals.
    EXPECT_NEAR(dash.mDashDuration, 0.3f, 1e-3f);
    // 0.3 s divided by 0.05 s gives 6 splashes; frame timing may add or drop one.
    EXPECT_NEAR(dash.TrailSplashes, 6, 1);
    EXPECT_NEAR(Position().x, 0.f, 1.01f);
}

TEST_F(DashSkillTest, TheDasherIsPausedAndItsCapsuleOffOnlyWhileDashing) {
    DashSkill& dash = Dasher({-6.f, 0.f, 6.f});
    auto* mover = Of(1).view->GetObject().GetComponent<eng::CharacterMover>();
    ASSERT_NE(mover, nullptr);
    dash.Activate();
    // Checked before a frame has run, so Activate itself must switch the mover off.
    EXPECT_FALSE(mover->Enabled());
    ASSERT_EQ(Of(1).controller->pauses, std::vector<bool>{true});
    ASSERT_GE(FramesUntil([&] { return !dash.isDashing; }, 200), 0);
    EXPECT_TRUE(mover->Enabled());
    // Comparing the whole list also catches a repeated pause or a second release.
    EXPECT_EQ(Of(1).controller->pauses, (std::vector<bool>{true, false}));
}

TEST_F(DashSkillTest, ABotsAgentStopsAndTakesUpWhereTheDashLeftIt) {
    DashSkill& dash = Dasher({-6.f, 0.f, 6.f}, {3, 90, 6, 20, 0.05f, 1, 2}, false);
    auto* agent = Of(1).view->GetObject().GetComponent<eng::NavAgent>();
    ASSERT_NE(agent, nullptr);
    // Without a controller the dash has none to pause, and must still stop and release the agent.
    dash.playerController = {};
    dash.Activate();
    EXPECT_TRUE(agent->IsStopped());
    ASSERT_GE(FramesUntil([&] { return !dash.isDashing; }, 200), 0);
    EXPECT_FALSE(agent->IsStopped());
}

// The first row lacks just a usable speed, so its distance of 6 holds and the speed falls back to
// 20. The second is too short for either, so both fall back.
TEST_F(DashSkillTest, ShortOrZeroSpeedRowsKeepTheDefaults) {
    struct Case {
        std::vector<float> floats;
        float distance, speed;
    };
    const Case cases[] = {
        {{3, 90, 6, 0, 0.05f, 1, 2}, 6.f, 20.f},
        {{3, 90}, 5.f, 20.f},
    };
    DashSkill& dash = Dasher({-6.f, 0.f, 6.f});
    for (const Case& c : cases) {
        // A copy is changed, so the installed table row stays as it was.
        auto row = *SkillRow(10022);
        row.FloatParamAry = c.floats;
        // The log keeps growing over the cases, so the count is taken before Init and must have
        // risen after it.
        const int errors = Logged(eng::LogType::Error, "DashSkill: skill row 10022");
        dash.Init(Of(1).system, &row);
        // The second case expects 5 although the first left 6, so Init has to restore the defaults
        // and not keep earlier values.
        EXPECT_EQ(dash.mDashDistance, c.distance);
        EXPECT_EQ(dash.mDashSpeed, c.speed);
        EXPECT_GT(Logged(eng::LogType::Error, "DashSkill: skill row 10022"), errors);
    }
}

TEST_F(DashSkillTest, ALiveDashersEndingFanHurtsTheOpponentAtTheEnd) {
    const DashEnd end = DashWhere(false);
    // The damage check below means something only if the opponent is still standing where it was
    // put.
    ASSERT_NEAR(glm::distance(end.opponentAt, glm::vec3(2.5f, 0.f, 6.f)), 0.f, 0.1f);
    EXPECT_NEAR(end.trailSplashes, 6, 1);
    EXPECT_EQ(end.endSounds, 1);
    EXPECT_EQ(end.endEffects, 1);
    EXPECT_EQ(end.opponentHp, 1000 - 150) << "attack 100 x 1.5";
}

TEST_F(DashSkillTest, ADasherThatDiesMidDashPaintsOnAndEndsButItsFanHurtsNobody) {
    const DashEnd end = DashWhere(true);
    ASSERT_TRUE(end.dasherDead);
    ASSERT_NEAR(glm::distance(end.opponentAt, glm::vec3(2.5f, 0.f, 6.f)), 0.f, 0.1f);
    EXPECT_NEAR(end.trailSplashes, 6, 1) << "the trail ahead is still painted";
    EXPECT_EQ(end.endSounds, 1);
    EXPECT_EQ(end.endEffects, 1);
    // Untouched health, while the splashes, sound and effect match those of a living dasher: death
    // takes away the damage alone.
    EXPECT_EQ(end.opponentHp, 1000);
}

TEST_F(DashSkillTest, AViewDestroyedMidDashEndsTheLoop) {
    DashSkill& dash = Dasher({-6.f, 0.f, 6.f});
    dash.Activate();
    Frame();
    // The skill's loop is still running when its view goes. Reaching the end without a crash is
    // the whole check, and the skill is not read again after this.
    eng::Destroy(Of(1).view->GetObject());
    Frame(30);
    SUCCEED();
}

}  // namespace
