/*
 * Tests how a fighter's view takes its seat and serves the rest of the fight: layer and spawn
 * pose, hang points for effects, the audio listener, the head bar and the per-frame step. Some
 * tests use a bare view with no fighter behind it, while others build a full fighter in an arena.
 * The fixture listens for the camera registration event, so a test can see which view was
 * announced and for which seat. Global events drive the head bar and the settlement, as they reach
 * the view without a direct call.
 */
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/BornPointsMgr.h"
#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"
#include "SDK/Event/EventCenter.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/camera.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;

class FighterView : public CombatTest {
protected:
    // Each announcement in order, as seat id and view; the newest is at the back.
    std::vector<std::pair<int, PlayerView*>> announced;
    // Its value is never read; the delegate is given its address.
    int key = 0;

    FighterView() {
        // The delegate captures this fixture, so it must not stay registered once the fixture is
        // gone. The destructor sees to that by removing every listener of the event, not just this
        // one.
        GameBase::EventCenter::Instance().AddListener<int, PlayerView*>(
            EventId::RegisterCharacterToCameraHolder_0i_1o,
            eng::Delegate<void(int, PlayerView*)>(&key, "Announce", [this](int id, PlayerView* v) {
                announced.emplace_back(id, v);
            }));
    }
    ~FighterView() override {
        GameBase::EventCenter::Instance().RemoveAllListener(
            EventId::RegisterCharacterToCameraHolder_0i_1o);
    }

    // Spawn points for seats 1 to 6.
    void SpawnPoints() {
        // Point n stands at x = n - 1 and z = 3, so a view's x position tells which seat's point
        // it took.
        eng::GameObject& root = world().CreateObject("BornPoints");
        auto& mgr = root.AddComponent<BornPointsMgr>();
        for (int i = 0; i < 6; ++i) {
            eng::GameObject& p = world().CreateObject("P" + std::to_string(i + 1));
            p.GetTransform().SetPosition({static_cast<float>(i), 0.f, 3.f});
            mgr.BornPoints.emplace_back(&p);
        }
    }

    // A view alone on its object, with no fighter, head bar or body, for tests that call it
    // directly.
    PlayerView& BareView() {
        eng::GameObject& root = world().CreateObject("Role");
        return root.AddComponent<PlayerView>();
    }
};

TEST_F(FighterView, TheSeatSetsLayerMaskSpawnPoseAndTheAppearanceASecondLater) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    Seat(2, 1001, CombatCamp::Camp1);
    Seat(4, 1001, CombatCamp::Camp2);
    InstallTables();
    SpawnPoints();
    struct Case {
        int seat;
        bool local;
        int layer;
        int mask;
    };
    // The masks are bits of the layers in this table: 256 is 1 << 8, and 134217984 is (1 << 27) +
    // (1 << 8). The local fighter sits on layer 27 and looks for layer 8 alone; the others sit on
    // 8 and look for both.
    const Case cases[] = {{1, true, 27, 256}, {2, false, 8, 134217984}, {4, false, 8, 134217984}};
    for (const Case& c : cases) {
        PlayerView& view = BareView();
        view.SetPlayerId(c.seat, c.local);
        EXPECT_EQ(view.GetObject().Layer(), c.layer) << c.seat;
        EXPECT_EQ(view.MEnemyLayerMask(), c.mask) << c.seat;
        EXPECT_EQ(view.GetTransform().Position(), glm::vec3(c.seat - 1, 0.f, 3.f)) << c.seat;
        EXPECT_FALSE(view.GetObject().ActiveSelf()) << c.seat;
        ASSERT_FALSE(announced.empty());
        EXPECT_EQ(announced.back(), std::make_pair(c.seat, &view));
        // At 70 frames a second, 69 frames fall just short of the second and the next two go past
        // it.
        Step(69);
        EXPECT_FALSE(view.GetObject().ActiveSelf()) << c.seat;
        Step(2);
        EXPECT_TRUE(view.GetObject().ActiveSelf()) << c.seat;
    }
}

TEST_F(FighterView, WithoutASpawnPointNothingMovesNothingAppearsAndNothingIsAnnounced) {
    // There are points for six seats only, so seat 9 finds none. The view stays active because the
    // hiding before the delayed appearance is skipped as well.
    InstallTables();
    SpawnPoints();
    PlayerView& view = BareView();
    view.GetTransform().SetPosition({9.f, 0.f, 9.f});
    view.SetPlayerId(9, false);
    EXPECT_EQ(Logged(eng::LogType::Error, "----没有出生点9-----"), 1);
    EXPECT_EQ(view.GetTransform().Position(), glm::vec3(9.f, 0.f, 9.f));
    EXPECT_TRUE(view.GetObject().ActiveSelf());
    EXPECT_TRUE(announced.empty());
}

