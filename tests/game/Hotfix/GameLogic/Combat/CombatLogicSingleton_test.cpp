/*
 * Runs the match set-up from preloaded role parts to a fighting controller, then its clock, pause
 * and release. Ground supplies tables, arena, spawn points and mode, Preload instantiates the
 * parts of each seat, and Run awaits InitializeAsync and turns its ending into an Outcome. The
 * set-up leaves the controller paused; EnterFrameSyncState gives the start signal and a following
 * frame begins the fight. Release ends a match at once for callers, while its objects are
 * destroyed over the next steps. Tests that play several rounds therefore step a few frames before
 * preparing the next one.
 */
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/BornPointsMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/AI/AIInputController.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/System/PlayerInputController.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/GamePlay/GamePlayState.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/UI/UINewSkinBody.h"
#include "engine/anim/animator.h"
#include "engine/anim/register_anim_types.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/errors.h"
#include "engine/core/world.h"
#include "engine/nav/register_nav_types.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;

// Ids are local to one template, and a field of the form {"ref": 5} points at the object with that
// id, here the child HP_RoleRoot.
constexpr const char* kRole = R"({"format": 1, "objects": [{"id": 1, "name": "Role",
  "components": [{"id": 2, "type": "Marrowfen.Quillory.PlayerView",
                  "fields": {"HP_RoleRoot": {"ref": 5}}},
                 {"id": 3, "type": "eng.CharacterMover"}, {"id": 4, "type": "eng.NavAgent"}],
  "children": [{"id": 5, "name": "HP_RoleRoot"}, {"id": 6, "name": "HP_Shot"}]}]})";
// The two skin fields refer to the child objects on which the head and the weapon are later hung.
constexpr const char* kBody = R"({"format": 1, "objects": [{"id": 1, "name": "Body",
  "components": [{"id": 2, "type": "Marrowfen.Quillory.UINewSkinBody",
                  "fields": {"HPR_Head": {"ref": 4}, "HPR_Weapon": {"ref": 5}}},
                 {"id": 3, "type": "eng.Animator"}],
  "children": [{"id": 4, "name": "HPR_Head"}, {"id": 5, "name": "HPR_Weapon"}]}]})";
// Has no skin component and no attachment children, which forces the set-up to fall back to the
// body itself.
constexpr const char* kBareBody = R"({"format": 1, "objects": [{"id": 1, "name": "BareBody"}]})";
constexpr const char* kHead = R"({"format": 1, "objects": [{"id": 1, "name": "Head"}]})";
constexpr const char* kWeapon = R"({"format": 1, "objects": [{"id": 1, "name": "Weapon"}]})";

// The set-up as the scene switch runs it: instances of role and skin templates, a roster and
// spawn points, in splash mode unless a test changes it.
class MatchSetUp : public CombatTest {
protected:
    // Running means the coroutine is still suspended; the other values are written once, when it
    // ends.
    enum class Outcome { Running, Done, Canceled, Failed };
    std::vector<std::shared_ptr<eng::AssetHandle>> handles;
    // Indexed by seat minus one, in the order in which Ground creates the points.
    std::vector<eng::GameObject*> spawns;

    MatchSetUp() {
        // Registered before a template is instantiated, since the templates name components such
        // as eng.NavAgent and eng.Animator that must resolve to known types.
        eng::RegisterNavTypes(engine().Types());
        eng::RegisterAnimTypes(engine().Types());
        content.Write("Bundles/Roles/Role.template.json", kRole);
        content.Write("Bundles/Roles/Body.template.json", kBody);
        content.Write("Bundles/Roles/BareBody.template.json", kBareBody);
        content.Write("Bundles/Roles/Head.template.json", kHead);
        content.Write("Bundles/Roles/Weapon.template.json", kWeapon);
        BuildContent();
        // The package can be opened only after the templates are written and built; Part loads
        // from this default package.
        eng::Engine::Current()->Assets().SetDefaultPackage(InitOffline());
        // The hook is static and outlives the fixture, so the destructor clears it again.
        GamePlayState::startSceneSwitch = [](int) {};
    }
    ~MatchSetUp() override { GamePlayState::startSceneSwitch = nullptr; }

