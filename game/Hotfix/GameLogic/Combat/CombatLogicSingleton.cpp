/*
 * Carries one match from set-up to release. InitializeAsync turns the preloaded seat instances
 * into views, input controllers and fighter systems, filling playerViewDic and mSystems while
 * combat stays paused. The frame step then waits for the start signal and calls StartFight, which
 * lifts the pause so that the fixed step can run the clock and the bullets until the settlement.
 * Release raises the stop flag checked by both steps, then leaves the removal of the fighters and
 * of this object to a coroutine. The controller can be destroyed while a coroutine waits, so
 * set-up and release look it up again through an eng::Ref after waiting.
 */
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"

#include <fmt/format.h>

#include <exception>

#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/AI/AIBrawlController.h"
#include "Hotfix/GameLogic/Combat/AI/AIInputController.h"
#include "Hotfix/GameLogic/Combat/Arena/AIWoodenDummyController.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/Guide/AIGuideController.h"
#include "Hotfix/GameLogic/Combat/MatchInputSource.h"
#include "Hotfix/GameLogic/Combat/System/PlayerInputController.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/InputSystem/PlayerInput.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Hotfix/UI/UINewSkinBody.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/engine.h"
#include "engine/core/errors.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"

namespace Marrowfen::Quillory {

namespace {

// Keys into a seat's PartDic: -1 is the role object that carries the PlayerView, 0 to 2 are the
// skin pieces joined to it.
constexpr int kRolePart = -1;
constexpr int kHeadPart = 0;
constexpr int kBodyPart = 1;
constexpr int kWeaponPart = 2;
// Shared by both failing exits of InitializeAsync, so a bad role configuration and a missing local
// player raise the same error.
constexpr const char* kNoLocalPlayer = "---CreatePlayer 本地玩家未创建";

// A missing key and an entry without an operation both answer null, so callers have one check for
// an absent part.
eng::GameObject* PartObject(const RolePreloadData& seat, int key) {
    auto it = seat.PartDic.find(key);
    if (it == seat.PartDic.end() || !it->second.Operation)
        return nullptr;
    return it->second.Operation->Result();
}

// An empty or already disposed source is left alone, so Release and the later OnDestroyed can both
// call this on the same source.
void CancelQuietly(std::optional<eng::CancellationSource>& source) {
    if (source && !source->IsDisposed()) {
        source->Cancel();
        source->Dispose();
    }
}

// The local transform is reset after the reparenting, so the part sits exactly on the point
// whatever pose it was loaded with. The quaternion takes w first, so (1, 0, 0, 0) is no rotation.
void AttachTo(eng::GameObject& part, eng::Transform& point) {
    eng::Transform& t = part.GetTransform();
    t.SetParent(&point, false);
    t.SetLocalPosition(glm::vec3(0.f));
    t.SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    t.SetLocalScale(glm::vec3(1.f));
}

// Deactivates the fighter's object now and destroys it a frame later.
eng::Task<> DestroyFighterLater(eng::Ref<eng::GameObject> fighter) {
    // The Ref is a by-value parameter, so it lives in the coroutine's frame across this wait.
    // ReleasePlayers does the hiding before it starts the task.
    co_await eng::NextFrame();
    eng::Destroy(fighter.Get());
}

}  // namespace

// ----- set-up -----

eng::Task<> CombatLogicSingleton::InitializeAsync(std::vector<RolePreloadData>& list,
                                                  eng::CancellationToken token,
                                                  bool yieldBetweenPlayers) {
    // Members are reached through `this` after each wait, so the lambda below checks this Ref
    // before the set-up goes on. `list` is a reference and is read between waits: the caller's
    // vector has to outlive the assembly of the seats.
    eng::Ref<CombatLogicSingleton> self(this);
    // One set-up at a time: a second call cancels the first. The new source is linked to the
    // caller's token, so either the caller or Release can end the build.
    CancelQuietly(createCts_);
    createCts_ = eng::CancellationSource::CreateLinked({token});
    const eng::CancellationToken ct = createCts_->Token();
    auto wait = [&](eng::Timing timing) -> eng::Task<> {
        ct.ThrowIfCancellationRequested();
        co_await eng::Yield(timing, ct);
        // A controller destroyed meanwhile leaves nothing to build into.
        if (self.Get() == nullptr)
            throw eng::OperationCanceled();
    };

    // 1. The mode, combat paused, bullets ready.
    const GamePlayStateType mode = GameLogicSingleton::CurrentPlayState();
    IsPauseCombat = true;
    CurState = CombatSubState::None;
    // Set before the fighters are made, because CreateController picks the bot's controller by it.
    playState = mode;
    BulletManager::Instance().Initialize();

    // 2. Each seat's skin onto its body's points.
    OrderedMap<int, eng::Ref<PlayerView>> views;
    // Keyed by player id like `views`; step 4 joins the two, so a seat can have a view without
    // having parts.
    std::map<int, SeatParts> parts;
    for (RolePreloadData& record : list) {
        ct.ThrowIfCancellationRequested();
        AssembleParts(record, views, parts);
        if (yieldBetweenPlayers)
            co_await wait(eng::Timing::Frame);
    }

    // 3.
    playerViewDic.clear();
    GameDataMgr& data = GameDataMgr::Instance();
    // Copied before the loop, which derives each fighter's isLocal from it.
    localPlayerId = data.MRoomData().LocalPlayerId;

    // 4. The fighters, in the order collected.
    for (auto& [playerId, viewRef] : views) {
        ct.ThrowIfCancellationRequested();
        PlayerView* view = viewRef.Get();
        // A view can be destroyed during the waits; its player then gets no system.
        if (view == nullptr)
            continue;
        const RoomData& room = data.MRoomData();
        int roleId = 0;
        // One unresolved role ends the whole set-up, a bot's as well as the local player's.
        // Fighters built before it stay registered until Release clears them.
        if (!data.GetRoleConfigId(room.GetRoleLevelConfiId(playerId), roleId)) {
            eng::LogError(fmt::format("---CreatePlayer {0}配置错误", playerId));
            // The set-up ends here: no local player is set, so the match cannot start.
            throw eng::InvalidOperationError(kNoLocalPlayer);
        }
        const bool isLocal = playerId == localPlayerId;
        view->SetPlayerId(playerId, isLocal);
        if (!playerViewDic.Contains(playerId))
            playerViewDic.Set(playerId, viewRef);

        // Filled by CreateController for bots only; the local player's system is initialised with
        // null.
        const cfg::Ferrowick::AICharacter* aiRow = nullptr;
        InputControllerRef controller = CreateController(playerId, isLocal, *view, aiRow);

        // AssembleParts files a seat once it has a body, even if its head or weapon is absent.
        // SetSkin needs all three, so such a seat skips it and goes on to its system.
        auto seatParts = parts.find(playerId);
        if (seatParts != parts.end() && seatParts->second.body && seatParts->second.head &&
            seatParts->second.weapon) {
            view->SetSkin(seatParts->second.body.Get(), seatParts->second.head.Get(),
                          seatParts->second.weapon.Get());
            if (yieldBetweenPlayers)
                co_await wait(eng::Timing::Frame);
        }

        // A player without a room entry still gets a system, with camp None and factor 0.
        const RoomInfo* info = room.Find(playerId);
        auto system = std::make_shared<CharacterSystem>();
        if (!system->InitSystem(view, playerId, info != nullptr ? info->Camp : CombatCamp::None,
                                info != nullptr ? info->FactorId : 0, controller, aiRow)) {
            // Without its rows the fighter has no models: it is neither bound nor stepped.
            system->Dispose();
            playerViewDic.Remove(playerId);
            eng::Destroy(view->GetObject());
        } else {
            view->SetSystem(system);
            if (!mSystems.Contains(playerId))
                mSystems.Set(playerId, system);
        }

        // Fully dressed seats cost five waits each: one after AssembleParts, one after SetSkin and
        // three here. Four such seats make 20 waits.
        if (yieldBetweenPlayers) {
            co_await wait(eng::Timing::Frame);
            co_await wait(eng::Timing::EndOfFrame);
            co_await wait(eng::Timing::Frame);
        }
    }

    // 5.
    LocalPlayer = GetCharacterSystem(localPlayerId);
    // Also reached when the local player's view was gone or its InitSystem refused. For a bot the
    // loop tolerates the same failures and carries on.
    if (!LocalPlayer)
        throw eng::InvalidOperationError(kNoLocalPlayer);
    if (PlayerView* view = LocalPlayer->MPlayerView())
        CombatEventDefine::SetFollowTarget::SendEventMessage(
            eng::Ref<eng::Transform>(&view->GetTransform()));
}

// Registers the seat's view, then hangs head and weapon on the body's points and files the three
// pieces for SetSkin. The view is registered before the body is checked, so a seat whose body
// failed still becomes a fighter, only without a skin.
void CombatLogicSingleton::AssembleParts(RolePreloadData& record,
                                         OrderedMap<int, eng::Ref<PlayerView>>& views,
                                         std::map<int, SeatParts>& parts) {
    eng::GameObject* role = PartObject(record, kRolePart);
    PlayerView* view = role != nullptr ? role->GetComponent<PlayerView>() : nullptr;
    if (view != nullptr && !views.Contains(record.PlayerId))
        views.Set(record.PlayerId, eng::Ref<PlayerView>(view));
    if (view == nullptr)
        return;
    eng::GameObject* body = PartObject(record, kBodyPart);
    eng::GameObject* head = PartObject(record, kHeadPart);
    eng::GameObject* weapon = PartObject(record, kWeaponPart);
    if (body == nullptr) {
        // The switch logged the failed body; its loose parts would float at the origin.
        if (head != nullptr)
            eng::Destroy(*head);
        if (weapon != nullptr)
            eng::Destroy(*weapon);
        return;
    }
    UINewSkinBody* skinBody = body->GetComponent<UINewSkinBody>();
    // A body without the component gets one whose head and weapon objects are the body itself, so
    // the set-up can go on after the error line. The logged id is 0 when the player has no body
    // skin listed.
    if (skinBody == nullptr) {
        const auto skins = GameDataMgr::Instance().MRoomData().GetRoleNewSkinDic(record.PlayerId);
        const int* skinId = skins.Find(cfg::Ferrowick::SkinType::Body);
        eng::LogError(fmt::format("-{0}没有挂上UINewSkinBody脚本哈-", skinId ? *skinId : 0));
        skinBody = &body->AddComponent<UINewSkinBody>();
        skinBody->HPR_Head = eng::Ref<eng::GameObject>(body);
        skinBody->HPR_Weapon = eng::Ref<eng::GameObject>(body);
    }
    // Only the first record of a player is filed; try_emplace leaves an existing entry untouched.
    auto [it, added] = parts.try_emplace(record.PlayerId);
    if (added)
        it->second = SeatParts{eng::Ref<eng::GameObject>(body), eng::Ref<eng::GameObject>(head),
                               eng::Ref<eng::GameObject>(weapon)};
    if (head != nullptr)
        if (eng::Transform* point = skinBody->HeadPoint())
            AttachTo(*head, *point);
    if (weapon != nullptr)
        if (eng::Transform* point = skinBody->WeaponPoint())
            AttachTo(*weapon, *point);
}

// Three sources in order of precedence: a registered MatchInputSource, then the player's own input
// for the local seat, then a bot component chosen by mode.
InputControllerRef CombatLogicSingleton::CreateController(
    int playerId, bool isLocal, PlayerView& view, const cfg::Ferrowick::AICharacter*& aiRow) {
    const RoomInfo* info = GameDataMgr::Instance().MRoomData().Find(playerId);
    const int aiId = info != nullptr ? info->AIId : 0;
    if (!isLocal) {
        const cfg::Tables* tables = GameDataMgr::Instance().ConfigTables.get();
        // Resolved before the source is asked, so a bot driven by the source still brings its row
        // to InitSystem. Null when the tables are not there.
        aiRow = tables != nullptr ? tables->TbAICharacter().GetOrDefault(aiId) : nullptr;
    }
    if (eng::Engine* engine = eng::Engine::Current())
        if (MatchInputSource* source = engine->GetService<MatchInputSource>())
            if (InputControllerRef driven = source->ControllerFor(playerId, isLocal, view))
                return driven;
    if (isLocal) {
        // Reached only when no source drives the local seat; otherwise MPlayerInput is not made
        // here.
        MPlayerInput = std::make_shared<PlayerInput>();
        return InputControllerRef(std::make_shared<PlayerInputController>(MPlayerInput));
    }
    // Bot controllers are components of the fighter's object and go with it, while the local
    // controller is held by a shared pointer.
    eng::GameObject& object = view.GetObject();
    switch (playState) {
        case GamePlayStateType::Combat: {
            // Combat and Brawl hand over the row, which can be null; Guide and Arena hand over the
            // plain id.
            auto& bot = object.AddComponent<AIInputController>();
            bot.SetAIInfo(aiRow);
            return InputControllerRef(&bot);
        }
        case GamePlayStateType::Guide: {
            auto& bot = object.AddComponent<AIGuideController>();
            bot.SetAIInfo(aiId);
            return InputControllerRef(&bot);
        }
        case GamePlayStateType::Arena: {
            auto& bot = object.AddComponent<AIWoodenDummyController>();
            bot.SetAIInfo(aiId);
            return InputControllerRef(&bot);
        }
        case GamePlayStateType::Brawl: {
            auto& bot = object.AddComponent<AIBrawlController>();
            bot.SetAIInfo(aiRow);
            return InputControllerRef(&bot);
        }
        // Any other mode gives a bot an empty controller reference, which InitSystem receives as
        // it is.
        default:
            return {};
    }
}

// ----- frame and fixed step -----

void CombatLogicSingleton::OnFrame() {
    // A released controller steps nothing: it would make again the managers it just released.
    if (IsCombatStopped())
        return;
    // mHasEnter is what prevents a second start: FinishCombat puts CurState back to None while
    // mIsTimelinePrepared stays true.
    if (!mHasEnter && mIsTimelinePrepared && CurState != CombatSubState::Fighting)
        StartFight();
    // Called in every phase and also during a pause; in this method only the stop flag holds them
    // back.
    EffectManager::Instance().OnUpdate();
    UpdateDropItems();
}

// The state is complete before the first event goes out, so a listener that reads the controller
// finds Fighting, no pause and a clock at 0.
void CombatLogicSingleton::StartFight() {
    hasSendEvent = false;
    IsPauseCombat = false;
    CombatTotalTime = 0.f;
    mLastKillTime = 0.f;
    mKillCount = 0;
    mHasEnter = true;
    CurState = CombatSubState::Fighting;
    // Taken from the room's MaxPlayerNum, not from the number of fighters built.
    mLeftPlayerNum = GameDataMgr::Instance().MRoomData().MaxPlayerNum;
    CombatEventDefine::StartCombat::SendEventMessage();
    CombatEventDefine::ShowHpBar::SendEventMessage(true);
    GameBase::EventCenter::Instance().SendEvent<bool>(EventId::ShowCombatUI, true);
    CombatBox::ShowHealbar();
}

void CombatLogicSingleton::OnFixedStep() {
    if (IsCombatStopped() || IsPauseCombat)
        return;
    // Only the clock depends on this phase; the bullets below step in any phase that is not paused
    // or stopped.
    if (CurState == CombatSubState::Fighting) {
        CombatTotalTime += static_cast<float>(eng::Engine::Current()->Clock().FixedDeltaTime());
        // With a fixed step of 0.02 s the limit of 100 s is reached after about 5000 steps. In the
        // other modes the clock simply runs on.
        if (CombatTotalTime >= kSplashFightSeconds && playState == GamePlayStateType::Combat) {
            // Both flags are cleared so that the end of the clock starts its settlement from a
            // fresh state. The return then skips the bullets for this step.
            mHasSettlement = false;
            settlementRunning_ = false;
            EnterSettlementStateAsync().Forget();
            return;
        }
    }
    BulletManager::Instance().UpdateLogicFrame();
}

// ----- operations -----

std::shared_ptr<CharacterSystem> CombatLogicSingleton::GetCharacterSystem(int playerId) const {
    const std::shared_ptr<CharacterSystem>* found = mSystems.Find(playerId);
    return found != nullptr ? *found : nullptr;
}

std::shared_ptr<CharacterSystem> CombatLogicSingleton::GetCharacterSystemByColliderId(
    int colliderId) const {
    if (!mColliderIdCharacterSystemDic)
        return nullptr;
    auto it = mColliderIdCharacterSystemDic->find(colliderId);
    return it != mColliderIdCharacterSystemDic->end() ? it->second : nullptr;
}

// A known player id keeps its registered system. The collider index is filled separately, and
// there the first fighter filed under a key stays; key 0 stands for a fighter without a view or a
// collider.
void CombatLogicSingleton::AddSystem(const std::shared_ptr<CharacterSystem>& system) {
    if (!system)
        return;
    if (!mSystems.Contains(system->MId))
        mSystems.Set(system->MId, system);
    if (playState == GamePlayStateType::Brawl)
        system->ForbidRevive();
    int key = 0;
    if (PlayerView* view = system->MPlayerView())
        if (auto* collider = view->GetObject().GetComponent<eng::Collider>())
            key = collider->Id();
    if (!mColliderIdCharacterSystemDic)
        mColliderIdCharacterSystemDic.emplace();
    mColliderIdCharacterSystemDic->try_emplace(key, system);
}

void CombatLogicSingleton::GetOtherCampCharacterSystem(
    const CharacterSystem& system, std::vector<std::shared_ptr<CharacterSystem>>& out) const {
    out.clear();
    // Camps are only compared for inequality, so two fighters of CombatCamp::None are not listed
    // as each other's opponents.
    for (const auto& [id, other] : mSystems)
        if (other && other->MCamp != system.MCamp)
            out.push_back(other);
}

// The flag halts the clock and the bullets; animators and nav agents do not read it, so they are
// stopped one by one.
void CombatLogicSingleton::PauseCombat(bool isPause) {
    IsPauseCombat = isPause;
    for (const auto& [id, ref] : playerViewDic) {
        PlayerView* view = ref.Get();
        if (view == nullptr)
            continue;
        // Resuming sets the speed to 1, whatever it was before the pause.
        if (eng::Animator* animator = view->MAnimator())
            animator->speed = isPause ? 0.f : 1.f;
        // An agent off the nav mesh is skipped on pausing and on resuming alike.
        if (auto* agent = view->GetObject().GetComponent<eng::NavAgent>())
            if (agent->IsOnNavMesh())
                agent->SetStopped(isPause);
    }
}

// A toggle without an argument: a second call resumes the bots. The local fighter is left out by
// comparing pointers.
void CombatLogicSingleton::PauseAI() {
    isPauseAI = !isPauseAI;
    for (const auto& [id, system] : mSystems) {
        if (!system || system == LocalPlayer)
            continue;
        if (IInputController* controller = system->MInputController())
            controller->Pause(isPauseAI);
    }
}

void CombatLogicSingleton::RegisterFloatingJoyStick(JoyType type, eng::Component* stick) {
    // Every type other than Shot is stored as the move stick; a later registration replaces the
    // earlier one.
    if (type == JoyType::Shot)
        shotJoyStick = eng::Ref<eng::Component>(stick);
    else
        moveJoyStick = eng::Ref<eng::Component>(stick);
}

void CombatLogicSingleton::FinishCombat() {
    // Leaves only the Fighting phase, so a settlement in progress keeps its state. The clock
    // stops, but IsPauseCombat is not touched and the bullets go on.
    if (CurState == CombatSubState::Fighting)
        CurState = CombatSubState::None;
}

void CombatLogicSingleton::EnterSettlementState() {
    // Unlike the clock's end in OnFixedStep, this leaves mHasSettlement and settlementRunning_ as
    // they are.
    EnterSettlementStateAsync().Forget();
}

// ----- release -----

void CombatLogicSingleton::Release() {
    CurState = CombatSubState::None;
    // Raised early because this object lives on for some frames while the fighters go; from here
    // both step methods return at once.
    _isCombatStopped.SetValue(true);
    eng::LogInfo("------触发停止战斗，立即终止玩家创建------");
    // Leaving the slot now lets the next match make its own controller at once.
    LeaveSingletonSlot();
    // Ends a set-up that is still waiting, so it cannot add fighters after the registries are
    // cleared.
    CancelQuietly(createCts_);
    // CreateController asks this service first, so a source left registered would drive the next
    // match's seats.
    if (eng::Engine* engine = eng::Engine::Current())
        engine->ClearService<MatchInputSource>();

    ReleasePlayers(eng::Ref<CombatLogicSingleton>(this)).Forget();

    GameDataMgr::Instance().MRoomData().ResetData();
    // Only managers that exist: making one here just to destroy it would cost a paint manager's
    // whole set-up for nothing.
    if (BulletManager::isInstanceAlive()) {
        BulletManager& bullets = BulletManager::Instance();
        bullets.Release();
        eng::Destroy(bullets.GetObject());
    }
    if (PaintManager::isInstanceAlive()) {
        PaintManager& paint = PaintManager::Instance();
        paint.Release();
        eng::Destroy(paint.GetObject());
    }
    EffectManager::Instance().Release();
}

// Static, with the controller passed as a Ref, because it destroys the controller and then still
// has a wait to finish.
eng::Task<> CombatLogicSingleton::ReleasePlayers(eng::Ref<CombatLogicSingleton> self) {
    std::string failure;
    try {
        std::vector<eng::Task<>> steps;
        if (CombatLogicSingleton* controller = self.Get()) {
            for (const auto& [id, ref] : controller->playerViewDic)
                if (PlayerView* view = ref.Get()) {
                    // Every fighter is hidden in this one pass, before the first wait.
                    view->GetObject().SetActive(false);
                    steps.push_back(
                        DestroyFighterLater(eng::Ref<eng::GameObject>(&view->GetObject())));
                }
            // The views are forgotten at once, but the systems stay registered until the fighters'
            // objects have been destroyed.
            controller->playerViewDic.clear();
        }
        // The tasks wait side by side, so six fighters take the one frame that a single fighter
        // would.
        co_await eng::WhenAll(std::move(steps));
        if (CombatLogicSingleton* controller = self.Get())
            controller->mSystems.clear();
    } catch (const std::exception& error) {
        // Only the text leaves the handler, where C++ allows no co_await; success and failure then
        // share the code below.
        failure = error.what();
    }
    if (!failure.empty())
        eng::LogError(fmt::format("------清理玩家资源异常：{0}------", failure));
    // Done after a failure too, so a failed clean-up does not leave the controller's object
    // behind.
    if (CombatLogicSingleton* controller = self.Get())
        eng::Destroy(controller->GetObject());
    if (!failure.empty())
        co_return;
    // Assets go with their last handle: a frame lets the destroyed fighters drop theirs.
    co_await eng::NextFrame();
    eng::LogInfo("------已清理所有玩家资源，内存回收完成------");
}

void CombatLogicSingleton::OnDestroyed() {
    // Covers an object destroyed without Release; after Release the source is already disposed and
    // nothing happens.
    CancelQuietly(createCts_);
}

}  // namespace Marrowfen::Quillory