TEST_F(FighterView, HangPointsAreFoundDepthFirstFirstNameWinsAndChildrenComeInTurn) {
    eng::GameObject& root = world().CreateObject("HP_Root");
    auto child = [this](eng::GameObject& parent, const std::string& name) -> eng::GameObject& {
        eng::GameObject& o = world().CreateObject(name);
        o.GetTransform().SetParent(&parent.GetTransform(), false);
        return o;
    };
    eng::GameObject& model = child(root, "Model");
    // This point lies deeper than the direct child of the same name added after it. Going depth
    // first, the search enters Model before it reaches that sibling, so the nested one wins.
    eng::GameObject& nested = child(model, "HP_Shot");
    child(root, "HP_Shot");
    eng::GameObject& hp = child(root, "HP_RoleRoot");
    eng::GameObject& a = child(hp, "a");
    eng::GameObject& b = child(hp, "b");
    eng::GameObject& hidden = child(root, "HP_Hidden");
    hidden.SetActive(false);
    auto& view = root.AddComponent<PlayerView>();
    view.InitEffectHP(root.GetTransform());
    eng::Transform* self = &root.GetTransform();

    EXPECT_EQ(view.GetEffectHangingPoint("HP_Shot"), &nested.GetTransform());
    EXPECT_EQ(view.GetEffectHangingPoint("HP_Hidden"), &hidden.GetTransform());
    EXPECT_EQ(view.GetEffectHangingPoint("HP_Root"), self);  // the root is never a point
    EXPECT_EQ(view.GetEffectHangingPoint("Model"), self);
    // The counters for taking children in turn do not exist until the first InChild call.
    EXPECT_FALSE(view.inChildHpDic.has_value());
    // HP_RoleRoot hands out a, b, then a again as its counter wraps, and calls for other names in
    // between do not disturb it. A point without children returns itself, and an unknown name
    // falls back to the root.
    const std::pair<const char*, eng::Transform*> calls[] = {
        {"HP_RoleRoot", &a.GetTransform()},
        {"HP_RoleRoot", &b.GetTransform()},
        {"HP_Shot", &nested.GetTransform()},
        {"HP_RoleRoot", &a.GetTransform()},
        {"HP_None", self},
        {"HP_RoleRoot", &b.GetTransform()},
    };
    for (std::size_t i = 0; i < std::size(calls); ++i)
        EXPECT_EQ(view.GetEffectHangingPointInChild(calls[i].first), calls[i].second) << i;
    // A childless point does not advance its counter.
    EXPECT_EQ((*view.inChildHpDic)["HP_Shot"], 0);
}

TEST_F(FighterView, TheLocalFightersViewTakesTheAudioListenerFromTheMainCamera) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    InstallTables();
    BuildArena();
    eng::GameObject& camera = world().CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<eng::ui::Camera>();
    camera.AddComponent<eng::AudioListener>();
    Step();
    auto& f = Build(1);
    EXPECT_NE(camera.GetComponent<eng::AudioListener>(), nullptr);  // the view had no seat yet
    // The seat given, the fighter handed over again: the local player's view hears.
    f.view->IsLocalPlayer = true;
    f.view->SetSystem(f.system);
    // The frame lets the removal from the camera take effect before it is checked.
    Step();
    EXPECT_EQ(camera.GetComponent<eng::AudioListener>(), nullptr);
    EXPECT_NE(f.view->GetObject().GetComponent<eng::AudioListener>(), nullptr);
    // The first birth shows the head bar.
    EXPECT_TRUE(f.headBar->GetObject().ActiveSelf());
}

TEST_F(FighterView, TheHeadBarIsHiddenFromWakeUntilShownOrTheFirstBirth) {
    eng::GameObject& root = world().CreateObject("Role");
    eng::GameObject& barObject = world().CreateObject("HeadBar", &root.GetTransform());
    auto& bar = barObject.AddComponent<HeadBar>();
    // The root is switched off while the view is added, so the view wakes only after headBar is
    // set. Otherwise it would wake without a bar to hide.
    root.SetActive(false);
    auto& view = root.AddComponent<PlayerView>();
    view.headBar = eng::Ref<HeadBar>(&bar);
    root.SetActive(true);
    EXPECT_FALSE(barObject.ActiveSelf()) << "hidden at wake";
    Step(3);
    EXPECT_FALSE(barObject.ActiveSelf());
    CombatEventDefine::ShowHpBar::SendEventMessage(true);
    EXPECT_TRUE(barObject.ActiveSelf());
    CombatEventDefine::ShowHpBar::SendEventMessage(false);
    EXPECT_FALSE(barObject.ActiveSelf());

    // A built fighter shows it with its first birth.
    Seat(1, 1001, CombatCamp::Camp1, true);
    InstallTables();
    BuildArena();
    auto& f = Build(1);
    EXPECT_TRUE(f.headBar->GetObject().ActiveSelf());
}

// The view steps its fighter once a frame, but not while combat is paused nor once the
// settlement has been announced.
TEST_F(FighterView, APausedMatchOrTheSettlementStopsTheFightersSteps) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    InstallTables();
    auto& controller = Controller(GamePlayStateType::Combat);
    BuildArena();
    auto& f = Build(1);
    Frame(3);
    // The stick is pushed once and stays pushed, so the fighter would walk along x in any frame in
    // which the view steps it.
    f.controller->input.MoveJoy = {1.f, 0.f};
    auto x = [&f] { return f.view->GetTransform().Position().x; };
    controller.IsPauseCombat = true;
    const float paused = x();
    Frame(10);
    // An exact comparison is right here: with no step run the position is not even recomputed.
    EXPECT_EQ(x(), paused);
    EXPECT_EQ(f.system->MInputData.MoveJoy, glm::vec2(0.f)) << "not even the input was read";
    controller.IsPauseCombat = false;
    Frame(10);
    // The same ten frames now move the fighter, which shows that the pause held it back and not a
    // missing input.
    EXPECT_GT(x(), paused + 0.3f);

    GameBase::EventCenter::Instance().SendEvent<>(EventId::PrepareSettlement);
    // The flag is set as soon as the event is sent, and the stick is still pushed, so the
    // standstill below comes from the settlement alone.
    EXPECT_TRUE(f.view->tobeSettlement);
    const float settled = x();
    Frame(10);
    EXPECT_EQ(x(), settled);
}

}  // namespace