    // Can be called again for a later round: the game logic is initialised only if no play manager
    // exists yet.
    void Mode(GamePlayStateType mode) {
        auto& logic = GameLogicSingleton::Instance();
        if (logic.MGamePlayMgr() == nullptr)
            logic.InitializeGameLogic();
        logic.MGamePlayMgr()->ChangeGamePlayState(mode);
    }

    // Tables, arena, six spawn points and the mode.
    void Ground(GamePlayStateType mode = GamePlayStateType::Combat) {
        InstallTables();
        BuildArena();
        eng::GameObject& points = world().CreateObject("BornPoints");
        auto& mgr = points.AddComponent<BornPointsMgr>();
        // The points lie on the line z = -6 with x from -6 to 4 in steps of 2, so seat 4 belongs
        // at index 3, x = 0.
        for (int i = 0; i < 6; ++i) {
            eng::GameObject& p = world().CreateObject("BornPoint_" + std::to_string(i + 1));
            p.GetTransform().SetParent(&points.GetTransform(), false);
            p.GetTransform().SetPosition({-6.f + 2.f * static_cast<float>(i), 0.f, -6.f});
            mgr.BornPoints.emplace_back(&p);
            spawns.push_back(&p);
        }
        Mode(mode);
    }

    // Loads and instantiates one template. Both waits step the engine, so frames pass here and a
    // frame count must be taken after the preloading.
    RolePreloadPartData Part(const std::string& location) {
        auto handle = eng::Engine::Current()->Assets().DefaultPackage()->LoadAssetAsync(location);
        EXPECT_TRUE(StepUntilDone(handle)) << location;
        auto op = handle->InstantiateAsync();
        EXPECT_TRUE(StepUntilDone(op)) << location;
        // A copy of the handle stays with the fixture, so it outlives the test's own record list.
        handles.push_back(handle);
        return {handle, op};
    }

    // The keys tell the parts apart: -1 is the role, 0 the head, 1 the body and 2 the weapon.
    // Without a skin the record holds the role alone.
    RolePreloadData Preload(int seat, bool skin = true, const char* body = "Body") {
        RolePreloadData r;
        r.PlayerId = seat;
        r.PartDic[-1] = Part("Role");
        if (skin) {
            r.PartDic[0] = Part("Head");
            r.PartDic[1] = Part(body);
            r.PartDic[2] = Part("Weapon");
        }
        return r;
    }

    // Throws if the key is absent, so a record made without a skin may only be asked for -1.
    static eng::GameObject* Object(const RolePreloadData& r, int key) {
        return r.PartDic.at(key).Operation->Result();
    }

    // The coroutine keeps references to the list and the outcome across its suspensions, so both
    // must stay alive until it ends or is no longer resumed.
    static eng::Task<> Run(std::vector<RolePreloadData>& list, eng::CancellationToken token,
                           bool yield, Outcome& outcome) {
        // The callers forget the task, so the two expected exceptions are turned into a value the
        // test can read.
        try {
            co_await CombatLogicSingleton::Instance().InitializeAsync(list, token, yield);
            outcome = Outcome::Done;
        } catch (const eng::OperationCanceled&) {
            outcome = Outcome::Canceled;
        } catch (const eng::InvalidOperationError&) {
            outcome = Outcome::Failed;
        }
    }

    std::int64_t Frames() { return eng::Engine::Current()->Clock().FrameCount(); }
};

