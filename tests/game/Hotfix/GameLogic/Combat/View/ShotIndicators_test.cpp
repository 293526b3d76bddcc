/*
 * Drives the straight and the fan shot indicators through press, aim, release and cooldown, and
 * checks what a release asks of the combat controller. Make builds an indicator under a fighter's
 * view; ShowIndicator is the press, Frame lets it aim and HideIndicator is the release that fires.
 * The controller records its damage calls as text, so the tests compare whole strings with start,
 * bearing, reach, target and damage in them. Row edits must come before the tables are installed
 * and before the fighter that uses them is built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/View/ShotFanIndicator.h"
#include "Hotfix/GameLogic/Combat/View/ShotIndicator.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
using combat_test::Fighter;

// The local player (seat 1, role 1003, camp 1) at the origin facing +z, a team-mate (2) and an
// opponent (4), the arena, and the hit effect "bomb001" pooled in both camps.
class ShotIndicators : public CombatTest {
protected:
    CombatLogicSingleton* controller = nullptr;
    // These three point into the indicator built last: a further Make call overwrites them.
    eng::ui::Image* circle = nullptr;
    eng::ui::Image* aim = nullptr;
    eng::ui::RectBox* aimRoot = nullptr;

    void SetUp() override {
        Seat(1, 1003, CombatCamp::Camp1, true);
        Seat(2, 1003, CombatCamp::Camp1);
        Seat(4, 1004, CombatCamp::Camp2);
        // An attack of 7 makes the straight shot deal 15000 x 7 / 10000 = 10.5, cut to the 10 at
        // the end of the recorded calls. The two shape parameters below are the full reaches, 10
        // for role 1003 and 4 for role 1004.
        Level(1003001)->Atk = 7;
        Role(1003)->ShotSfx = "shot03";
        Role(1003)->ShotEft = "muzzle";
        Role(1003)->PaintShapeParam1 = 10.f;
        Role(1004)->PaintShapeParam1 = 4.f;
        auto row = combat_test::Blank<cfg::Ferrowick::Effect>();
        row.Id = "bomb001";
        row.Prefabname = "Eft_Bomb";
        // With a camp needed, the pooled prefabs carry a camp suffix, which is why _01 and _02 are
        // prepared below. BombsAt matches the common prefix and so counts either camp's effect.
        row.Needcamp = 1;
        row.Showtime = 1.5f;
        row.Preloadnum = 2;
        effects.push_back(row);
        InstallTables();
        controller = &Controller(GamePlayStateType::Combat);
        // Without this flag Calls() would have nothing to compare.
        controller->RecordDamageCalls = true;
        PrepareEffects({"Eft_Bomb_01", "Eft_Bomb_02"});
        BuildArena();
        Build(1);
        controller->LocalPlayer = Of(1).system;
        Audio();
        Record();
    }

    Fighter& Local() { return Of(1); }

    eng::GameObject& Widget(eng::GameObject& parent, const char* name) {
        eng::GameObject& o = world().CreateObject(name);
        o.GetTransform().SetParent(&parent.GetTransform(), false);
        o.AddComponent<eng::ui::RectBox>();
        return o;
    }

    // The indicator's template: circle, aim image and aim root under an inactive root that
    // wakes once its fields are set.
    template <class Indicator>
    Indicator& Make(Fighter& f) {
        eng::GameObject& o = world().CreateObject("Indicator");
        o.SetActive(false);
        o.GetTransform().SetParent(&f.view->GetTransform(), false);
        auto& ind = o.AddComponent<Indicator>();
        circle = &Widget(o, "Circle").template AddComponent<eng::ui::Image>();
        eng::GameObject& root = Widget(o, "AimRoot");
        aimRoot = root.GetComponent<eng::ui::RectBox>();
        aim = &Widget(root, "Aim").template AddComponent<eng::ui::Image>();
        ind._offset = {0.f, 1.f, 0.f};
        ind._ImgCircle = eng::Ref<eng::ui::Image>(circle);
        ind._AimRootRectTransform = eng::Ref<eng::ui::RectBox>(aimRoot);
        // The two indicators hold the aim widget differently, the straight one as a box and the
        // fan as an image. The constexpr branch compiles only the assignment that the given type
        // has a field for.
        if constexpr (std::is_same_v<Indicator, ShotIndicator>)
            ind._ImgAimRectTransform =
                eng::Ref<eng::ui::RectBox>(aim->GetObject().GetComponent<eng::ui::RectBox>());
        else
            ind.imgAim = eng::Ref<eng::ui::Image>(aim);
        o.SetActive(true);
        // The fighter is bound after waking. The bearing, role rows and cooldown length that the
        // tests read depend on this call.
        ind.InitializeIndicator(f.system);
        return ind;
    }

    int BombsAt(glm::vec3 at) {
        int n = 0;
        // A pooled effect also exists while unused, so just the active ones within a millimetre of
        // the point are counted.
        for (auto* ps : world().FindComponents<eng::ParticleSystem>())
            n += ps->GetObject().ActiveInHierarchy() &&
                 ps->GetObject().Name().rfind("Eft_Bomb", 0) == 0 &&
                 glm::distance(ps->GetTransform().Position(), at) < 1e-3f;
        return n;
    }

    std::vector<std::string> Calls() const { return controller->DamageCalls; }

    // New tables from the edited rows; the fighters built before keep the old ones.
    void Reinstall() {
        // The old tables are moved aside instead of destroyed, because fighters built earlier
        // still refer to rows inside them.
        kept_.push_back(std::move(GameDataMgr::Instance().ConfigTables));
        InstallTables();
    }

private:
    std::vector<std::unique_ptr<const cfg::Tables>> kept_;
};

TEST_F(ShotIndicators, TheBearingAndTheAimRootFollowTheStick) {
    auto& straight = Make<ShotIndicator>(Local());
    struct Case {
        glm::vec2 stick;
        float bearing;
        float root;
    };
    // The bearing runs clockwise from stick up, and the aim root turns by its negative: stick left
    // gives 270, and a root of 90 is the same turn as -270. The last case has a length of about
    // 1.41, so the stick need not be normalised.
    const Case cases[] = {{{1.f, 0.f}, 90.f, -90.f},
                          {{0.f, 1.f}, 0.f, 0.f},
                          {{0.f, -1.f}, 180.f, -180.f},
                          {{-1.f, 0.f}, 270.f, 90.f},
                          {{1.f, 1.f}, 45.f, -45.f}};
    straight.ShowIndicator();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bearing);
        // The stick is written both to the fighter's input and to the controller's, so the value
        // holds whichever of them is read during the frame.
        Local().system->MInputData.ShotJoy = c.stick;
        Local().controller->input.ShotJoy = c.stick;
        Frame();
        EXPECT_NEAR(straight.GetIndicatorAngle(), c.bearing, 1e-4f);
        const glm::quat expected = eng::Transform::EulerToQuat({0.f, 0.f, c.root});
        // A quaternion and its negation are the same rotation, so the absolute dot product is
        // compared with 1. This matters for the -180 case, where either sign may come out.
        EXPECT_NEAR(std::abs(glm::dot(aimRoot->GetTransform().LocalRotation(), expected)), 1.f,
                    1e-5f);
    }
    // At rest the straight aim follows the facing (+x here).
    Local().controller->input.ShotJoy = glm::vec2(0.f);
    Local().system->MInputData.ShotJoy = glm::vec2(0.f);
    Local().view->GetTransform().SetRotation(
        glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
    Local().view->HoldonRotation(10.f);
    Frame();
    EXPECT_NEAR(straight.GetIndicatorAngle(), 90.f, 1e-3f);
}

TEST_F(ShotIndicators, ASideWithFactorMinusOneTurnsTheAimRootHalfway) {
    // The last argument is the side factor. Stick right still gives a bearing of 90, but the root
    // ends at -90 + 180 = 90. The stick comes from the local controller although the fighter is
    // seat 3.
    Seat(3, 1004, CombatCamp::Camp1, false, -1);
    Fighter& mirrored = Build(3, {-3.f, 0.f, 0.f});
    auto& fan = Make<ShotFanIndicator>(mirrored);
    fan.ShowIndicator();
    Local().controller->input.ShotJoy = {1.f, 0.f};
    Frame();
    EXPECT_NEAR(fan.GetIndicatorAngle(), 90.f, 1e-4f);
    const glm::quat expected = eng::Transform::EulerToQuat({0.f, 0.f, 90.f});
    EXPECT_NEAR(std::abs(glm::dot(aimRoot->GetTransform().LocalRotation(), expected)), 1.f, 1e-5f);
    // A stick at rest keeps the fan's last bearing.
    Local().controller->input.ShotJoy = glm::vec2(0.f);
    Frame();
    EXPECT_NEAR(fan.GetIndicatorAngle(), 90.f, 1e-4f);
}

TEST_F(ShotIndicators, TheStraightShotStopsAtWhatTheRayMeets) {
    // Damage 15000 x 7 / 10000 = 10.
    Fighter& opponent = Build(4, {0.f, 0.f, 6.f});
    auto& straight = Make<ShotIndicator>(Local());
    Frame(80);
    straight.ShowIndicator();
    Frame();
    EXPECT_EQ(straight.hitCharacterId, 4);
    const float reach = straight.shotDistance;
    // The ray leaves 1 m up and meets the opponent's capsule (radius 0.4) at z = 5.6; the
    // distance is measured from the fighter's feet.
    EXPECT_NEAR(reach, std::sqrt(1.f + 5.6f * 5.6f), 1e-2f);
    const glm::vec3 end = straight.endPosition;
    EXPECT_NEAR(end.z, 4.6f, 1e-2f);  // pulled back one unit
    straight.HideIndicator();
    ASSERT_EQ(Calls().size(), 2u);
    // The target 4 and the damage 10 close the call, and the reach of 5.69 is the slanted distance
    // from the feet, sqrt(1 + 31.36). The second call paints around the opponent's own position at
    // z 6, not where the ray met the capsule at 5.6.
    EXPECT_EQ(Calls()[0], "SetOtherRoleAtkParams(1,1,0.00,0.00,0.00,0.00,5.69,4,10)");
    EXPECT_EQ(Calls()[1], "AdditionPaint(1,1,0.00,0.12,6.00,0.00,2.50)");
    EXPECT_EQ(Heard("FireCameraShake(3)"), 1);
    EXPECT_TRUE(Local().view->IsHoldonRotation());
    EXPECT_EQ(straight.mState(), AimState::CDing);
    // The damage calls are recorded during the release itself, while the hit effect is looked for
    // one frame later.
    Frame();
    EXPECT_EQ(BombsAt(end), 1);
    ASSERT_FALSE(Audio().Played().empty());
    EXPECT_EQ(Audio().Played().back().key, "shot03");

    // Once the opponent is gone from the line, the stroke has the full reach and no target.
    opponent.view->GetTransform().SetPosition({8.f, 0.f, 8.f});
    // Three seconds outlast the two second cooldown, so the next release may fire again. The list
    // is cleared to keep the first shot out of the count.
    Frame(70 * 3);
    controller->DamageCalls.clear();
    straight.ShowIndicator();
    Frame();
    straight.HideIndicator();
    ASSERT_EQ(Calls().size(), 1u);
    // With nothing in the way the reach is exactly the role's 10, with no slant added, and no
    // extra paint follows.
    EXPECT_EQ(Calls()[0], "SetOtherRoleAtkParams(1,1,0.00,0.00,0.00,0.00,10.00,0,10)");
}

// A team-mate still blocks the ray and shortens the stroke, but gives target 0, no extra paint and
// no hit effect. A box also reports target 0, yet it loses health directly and gets both paint and
// effect.
TEST_F(ShotIndicators, ATeamMateEndsTheStrokeWithoutTargetAndABoxTakesTheHit) {
    Fighter& mate = Build(2, {0.f, 0.f, 3.f});
    auto& straight = Make<ShotIndicator>(Local());
    Frame(80);
    straight.ShowIndicator();
    Frame();
    straight.HideIndicator();
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], "SetOtherRoleAtkParams(1,1,0.00,0.00,0.00,0.00,2.78,0,10)");
    Frame();
    EXPECT_EQ(BombsAt(straight.endPosition), 0);

    mate.view->GetTransform().SetPosition({8.f, 0.f, -8.f});
    eng::GameObject& boxObject = world().CreateObject("Box");
    boxObject.SetLayer(10);
    boxObject.GetTransform().SetPosition({0.f, 1.f, 4.f});
    boxObject.AddComponent<eng::BoxCollider>();
    auto& box = boxObject.AddComponent<CombatBox>();
    box.mMaxHp = box.mCurHp = 1000;
    Frame(70 * 3);
    controller->DamageCalls.clear();
    straight.ShowIndicator();
    Frame();
    EXPECT_EQ(straight.hitedBox.Get(), &box);
    straight.HideIndicator();
    EXPECT_EQ(box.MCurHp(), 1000 - 10);
    ASSERT_EQ(Calls().size(), 2u);
    // The box is one unit deep around z 4, so its front face is at 3.5 and the reach is sqrt(1 +
    // 12.25) = 3.64.
    EXPECT_EQ(Calls()[0], "SetOtherRoleAtkParams(1,1,0.00,0.00,0.00,0.00,3.64,0,10)");
    EXPECT_EQ(Calls()[1], "AdditionPaint(1,1,0.00,0.12,4.00,0.00,2.50)");
    Frame();
    EXPECT_EQ(BombsAt(straight.endPosition), 1);
}

TEST_F(ShotIndicators, AReleaseDuringTheCooldownFiresNothingAndTheCircleShowsTheCooldown) {
    auto& straight = Make<ShotIndicator>(Local());
    Frame();  // idle: the circle is put away
    EXPECT_FALSE(circle->GetObject().ActiveSelf());
    straight.ShowIndicator();
    EXPECT_TRUE(circle->GetObject().ActiveSelf());
    EXPECT_FLOAT_EQ(aim->GetColor().a, 1.f);
    straight.HideIndicator();
    EXPECT_EQ(Calls().size(), 1u);
    // Half transparency marks an aim that cannot fire yet; it was fully opaque when ready.
    EXPECT_FLOAT_EQ(aim->GetColor().a, 0.5f);
    Frame(105);  // 1.5 s
    // The circle empties as the cooldown runs: after 1.5 of 2 seconds, 0.5 / 2 = 0.25 is left.
    EXPECT_NEAR(circle->FillAmount(), 0.25f, 0.01f);
    straight.ShowIndicator();
    Frame();
    // This release hides the aim but records no second call, and the running cooldown goes on.
    straight.HideIndicator();
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_FALSE(aimRoot->GetObject().ActiveSelf());
    EXPECT_EQ(straight.mState(), AimState::CDing);
    // The cooldown ends: the circle goes, then the idle state; the next press brings it back.
    FramesUntil([&] { return straight.mState() == AimState::None; });
    EXPECT_FALSE(circle->GetObject().ActiveSelf());
    straight.ShowIndicator();
    EXPECT_TRUE(circle->GetObject().ActiveSelf());
    EXPECT_EQ(circle->GetTransform().LocalScale(), glm::vec3(1.f));
    EXPECT_FLOAT_EQ(circle->FillAmount(), 1.f);
}

TEST_F(ShotIndicators, ACooldownOfZeroGivesTwoSecondsAndAReleaseWithoutPressIsIgnored) {
    int seat = 7;
    for (float cd : {0.f, -1.f, 0.5f}) {
        SCOPED_TRACE(cd);
        // A fighter keeps the rows it was built with, so each cooldown needs new tables first and
        // then a new fighter on its own seat, 7 to 9. Zero and -1 fall back to 2 seconds, while
        // 0.5 is taken as it is.
        SkillRow(10031)->Cd = cd;
        Reinstall();
        Seat(seat, 1003, CombatCamp::Camp1);
        auto& straight = Make<ShotIndicator>(Build(seat++, {-5.f, 0.f, -5.f}));
        EXPECT_FLOAT_EQ(straight.maxCDTime, cd > 0.f ? cd : 2.f);
        straight.HideIndicator();
        EXPECT_TRUE(Calls().empty());
    }
}

TEST_F(ShotIndicators, TheFanLaysItsStrokeAheadAndDealsTheConeDamage) {
    Seat(5, 1004, CombatCamp::Camp1);
    Fighter& fan = Build(5, {2.f, 0.f, -2.f});
    auto& ind = Make<ShotFanIndicator>(fan);
    ind._paintOffset = 1.f;
    ind.ShowIndicator();
    Local().controller->input.ShotJoy = {0.f, 1.f};
    Frame();
    ind.HideIndicator();
    ASSERT_EQ(Calls().size(), 2u);
    // The stroke starts one unit ahead of the fighter, z -2 + 1 = -1, and reaches the 4 of role
    // 1004. It carries target 0 and damage 0, because the fan's damage goes through the separate
    // MakeFanDamage call.
    EXPECT_EQ(Calls()[0], "SetOtherRoleAtkParams(5,1,2.00,0.00,-1.00,0.00,4.00,0,0)");
    EXPECT_EQ(Calls()[1], "MakeFanDamage(5,10041)");
    EXPECT_EQ(Heard("FireCameraShake(7)"), 0);  // a bot's fan shakes nothing

    controller->DamageCalls.clear();
    auto& local = Make<ShotFanIndicator>(Local());
    local.ShowIndicator();
    local.HideIndicator();
    EXPECT_EQ(Heard("FireCameraShake(7)"), 1);
    EXPECT_EQ(local.mState(), AimState::CDing);
}

TEST_F(ShotIndicators, AReleaseWithTheFighterDeadFiresNothingAndGoesIdle) {
    auto& straight = Make<ShotIndicator>(Local());
    straight.ShowIndicator();
    // The fighter dies between press and release, so being alive at the press is not enough. The
    // release goes to None and empties the circle instead of starting a cooldown.
    Local().system->ChangeHp(4, -100000);
    straight.HideIndicator();
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(straight.mState(), AimState::None);
    EXPECT_FLOAT_EQ(circle->FillAmount(), 0.f);
}

TEST_F(ShotIndicators, AFighterWithoutItsRowsFiresNothingAndLogsTheMissingRow) {
    auto& straight = Make<ShotIndicator>(Local());
    auto& fan = Make<ShotFanIndicator>(Local());
    auto bare = std::make_shared<CharacterSystem>();  // never bound: no view, no rows
    // Both indicators were first bound to a valid fighter, so this also checks that binding again
    // drops the earlier rows. One log line per indicator is expected for binding, press and
    // release together.
    straight.InitializeIndicator(bare);
    fan.InitializeIndicator(bare);
    for (IIndicator* ind : std::initializer_list<IIndicator*>{&straight, &fan}) {
        ind->ShowIndicator();
        ind->HideIndicator();
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Logged(eng::LogType::Error, "ShotIndicator: fighter 0 has no role row"), 1);
    EXPECT_EQ(Logged(eng::LogType::Error, "ShotFanIndicator: fighter 0 has no role row"), 1);
}

}  // namespace
