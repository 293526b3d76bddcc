/*
 * Tests the markers that show where a thrown attack or skill will land, and what happens when the
 * aim is let go. SetUp fills the rows before it installs the tables, writes the marker templates
 * and builds the local player. Make then attaches an indicator to a fighter and steps a few frames
 * until its marker has loaded. A typical test calls ShowIndicator, sets a stick, steps a frame so
 * the marker moves, and calls HideIndicator. The normal attack leaves a request in BulletManager,
 * while the skill only passes its target point to the fighter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/GrenadeAtkIndicator.h"
#include "Hotfix/GameLogic/Combat/View/GrenadeSkillIndicator.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/line_renderer.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
using combat_test::Fighter;

// Role 1006 throws: the local player (seat 1, camp 1) at the origin facing +z; markers exist
// for camps 1 and 7 only. The normal attack's marker slides 2 to 8 m, the skill's 1 to 5 m;
// the bullet row hangs on "HP_Shot".
class GrenadeIndicators : public CombatTest {
protected:
    void SetUp() override {
        Seat(1, 1006, CombatCamp::Camp1, true);
        Seat(2, 1006, CombatCamp::Camp3);
        Seat(7, 1006, CombatCamp::Camp7);
        Role(1006)->ShotSfx = "throw06";
        SkillRow(10061)->FloatParamAry = {2.f, 8.f};
        SkillRow(10061)->Cd = 2.f;
        SkillRow(10061)->PaintMin = 1.f;
        SkillRow(10061)->PaintMax = 2.f;
        SkillRow(10062)->FloatParamAry = {1.f, 5.f};
        trajectories[10].BulletEffectName = "bullet06";  // row 10061
        auto bullet = combat_test::Blank<cfg::Ferrowick::Effect>();
        bullet.Id = "bullet06";
        bullet.Prefabname = "Eft_Bullet06";
        bullet.Handlepoints = {"HP_Shot"};
        effects.push_back(bullet);
        InstallTables();
        // The bullet name above was set by index, so this makes sure the index still belongs to
        // the row of the normal attack.
        ASSERT_EQ(trajectories[10].Id, 10061);
        Controller(GamePlayStateType::Combat);
        // Camp 3, where seat 2 sits, gets no template on purpose: the test of the missing marker
        // depends on it.
        for (int camp : {1, 7})
            content.Write("Bundles/Combat/Indicators/Pfb_Eft_Role1006AtkIndicator_0" +
                              std::to_string(camp) + ".template.json",
                          R"({"objects": [{"id": 1, "name": "Marker"}]})");
        PrepareEffects({"Eft_Bullet06"});
        BuildArena();
        Build(1);
        CombatLogicSingleton::Instance().LocalPlayer = Of(1).system;
        Audio();
    }

    template <class Indicator>
    Indicator& Make(Fighter& f, bool withLine = false) {
        eng::GameObject& o = world().CreateObject("Indicator");
        // The object stays inactive until its parent, the optional line and the indicator are in
        // place, so activation finds them all.
        o.SetActive(false);
        o.GetTransform().SetParent(&f.view->GetTransform(), false);
        if (withLine)
            o.AddComponent<eng::LineRenderer>();
        auto& ind = o.AddComponent<Indicator>();
        o.SetActive(true);
        ind.InitializeIndicator(f.system);
        Frame(3);  // the marker loads
        return ind;
    }

    void Stick(Fighter& f, glm::vec2 shot, glm::vec2 skill = glm::vec2(0.f)) {
        f.controller->input.ShotJoy = shot;
        f.controller->input.SkillJoy = skill;
        // Seat 1 gets the same shot stick even when f is another fighter, so the two never
        // disagree.
        Of(1).controller->input.ShotJoy = shot;
    }

    const std::vector<BulletManager::SpawnRequest>& Throws() const {
        return BulletManager::Instance().SpawnRequests();
    }
};

TEST_F(GrenadeIndicators, TheMarkerSlidesWithTheStickUpToItsRim) {
    auto& ind = Make<GrenadeAtkIndicator>(Of(1));
    ASSERT_NE(ind.indicatorRootTransform.Get(), nullptr);
    eng::Transform& marker = *ind.indicatorRootTransform.Get();
    // Make puts the indicator under the view; the indicator has since moved itself to the role
    // root.
    EXPECT_EQ(ind.GetTransform().Parent(), Of(1).view->GetEffectHangingPoint("HP_RoleRoot"));
    EXPECT_FALSE(marker.GetObject().ActiveSelf());
    ind.ShowIndicator();
    EXPECT_TRUE(marker.GetObject().ActiveSelf());
    Of(1).view->HoldonRotation(100.f);  // keep facing +z
    struct Case {
        glm::vec2 stick;
        float z;
    };
    // The distance runs from 2 to 8 with the stick's length: 0.5 gives 2 + 6 * 0.5 = 5, a length
    // of 1.5 counts as 1 and gives 8, and a centred stick gives the near end, 2.
    for (const Case c : {Case{{0.f, 0.5f}, 5.f}, Case{{0.f, 1.5f}, 8.f}, Case{{0.f, 0.f}, 2.f}}) {
        SCOPED_TRACE(c.z);
        Stick(Of(1), c.stick);
        Frame();
        EXPECT_NEAR(marker.LocalPosition().z, c.z, 1e-4f);
        EXPECT_NEAR(ind.shotDistance, c.z, 1e-3f);
        EXPECT_NEAR(ind.GetIndicatorAngle(), 0.f, 1e-3f);
    }
    // Stick to the right: the marker turns to +x and the bearing is 90.
    Stick(Of(1), {1.f, 0.f});
    Frame();
    EXPECT_NEAR(glm::distance(marker.Forward(), glm::vec3(1.f, 0.f, 0.f)), 0.f, 1e-5f);
    EXPECT_NEAR(ind.GetIndicatorAngle(), 90.f, 1e-3f);
}

TEST_F(GrenadeIndicators, AReleaseThrowsTheNormalAttackToTheMarkerWithTwoShotSounds) {
    auto& ind = Make<GrenadeAtkIndicator>(Of(1));
    ind.ShowIndicator();
    Of(1).view->HoldonRotation(100.f);
    Stick(Of(1), {0.f, 0.5f});
    Frame();
    const std::size_t sounds = Audio().Played().size();
    // Fixes the value drawn for the paint radius. It lies between the row's PaintMin of 1 and
    // PaintMax of 2 and comes back as paintRadius.
    scriptedFloats = {1.25f};
    ind.HideIndicator();
    ASSERT_EQ(Throws().size(), 1u);
    const auto& shot = Throws()[0];
    EXPECT_EQ(shot.playerView.Get(), Of(1).view);
    EXPECT_NEAR(glm::distance(shot.bulletFwd, glm::vec3(0.f, 0.f, 1.f)), 0.f, 1e-5f);
    EXPECT_FLOAT_EQ(shot.paintRadius, 1.25f);
    EXPECT_NEAR(shot.shotDistance, 5.f, 1e-3f);
    EXPECT_EQ(shot.trajectory, Of(1).system->NormalAtkTrajectory());
    EXPECT_EQ(shot.dmg, 150);  // 15000 x 100 / 10000
    ASSERT_EQ(Audio().Played().size(), sounds + 2);
    EXPECT_EQ(Audio().Played().back().key, "throw06");
    EXPECT_FLOAT_EQ(Of(1).animator->GetLayerWeight(1), 1.f);
    // The throw also clears the aim: the distance goes back to 0 and the cooldown starts, so the
    // next aim begins afresh.
    EXPECT_FLOAT_EQ(ind.shotDistance, 0.f);
    EXPECT_EQ(ind.mState(), AimState::CDing);
    EXPECT_FALSE(ind.aimRoot.Get()->ActiveSelf());

    // One second into the two-second cooldown a release throws nothing and hides the marker.
    Frame(70);
    // A press during the cooldown still shows the aim; only the release is held back, so the
    // request count stays at 1.
    ind.ShowIndicator();
    EXPECT_TRUE(ind.aimRoot.Get()->ActiveSelf());
    ind.HideIndicator();
    EXPECT_EQ(Throws().size(), 1u);
    EXPECT_FALSE(ind.aimRoot.Get()->ActiveSelf());
}

TEST_F(GrenadeIndicators, ARowWithoutTwoFloatsKeepsTheMarkerAtTheRoleRoot) {
    // The slide needs a near and a far value. With one float both count as 0, so a full stick
    // leaves the marker where it is.
    SkillRow(10061)->FloatParamAry = {3.f};
    // The fighter built before keeps its rows.
    auto old = std::move(GameDataMgr::Instance().ConfigTables);
    InstallTables();
    Seat(3, 1006, CombatCamp::Camp1);
    Fighter& f = Build(3, {4.f, 0.f, 0.f});
    auto& ind = Make<GrenadeAtkIndicator>(f);
    ind.ShowIndicator();
    Stick(f, {0.f, 1.f});
    Frame();
    EXPECT_EQ(ind.indicatorRootTransform.Get()->LocalPosition(), glm::vec3(0.f));
    EXPECT_NEAR(ind.shotDistance, 0.f, 1e-4f);
    // The fighter and the indicator built on the new tables go first. The swap then puts the old
    // tables back, and the new ones are freed when the test ends.
    eng::Destroy(f.view->GetObject());
    eng::Destroy(ind.GetObject());
    Frame();
    GameDataMgr::Instance().ConfigTables.swap(old);
}

TEST_F(GrenadeIndicators, DeathWhileHeldResetsAndALaterReleaseDoesNothing) {
    auto& ind = Make<GrenadeAtkIndicator>(Of(1));
    ind.ShowIndicator();
    Frame();
    // The reset takes the aim out of its held state, so the release that follows finds nothing to
    // throw.
    ind.ResetIndicator();
    EXPECT_EQ(ind.mState(), AimState::None);
    EXPECT_FLOAT_EQ(ind.curCDTime, 0.f);
    EXPECT_FALSE(ind.indicatorRootTransform.Get()->GetObject().ActiveSelf());
    ind.HideIndicator();
    EXPECT_TRUE(Throws().empty());
}

TEST_F(GrenadeIndicators, EachCampLoadsItsOwnMarkerAndAMissingOneIsLogged) {
    auto& seven = Make<GrenadeAtkIndicator>(Build(7, {3.f, 0.f, 3.f}));
    ASSERT_NE(seven.indicatorRootTransform.Get(), nullptr);
    auto& three = Make<GrenadeSkillIndicator>(Build(2, {-3.f, 0.f, 3.f}));
    EXPECT_EQ(three.indicatorRootTransform.Get(), nullptr);
    // The skill indicator asks for the template with AtkIndicator in its name, so both kinds of
    // indicator share one marker per camp.
    EXPECT_EQ(
        Logged(eng::LogType::Error, "--Create Indicator Pfb_Eft_Role1006AtkIndicator_03 failed--"),
        1);
    // Without a marker the press only holds and the release throws nothing.
    three.ShowIndicator();
    EXPECT_TRUE(three.OnlyOnce);
    three.HideIndicator();
    EXPECT_FALSE(three.OnlyOnce);
    // A second press and release without a marker adds no second warning.
    three.ShowIndicator();
    three.HideIndicator();
    EXPECT_EQ(Logged(eng::LogType::Warning, "no marker"), 1);
}

TEST_F(GrenadeIndicators, TheSkillThrowHandsTheMarkerPositionToTheFighter) {
    auto& ind = Make<GrenadeSkillIndicator>(Of(1), true);
    eng::LineRenderer* line = ind.lineRenderer.Get();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->PositionCount(), 8);
    EXPECT_FALSE(line->Enabled());
    eng::Transform& marker = *ind.indicatorRootTransform.Get();
    EXPECT_EQ(marker.LocalScale(), glm::vec3(1.5f));
    Of(1).view->HoldonRotation(100.f);
    ind.ShowIndicator();
    Stick(Of(1), glm::vec2(0.f), {0.f, 0.5f});
    Frame();
    // Half a stick on the skill's range of 1 to 5 gives 1 + 4 * 0.5 = 3, straight ahead of a
    // fighter at the origin.
    EXPECT_NEAR(glm::distance(ind.endPoint, glm::vec3(0.f, 0.f, 3.f)), 0.f, 1e-3f);
    // The line is switched on by hand, so that the check after the release shows that
    // HideIndicator turned it off.
    line->SetEnabled(true);
    ind.HideIndicator();
    EXPECT_FALSE(line->Enabled());
    EXPECT_NEAR(glm::distance(Of(1).system->SkillTargetPoint(), glm::vec3(0.f, 0.f, 3.f)), 0.f,
                1e-3f);
    EXPECT_EQ(ind.mState(), AimState::CDing);
    EXPECT_TRUE(Throws().empty());  // the skill itself throws, not the indicator
}

TEST_F(GrenadeIndicators, AMarkerArrivingAfterTheIndicatorIsGoneIsNotAttached) {
    eng::GameObject& o = world().CreateObject("Indicator");
    auto& ind = o.AddComponent<GrenadeSkillIndicator>();
    ind.InitializeIndicator(Of(1).system);
    // Destroyed before any frame has run, while the marker is still loading. The frames that
    // follow let the load finish, and the marker must not turn up loose in the world.
    eng::Destroy(o);
    Frame(5);
    EXPECT_EQ(world().Find("Marker"), nullptr);
}

}  // namespace