TEST_F(MatchSetUp, BuildsEverySeatAtItsSpawnPointWithItsControllerAndNoFrameWithoutYields) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    Seat(4, 1002, CombatCamp::Camp2);
    Ground();
    std::vector<RolePreloadData> list;
    list.push_back(Preload(1));
    list.push_back(Preload(4));
    // Taken after the preloads, whose loading has already advanced the frame counter.
    const auto before = Frames();
    Outcome outcome = Outcome::Running;
    // With yields off, the whole set-up completes inside this call, so the outcome is final
    // without a step.
    Run(list, {}, false, outcome).Forget();
    ASSERT_EQ(outcome, Outcome::Done);
    EXPECT_EQ(Frames(), before);

    auto& controller = CombatLogicSingleton::Instance();
    EXPECT_EQ(controller.playState, GamePlayStateType::Combat);
    // A finished set-up does not start the fight: the controller stays paused in state None until
    // it is signalled.
    EXPECT_TRUE(controller.IsPauseCombat);
    EXPECT_EQ(controller.CurState, CombatSubState::None);
    std::vector<int> ids;
    for (const auto& [id, system] : controller.mSystems)
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{1, 4}));
    ASSERT_NE(controller.LocalPlayer, nullptr);
    EXPECT_EQ(controller.LocalPlayer, controller.GetCharacterSystem(1));
    EXPECT_EQ(controller.GetCharacterSystem(2), nullptr);
    // The local seat is driven by player input, while seat 4 gets an AI controller on its role
    // object.
    EXPECT_NE(dynamic_cast<PlayerInputController*>(controller.LocalPlayer->MInputController()),
              nullptr);
    EXPECT_NE(Object(list[1], -1)->GetComponent<AIInputController>(), nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto* view = Object(list[i], -1)->GetComponent<PlayerView>();
        ASSERT_NE(view, nullptr);
        const int seat = list[i].PlayerId;
        EXPECT_EQ(view->mCharacterSystem, controller.GetCharacterSystem(seat)) << seat;
        EXPECT_EQ(view->MBormPos,
                  spawns[static_cast<std::size_t>(seat - 1)]->GetTransform().Position());
        // The skin hangs on the body's points, the body under the view.
        eng::GameObject* body = Object(list[i], 1);
        EXPECT_EQ(body->GetTransform().Parent(), &view->GetTransform());
        EXPECT_EQ(Object(list[i], 0)->GetTransform().Parent(),
                  body->GetTransform().Find("HPR_Head"));
        EXPECT_EQ(Object(list[i], 2)->GetTransform().Parent(),
                  body->GetTransform().Find("HPR_Weapon"));
        // The animator comes from the body part, not from the role, which has none of its own.
        EXPECT_EQ(view->MAnimator(), body->GetComponent<eng::Animator>());
    }
    // The id 0 must not match a fighter.
    EXPECT_EQ(controller.GetCharacterSystemByColliderId(0), nullptr);
}

TEST_F(MatchSetUp, YieldsAFramePerRecordAFramePerSkinAndTwoFramesPerFighter) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    Seat(4, 1002, CombatCamp::Camp2);
    Ground();
    std::vector<RolePreloadData> list;
    list.push_back(Preload(1));
    // This record has no skin, so only one of the two adds a skin frame.
    list.push_back(Preload(4, false));
    Outcome outcome = Outcome::Running;
    const auto before = Frames();
    Run(list, {}, true, outcome).Forget();
    // The limit of 100 frames turns a set-up that never ends into a failed check instead of an
    // endless loop.
    while (outcome == Outcome::Running && Frames() - before < 100)
        Step();
    EXPECT_EQ(outcome, Outcome::Done);
    // Two records, one skin, and per fighter a frame, the end of it and another frame.
    EXPECT_EQ(Frames() - before, 2 + 1 + 2 * 2);
}

TEST_F(MatchSetUp, AnUnresolvedRoleEndsTheSetUpWithItsLogAndNoLocalPlayer) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    auto& room = GameDataMgr::Instance().MRoomData();
    // Role 9999001 cannot be resolved. The ghost sits between two valid seats so that the test can
    // tell what happens before and after the failure.
    room.AddPlayer(5, 9999001, 0, -1, {}, CombatCamp::Camp2, "ghost");
    Seat(6, 1002, CombatCamp::Camp2);
    Ground();
    std::vector<RolePreloadData> list;
    list.push_back(Preload(1));
    list.push_back(Preload(5));
    list.push_back(Preload(6));
    Outcome outcome = Outcome::Running;
    Run(list, {}, false, outcome).Forget();
    EXPECT_EQ(outcome, Outcome::Failed);
    EXPECT_EQ(Logged(eng::LogType::Error, "---CreatePlayer 5配置错误"), 1);
    auto& controller = CombatLogicSingleton::Instance();
    // Seat 1 is the local seat and was built, yet LocalPlayer is still null: it is not assigned
    // when its fighter is created. Seat 6 comes after the failure and is never reached.
    EXPECT_EQ(controller.LocalPlayer, nullptr);
    EXPECT_NE(controller.GetCharacterSystem(1), nullptr);
    EXPECT_EQ(controller.GetCharacterSystem(6), nullptr);
}

TEST_F(MatchSetUp, AFighterWhoseRowsAreMissingIsNeitherBoundNorRegistered) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    Seat(4, 1002, CombatCamp::Camp2);
    // Role 1002's skill row is gone.
    std::erase_if(skills, [](const auto& s) { return s.Id == 10022; });
    Ground();
    std::vector<RolePreloadData> list;
    list.push_back(Preload(1));
    list.push_back(Preload(4));
    // Taken before the run, because the set-up destroys the role object of a fighter it cannot
    // complete.
    eng::Ref<eng::GameObject> bot(Object(list[1], -1));
    Outcome outcome = Outcome::Running;
    Run(list, {}, false, outcome).Forget();
    // Unlike an unresolved role, missing rows cost only that fighter; the set-up still succeeds
    // because the local player exists.
    EXPECT_EQ(outcome, Outcome::Done);
    auto& controller = CombatLogicSingleton::Instance();
    EXPECT_EQ(controller.GetCharacterSystem(4), nullptr);
    EXPECT_FALSE(controller.playerViewDic.Contains(4));
    // The destruction shows only after a step, so the weak reference is checked after it.
    Step();
    EXPECT_FALSE(bot);

    // The local seat failing the same way leaves no local player: the set-up fails.
    CombatLogicSingleton::Instance().Release();
    Step(3);
    // The local seat now takes role 1002, whose skill row is still missing.
    Seat(1, 1002, CombatCamp::Camp1, true);
    Mode(GamePlayStateType::Combat);
    std::vector<RolePreloadData> again;
    again.push_back(Preload(1));
    outcome = Outcome::Running;
    Run(again, {}, false, outcome).Forget();
    EXPECT_EQ(outcome, Outcome::Failed);
}

TEST_F(MatchSetUp, ABodyWithoutItsSkinComponentGetsOneOnItself) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    Ground();
    std::vector<RolePreloadData> list;
    list.push_back(Preload(1, true, "BareBody"));
    Outcome outcome = Outcome::Running;
    Run(list, {}, false, outcome).Forget();
    EXPECT_EQ(outcome, Outcome::Done);
    // The missing component is reported once and then added, so the set-up can carry on.
    EXPECT_EQ(Logged(eng::LogType::Error, "没有挂上UINewSkinBody脚本哈-"), 1);
    eng::GameObject* body = Object(list[0], 1);
    auto* skin = body->GetComponent<UINewSkinBody>();
    ASSERT_NE(skin, nullptr);
    // With no head point to use, the component answers with the body's own transform, and the head
    // is hung there.
    EXPECT_EQ(skin->HeadPoint(), &body->GetTransform());
    EXPECT_EQ(Object(list[0], 0)->GetTransform().Parent(), &body->GetTransform());
}

TEST_F(MatchSetUp, ACancelOrAReleaseMidwayEndsTheSetUpCancelled) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    Seat(4, 1002, CombatCamp::Camp2);
    Ground();
    // The first round cancels the caller's token. The second leaves that token alone, so its
    // cancellation must come from Release itself.
    for (bool byRelease : {false, true}) {
        std::vector<RolePreloadData> list;
        list.push_back(Preload(1));
        list.push_back(Preload(4));
        eng::CancellationSource source;
        Outcome outcome = Outcome::Running;
        Run(list, source.Token(), true, outcome).Forget();
        // Two records, two skins and two fighters take 2 + 2 + 4 = 8 frames, so after one step the
        // set-up is still midway.
        Step();
        if (byRelease)
            CombatLogicSingleton::Instance().Release();
        else
            source.Cancel();
        Step(2);
        EXPECT_EQ(outcome, Outcome::Canceled) << byRelease;
        // A cancelled round still has its controller, which must be released before the next
        // round; the other round has done so already.
        if (!byRelease)
            CombatLogicSingleton::Instance().Release();
        Step(3);
        // Seats and mode are prepared anew for the next round, after the steps that let the
        // released one wind down.
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(4, 1002, CombatCamp::Camp2);
        Mode(GamePlayStateType::Combat);
    }
}

// Gives the start signal from a frame hook of an object made before the controller.
class Signaller : public eng::Component {
public:
    // Stays false during the set-up, so the signal is given only when the test asks for it.
    bool armed = false;
    void OnFrame() override {
        if (armed && CombatLogicSingleton::isInstanceAlive()) {
            // Two signals in the same frame must count as one, which the message counts in the
            // test confirm. Clearing the flag keeps later frames from signalling again.
            CombatLogicSingleton::Instance().EnterFrameSyncState();
            CombatLogicSingleton::Instance().EnterFrameSyncState();
            armed = false;
        }
    }
};

TEST_F(MatchSetUp, TheFightStartsOnceOnTheFrameAfterItsSignalWhateverWasMadeFirst) {
    auto& signaller = world().CreateObject("Signaller").AddComponent<Signaller>();
    Seat(1, 1001, CombatCamp::Camp1, true);
    Ground();
    std::vector<RolePreloadData> list;
    list.push_back(Preload(1));
    Outcome outcome = Outcome::Running;
    Run(list, {}, false, outcome).Forget();
    ASSERT_EQ(outcome, Outcome::Done);
    // Recording starts before the signal, so every start message is counted.
    Record();
    auto& controller = CombatLogicSingleton::Instance();
    signaller.armed = true;
    Step();
    // The signal only marks the controller as prepared during this frame; the change to Fighting
    // waits for the next one, whichever object's hook runs first.
    EXPECT_EQ(controller.CurState, CombatSubState::None);
    EXPECT_TRUE(controller.mIsTimelinePrepared);
    Step();
    EXPECT_EQ(controller.CurState, CombatSubState::Fighting);
    EXPECT_FALSE(controller.IsPauseCombat);
    // Extra frames would bring out a second start if the doubled signal had been kept.
    Step(3);
    EXPECT_EQ(Heard("StartCombat"), 1);
    EXPECT_EQ(Heard("ShowHpBar(true)"), 1);
}

TEST_F(MatchSetUp, TheSplashEndsOnThe5001stFightingStepWhileTheBrawlClockRunsOn) {
    for (GamePlayStateType mode : {GamePlayStateType::Combat, GamePlayStateType::Brawl}) {
        // No fighters are set up: the controller is made bare and given its mode directly, since
        // only the clock matters here.
        auto& controller = CombatLogicSingleton::Instance();
        controller.playState = mode;
        BulletManager::Instance().Initialize();
        controller.EnterFrameSyncState();
        int steps = 0;
        float last = 0.f;
        // The brawl does not settle by time, so the limit of 5100 steps is what ends its loop.
        while (steps < 5100 && controller.CurState != CombatSubState::Settlement) {
            Step();
            if (controller.CombatTotalTime != last) {
                // A frame need not match one logic step, so the steps are recovered from the
                // growth of the clock in units of 0.02 s. Rounding absorbs the float error of the
                // sum.
                steps += static_cast<int>(std::lround((controller.CombatTotalTime - last) / 0.02f));
                last = controller.CombatTotalTime;
            }
        }
        if (mode == GamePlayStateType::Combat) {
            EXPECT_EQ(controller.CurState, CombatSubState::Settlement);
            EXPECT_GE(controller.CombatTotalTime, 100.f);
            // Adding 0.02 as a float drifts: after 5000 steps the clock is about 99.995, still
            // short of 100, so one more step is needed. Exact arithmetic would give 100.02 here.
            EXPECT_NEAR(controller.CombatTotalTime, 100.015228f, 1e-4f);
            EXPECT_TRUE(controller.IsPauseCombat);
            // Step 5001 moved the clock but no bullets.
            EXPECT_EQ(BulletManager::Instance().LogicFrameCount(), 5000);
        } else {
            EXPECT_EQ(controller.CurState, CombatSubState::Fighting);
            // 5100 steps are about 102 s, well past the point where the splash mode ends.
            EXPECT_GT(controller.CombatTotalTime, 100.1f);
        }
        controller.Release();
        Step(3);
    }
}

TEST_F(MatchSetUp, PauseStopsTheClockAndTheAnimatorsAndResumeGoesOn) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    Ground();
    std::vector<RolePreloadData> list;
    list.push_back(Preload(1));
    Outcome outcome = Outcome::Running;
    Run(list, {}, false, outcome).Forget();
    auto& controller = CombatLogicSingleton::Instance();
    controller.EnterFrameSyncState();
    Step(10);
    controller.PauseCombat(true);
    // Read after the pause, so the exact comparison below holds only if not a single step is added
    // during the next ten frames.
    const float clock = controller.CombatTotalTime;
    Step(10);
    EXPECT_EQ(controller.CombatTotalTime, clock);
    auto* animator = Object(list[0], 1)->GetComponent<eng::Animator>();
    EXPECT_EQ(animator->speed, 0.f);
    controller.PauseCombat(false);
    // The speed is restored within the call itself, without waiting for a frame.
    EXPECT_EQ(animator->speed, 1.f);
    Step(10);
    EXPECT_GT(controller.CombatTotalTime, clock);
}

TEST_F(MatchSetUp, ReleaseFreesTheSlotAtOnceSoTheNextMatchGetsAFreshController) {
    Seat(1, 1001, CombatCamp::Camp1, true);
    Seat(4, 1002, CombatCamp::Camp2);
    Ground();
    std::vector<RolePreloadData> list;
    list.push_back(Preload(1));
    list.push_back(Preload(4));
    Outcome outcome = Outcome::Running;
    Run(list, {}, false, outcome).Forget();
    auto& old = CombatLogicSingleton::Instance();
    // Pausing the AI leaves a mark on the old controller, so the check on the next one shows that
    // the state is not carried over.
    old.PauseAI();
    // Weak references let the test see when the old controller and its fighter are really gone.
    eng::Ref<CombatLogicSingleton> oldRef(&old);
    eng::Ref<eng::GameObject> fighter(Object(list[0], -1));
    old.Release();
    EXPECT_TRUE(Logged(eng::LogType::Log, "------触发停止战斗，立即终止玩家创建------") == 1);
    // The fighter is hidden at once but destroyed only in later steps.
    EXPECT_FALSE(fighter->ActiveSelf());
    EXPECT_FALSE(CombatLogicSingleton::isInstanceAlive());
    // The next match's controller, made while the old one still winds down.
    auto& next = CombatLogicSingleton::Instance();
    // The old object still exists at this point, so the two addresses can be compared
    // meaningfully.
    EXPECT_NE(&next, &old);
    EXPECT_FALSE(next.IsPauseAI());
    EXPECT_EQ(next.GetCharacterSystem(1), nullptr);
    Step(4);
    EXPECT_FALSE(fighter);
    EXPECT_FALSE(oldRef);
    // The old controller is destroyed after the new one has taken the slot, and its teardown must
    // not clear that slot.
    EXPECT_TRUE(CombatLogicSingleton::isInstanceAlive());
    EXPECT_EQ(&CombatLogicSingleton::Instance(), &next);
    // This line belongs to the clean-up, which by now has run exactly once.
    EXPECT_EQ(Logged(eng::LogType::Log, "------已清理所有玩家资源，内存回收完成------"), 1);
    EXPECT_FALSE(PaintManager::isInstanceAlive());
}

}  // namespace
