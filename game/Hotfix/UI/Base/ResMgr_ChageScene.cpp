/*
 * Runs a scene switch as one cancellable coroutine: load the scene, preload what it needs, then
 * drop the loading screen and open the first UI screen. ChageScene looks up the scene row, cancels
 * and releases what an earlier switch left behind, and hands over to SwitchToCombat or
 * SwitchToMainCity with a fresh token. The phases share their handle lists and weights with
 * UpdateProgress, which runs beside them and turns these into the bar's value. When a phase's
 * handles leave the lists, its weight moves into completedWeight, so the bar does not fall back.
 * Cancellation ends a switch silently, while other exceptions go to FailSwitch.
 */
#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>

#include <fmt/format.h>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "Hotfix/UI/Common/UICommonMgr.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {

namespace Ev = UIEventDefine;

// Shares of the loading bar. The four combat weights add up to 1.0; the four guide weights add up
// to 1.1, and UpdateProgress caps the total at 1.
constexpr float kCombatEffectWeight = 0.25f;
constexpr float kCombatRoleWeight = 0.15f;
constexpr float kCombatUIWeight = 0.1f;
constexpr float kCombatSceneWeight = 0.5f;
constexpr float kGuideEffectWeight = 0.1f;
constexpr float kGuideRoleWeight = 0.5f;
constexpr float kGuideUIWeight = 0.1f;
constexpr float kGuideSceneWeight = 0.4f;
constexpr float kMainCityUIWeight = 0.05f;
constexpr float kMainCitySceneWeight = 0.9f;
constexpr double kUIMgrWaitSeconds = 20.0;
constexpr double kHideLoadingDelay = 0.1;
constexpr float kBgmDelay = 0.5f;

eng::Package& DefaultPackage() {
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    if (package == nullptr)
        throw eng::InvalidOperationError("ResMgr: no default asset package");
    return *package;
}

const cfg::Tables* Tables() {
    return GameDataMgr::Instance().ConfigTables.get();
}

// Releases the handles but leaves the entries in place, so callers clear the list themselves. Null
// and already invalid handles are skipped.
void ReleaseAll(std::vector<WeightedLoadHandle>& list) {
    for (auto& entry : list)
        if (entry.handle && entry.handle->IsValid())
            entry.handle->Release();
}

// An instantiation that did not produce its object is an error of the switch.
eng::Task<> AwaitInstance(std::shared_ptr<eng::InstantiateOperation> op, std::string name,
                          eng::CancellationToken token) {
    co_await eng::AwaitOperation(op, token);
    if (!op->Succeeded())
        throw std::runtime_error(fmt::format("instantiating {} failed: {}", name, op->Error()));
}

// Runs a task at once and completes `done` with its outcome, so it can be awaited later.
eng::Task<> RunInto(eng::Task<> task, eng::CompletionSource<> done) {
    try {
        co_await std::move(task);
        done.TrySetResult();
    } catch (...) {
        // The exception is stored, so a failed music preload surfaces where SwitchToCombat awaits
        // the result, not at the moment it happens.
        done.TrySetException(std::current_exception());
    }
}

// This and the next two helpers do nothing while UICommonMgr has no instance, so a switch can also
// run without the loading UI.
void LoadingStart() {
    if (UICommonMgr::Instance != nullptr)
        UICommonMgr::Instance->StartLoading();
}

void LoadingEnd() {
    if (UICommonMgr::Instance != nullptr)
        UICommonMgr::Instance->EndLoading();
}

void ShowBackground(bool show) {
    if (UICommonMgr::Instance != nullptr)
        UICommonMgr::Instance->ShowUIBG(show);
}

// Opens a screen by class when the class is registered, else by its class name.
void OpenByClass(const std::string& shortName) {
    if (eng::Engine* e = eng::Engine::Current()) {
        if (const eng::TypeInfo* type = e->Types().ByFullName("Hotfix.UI." + shortName)) {
            Ev::OpenUI::SendEventMessage(type, eng::AnyRef::Empty());
            return;
        }
    }
    Ev::OpenUI::SendEventMessage(shortName, eng::AnyRef::Empty());
}

}  // namespace

// A download fills at most nine tenths of the bar: progress 0.5 gives dlBigProg 0.45, and anything
// above 1 gives 0.9. UpdateProgress starts its sum from dlBigProg.
void ResMgr::DownloadProg(float progress) {
    dlSelfProg = std::min(progress, 1.f);
    dlBigProg = 0.9f * dlSelfProg;
}

// A row counts as a guide by its configured id or by "guide_" anywhere in its name, whatever the
// case: "Guide_01" matches, "GuideHall" does not. The answer selects the weights, the effect
// preload and the music path in SwitchToCombat.
bool ResMgr::IsGuideCombatScene(const cfg::Ferrowick::Scene& row) {
    if (row.Id == GuideSceneConfigId)
        return true;
    std::string lower = row.Name;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the bytes of non-ASCII names can be where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("guide_") != std::string::npos;
}

eng::Task<> ResMgr::ChageScene(int sceneId) {
    const cfg::Tables* tables = Tables();
    const cfg::Ferrowick::Scene* found = tables ? tables->TbScene().GetOrDefault(sceneId) : nullptr;
    // An unknown id or absent tables leave a running switch untouched, since nothing has been
    // cancelled yet.
    if (found == nullptr) {
        eng::LogError(
            fmt::format("ResMgr.ChangeScene not found scene config with id {0}", sceneId));
        co_return;
    }
    SceneRowData row{found->Id,  found->Name,           found->Type,
                     found->Bgm, found->PreloadUIArray, IsGuideCombatScene(*found)};
    const bool matchRow = row.Type == COMBAT;
    std::string failure;
    bool failed = false;
    // Declared outside the try block so the failure path can ask whether a newer switch has
    // cancelled this one.
    eng::CancellationToken token;
    try {
        // Runs before the type is checked, so even a row of another type ends the loads of an
        // earlier switch.
        ReleaseStalePreloadHandles();
        if (matchRow) {
            token = RenewCancellation();
            co_await SwitchToCombat(row, token);
        } else if (row.Type == MAINCITY) {
            token = RenewCancellation();
            co_await SwitchToMainCity(row, token);
        }
    } catch (const eng::OperationCanceled&) {
        // A newer switch took over.
    } catch (const std::exception& error) {
        failed = true;
        failure = error.what();
    } catch (...) {
        failed = true;
        failure = "unknown error";
    }
    if (failed)
        FailSwitch(row.Id, matchRow, failure, token.IsCancellationRequested());
}

void ResMgr::FailSwitch(int sceneId, bool matchRow, const std::string& message, bool superseded) {
    eng::LogError(fmt::format("[ResMgr] ChageScene failed sceneId={0}: {1}\n{2}", sceneId, message,
                              eng::CaptureStackText()));
    // A newer switch owns the loading screen and the state.
    if (superseded)
        return;
    // Without this the player would stay behind the loading screen for good.
    LoadingEnd();
    // Ends the UpdateProgress loop of this switch and anything else still waiting on its token.
    if (cts && !cts->IsDisposed())
        cts->Cancel();
    if (sceneHandle) {
        sceneHandle->Release();
        sceneHandle.reset();
    }
    mgrState = MgrState::Finished;
    if (!matchRow || !GameLogicSingleton::isInstanceAlive())
        return;
    // Back to the hub, once: the main-city switch is not a match row.
    if (GamePlayManager* modes = GameLogicSingleton::Instance().MGamePlayMgr()) {
        // An exception is logged and goes no further, because ChageScene calls FailSwitch outside
        // its own try block and would not catch it.
        try {
            modes->ChangeGamePlayState(GamePlayStateType::MainCity);
        } catch (const std::exception& error) {
            eng::LogException(error);
        }
    }
}

// Cancels the old source before disposing of it, so holders of its tokens learn that they must
// stop. UpdateProgress reads cts when it starts, so this has to run before a switch launches that
// loop.
eng::CancellationToken ResMgr::RenewCancellation() {
    if (cts && !cts->IsDisposed()) {
        cts->Cancel();
        cts->Dispose();
    }
    cts.emplace();
    return cts->Token();
}

// Cancelling comes first, so that the old switch is told to stop before the handles it waits on
// are released.
void ResMgr::ReleaseStalePreloadHandles() {
    if (cts && !cts->IsDisposed())
        cts->Cancel();
    ReleaseAll(weightedLoadHandle);
    weightedLoadHandle.clear();
    weightedInstantiate.clear();
    // A scene load the cancelled switch was still waiting for.
    if (sceneHandle) {
        sceneHandle->Release();
        sceneHandle.reset();
    }
}

eng::Task<> ResMgr::LoadScene(std::string name, bool mainCity, eng::CancellationToken token) {
    sceneHandle = DefaultPackage().LoadSceneAsync(name);
    // A listener left by a load that never reported its scene is removed here, so only the newest
    // load has one.
    if (sceneLoadedListener_ != 0)
        eng::Engine::Current()->Assets().UnsubscribeScene(sceneLoadedListener_);
    const std::string loading = sceneHandle->SceneName();
    sceneLoadedListener_ = eng::Engine::Current()->Assets().SubscribeSceneLoaded(
        [this, mainCity, loading](const std::string& scene) {
            // Reports for other scenes are ignored; they must not trigger the canvas and
            // background changes meant for this load.
            if (scene != loading)
                return;
            if (mainCity)
                OnMainCityLoaded();
            else
                OnCombatSceneLoaded();
        });
    // The local reference keeps the operation alive during the wait, even if
    // ReleaseStalePreloadHandles or FailSwitch resets sceneHandle meanwhile.
    std::shared_ptr<eng::AsyncOperation> load = sceneHandle;
    co_await eng::AwaitOperation(load, token);
}

// Works once per load: it drops the subscription, then shows the background and puts the UI canvas
// into camera mode. SwitchToCombat turns both off again at its end, whereas SwitchToMainCity
// leaves them on.
void ResMgr::OnSceneLoaded() {
    if (sceneLoadedListener_ != 0) {
        eng::Engine::Current()->Assets().UnsubscribeScene(sceneLoadedListener_);
        sceneLoadedListener_ = 0;
    }
    SyncUIMgrAwakeFlag();
    ShowBackground(true);
    Ev::ChangeUICanvasToScreenSpaceCameraMode::SendEventMessage(true);
}

void ResMgr::OnMainCityLoaded() {
    OnSceneLoaded();
}

void ResMgr::OnCombatSceneLoaded() {
    OnSceneLoaded();
}

// The phases run strictly in order: scene, effects, roles, audio, screens. The effect and role
// phases both empty the shared lists before the next phase fills them. Waits that take no token
// are followed by ThrowIfCancellationRequested, so a superseded switch stops before it touches
// state that now belongs to the newer one.
eng::Task<> ResMgr::SwitchToCombat(SceneRowData row, eng::CancellationToken token) {
    const float effectWeight = row.guide ? kGuideEffectWeight : kCombatEffectWeight;
    const float roleWeight = row.guide ? kGuideRoleWeight : kCombatRoleWeight;
    const float uiWeight = row.guide ? kGuideUIWeight : kCombatUIWeight;
    sceneWeight = row.guide ? kGuideSceneWeight : kCombatSceneWeight;

    mgrState = MgrState::Loading;
    LoadingStart();
    // The loop runs detached and yields a frame before its first reading, so completedWeight has
    // been reset by then.
    UpdateProgress().Forget();

    completedWeight = 0.f;
    co_await LoadScene(row.Name, false, token);

    co_await eng::Yield(eng::Timing::Frame, token);
    // Dropping the handle and adding sceneWeight happen with no suspension in between, so
    // UpdateProgress can neither count the scene twice nor miss it.
    if (sceneHandle) {
        sceneHandle->Release();
        sceneHandle.reset();
    }
    completedWeight += sceneWeight;
    SyncUIMgrAwakeFlag();
    co_await eng::NextFrame();
    token.ThrowIfCancellationRequested();

    EffectManager& effects = EffectManager::Instance();
    std::optional<eng::CompletionSource<>> bgmPreload;
    if (row.guide) {
        effects.InitializeNewForGuideRoles(BuildGuidePreloadRoleIds());
    } else {
        effects.InitializeNew(true);
        // The music starts loading here and is awaited only after the effects, so the two overlap.
        if (!row.Bgm.empty() && GameAudioMgr::Instance != nullptr) {
            bgmPreload.emplace();
            RunInto(GameAudioMgr::Instance->PreloadBgmAsync(row.Bgm), *bgmPreload).Forget();
        }
    }
    {
        auto loads = effects.GetPreloadEffectsList(weightedLoadHandle, effectWeight, token);
        co_await eng::WhenAll(std::move(loads));
    }
    token.ThrowIfCancellationRequested();
    if (row.guide)
        LogFailedPreloadHandles(weightedLoadHandle, "特效 AB 加载");
    {
        auto instances = effects.GetInstantiateAsyncList(weightedLoadHandle, weightedInstantiate,
                                                         effectWeight, token);
        co_await eng::WhenAll(std::move(instances));
    }
    token.ThrowIfCancellationRequested();
    // Needs the filled instance list, so it has to come before the clearing below.
    effects.OnEffectGOPreloaded(weightedInstantiate);
    ReleaseAll(weightedLoadHandle);
    // The role phase instantiates every entry of this list and divides its weight by the list's
    // size. Effect entries left here would be instantiated again and would shrink each role's
    // share.
    weightedLoadHandle.clear();
    weightedInstantiate.clear();
    completedWeight += effectWeight;
    if (bgmPreload) {
        co_await bgmPreload->GetTask();
        token.ThrowIfCancellationRequested();
    }

    std::vector<RolePreloadData> roles;
    {
        auto loads = GetPreloadRoleSkinList(weightedLoadHandle, roles, roleWeight, token);
        co_await eng::WhenAll(std::move(loads));
    }
    token.ThrowIfCancellationRequested();

    // Loading the templates is given 0.6 of roleWeight and instantiating them 0.4. With 20
    // templates in normal combat each instance counts 0.15 * 0.4 / 20 = 0.003. The empty case
    // avoids a division by zero.
    const float instanceShare =
        weightedLoadHandle.empty()
            ? 0.f
            : roleWeight * 0.4f / static_cast<float>(weightedLoadHandle.size());
    // Leads from a handle back to the part that asked for it, so the new instance can be stored
    // there. It holds pointers into `roles`, which must not grow or be cleared while the map is in
    // use. If two parts share a handle, the first one gets the instance.
    std::map<const eng::AssetHandle*, RolePreloadPartData*> owners;
    for (auto& seat : roles)
        for (auto& [key, part] : seat.PartDic)
            if (part.Handle && !owners.contains(part.Handle.get()))
                owners.emplace(part.Handle.get(), &part);
    {
        std::vector<eng::Task<>> waits;
        // A template that did not load is logged and skipped, and the switch goes on without it.
        // An instantiation that fails throws from AwaitInstance and fails the whole switch.
        for (const auto& entry : weightedLoadHandle) {
            if (entry.handle && entry.handle->Succeeded()) {
                auto op = entry.handle->InstantiateAsync(nullptr, true);
                weightedInstantiate.push_back({op, instanceShare, entry.name});
                if (auto it = owners.find(entry.handle.get()); it != owners.end())
                    it->second->Operation = op;
                waits.push_back(AwaitInstance(op, entry.name, token));
            } else {
                eng::LogError("资源加载失败：" + entry.name);
            }
        }
        co_await eng::WhenAll(std::move(waits));
    }
    token.ThrowIfCancellationRequested();

    // The templates stay held until combat has been set up from `roles`; the release below must
    // not move ahead of this await.
    co_await CombatLogicSingleton::Instance().InitializeAsync(roles, token, true);
    token.ThrowIfCancellationRequested();

    ReleaseAll(weightedLoadHandle);
    weightedLoadHandle.clear();
    weightedInstantiate.clear();
    roles.clear();
    completedWeight += roleWeight + uiWeight;

    // A normal match loads its room sounds here, as its music was already loaded beside the
    // effects. A guide match loads only its music.
    if (!row.guide) {
        if (GameAudioMgr::Instance != nullptr)
            co_await GameAudioMgr::Instance->PreloadCombatAudiosForRoomAsync();
    } else if (!row.Bgm.empty() && GameAudioMgr::Instance != nullptr) {
        co_await GameAudioMgr::Instance->PreloadBgmAsync(row.Bgm);
    }
    token.ThrowIfCancellationRequested();

    co_await WaitForUIMgrAwakeAsync(token);
    {
        auto finish = PreloadScreensAndEndLoading(row.PreloadUIArray, uiWeight, token);
        co_await std::move(finish);
    }
    // The beginner match preloads no screen: its guide opens by class.
    if (row.PreloadUIArray.empty() && row.guide)
        OpenByClass("UICombatGuide");
    ShowBackground(false);
    Ev::SetRoleSkinAvaterVisible::SendEventMessage(false);
    Ev::ChangeUICanvasToScreenSpaceCameraMode::SendEventMessage(false);
    if (!row.Bgm.empty() && GameAudioMgr::Instance != nullptr)
        GameAudioMgr::Instance->PlayBGM(row.Bgm, kBgmDelay);
}

eng::Task<> ResMgr::SwitchToMainCity(SceneRowData row, eng::CancellationToken token) {
    const float uiWeight = kMainCityUIWeight;
    mgrState = MgrState::Loading;
    LoadingStart();
    Ev::ChangeUICanvasToScreenSpaceCameraMode::SendEventMessage(true);
    UpdateProgress().Forget();

    // Drops any download share, so that scene and UI alone make up the bar.
    dlBigProg = 0.f;
    completedWeight = 0.f;
    sceneWeight = kMainCitySceneWeight;
    co_await LoadScene(row.Name, true, token);

    co_await eng::Yield(eng::Timing::Frame, token);
    if (sceneHandle) {
        sceneHandle->Release();
        sceneHandle.reset();
    }
    completedWeight += sceneWeight;
    co_await eng::NextFrame();
    token.ThrowIfCancellationRequested();
    SyncUIMgrAwakeFlag();
    co_await WaitForUIMgrAwakeAsync(token);

    // Adding the UI share early puts the bar at 0.9 + 0.05 = 0.95; the handles of the screens then
    // supply the last 0.05 as they load.
    completedWeight += uiWeight;
    {
        auto finish = PreloadScreensAndEndLoading(row.PreloadUIArray, uiWeight, token);
        co_await std::move(finish);
    }
    // Music is fetched after the loading screen has gone, so a slow track does not hold the player
    // back.
    if (!row.Bgm.empty() && GameAudioMgr::Instance != nullptr) {
        co_await GameAudioMgr::Instance->PreloadBgmAsync(row.Bgm);
        token.ThrowIfCancellationRequested();
        // Looked up again because the audio manager may have gone during the await.
        if (GameAudioMgr::Instance != nullptr)
            GameAudioMgr::Instance->PlayBGM(row.Bgm, kBgmDelay);
    }
}

// The common end of both switches. Only the first screen is opened; the others are just preloaded.
// Their handles stay in weightedLoadHandle, and the next switch releases them through
// ReleaseStalePreloadHandles.
eng::Task<> ResMgr::PreloadScreensAndEndLoading(std::vector<std::string> screens, float uiWeight,
                                                eng::CancellationToken token) {
    {
        auto loads = GetPreloadUIList(screens, uiWeight);
        co_await eng::WhenAll(std::move(loads));
    }
    // The screen loads take no token, so a superseded switch notices it only here. Without this
    // check it would mark the newer switch as finished and lift its loading screen.
    token.ThrowIfCancellationRequested();

    mgrState = MgrState::Finished;
    co_await eng::Delay(kHideLoadingDelay);
    token.ThrowIfCancellationRequested();

    LoadingEnd();
    if (!screens.empty())
        Ev::OpenUI::SendEventMessage(screens.front(), eng::AnyRef::Empty());
}

// Updates the bar once a frame while the state is Loading. The token is taken once at the start,
// so a newer switch, which replaces cts, ends this loop; otherwise two loops would drive the same
// bar.
eng::Task<> ResMgr::UpdateProgress() {
    if (!cts || cts->IsDisposed())
        co_return;
    const eng::CancellationToken token = cts->Token();
    while (mgrState == MgrState::Loading && cts) {
        co_await eng::Yield(eng::Timing::Frame, token);
        float progress = dlBigProg;
        if (sceneHandle && sceneHandle->IsValid())
            progress += sceneHandle->Progress() * sceneWeight;
        for (const auto& entry : weightedLoadHandle)
            if (entry.handle)
                progress += entry.weight * entry.handle->Progress();
        for (const auto& entry : weightedInstantiate)
            if (entry.operation)
                progress += entry.weight * entry.operation->Progress();
        // In normal combat with no download share, a half-loaded scene gives 0.5 * 0.5 = 0.25.
        // Once the scene is done, completedWeight alone contributes 0.5.
        progress = std::min(progress + completedWeight, 1.f);
        if (UICommonMgr::Instance != nullptr)
            UICommonMgr::Instance->UpdateProg(progress);
    }
}

// Starts the loads and returns the tasks to await. loadList receives the handles for the bar, and
// roleList the same handles grouped by seat for the combat setup. A room without a seat list
// yields no tasks.
std::vector<eng::Task<>> ResMgr::GetPreloadRoleSkinList(std::vector<WeightedLoadHandle>& loadList,
                                                        std::vector<RolePreloadData>& roleList,
                                                        float totalWeight,
                                                        eng::CancellationToken token) {
    std::vector<eng::Task<>> tasks;
    const RoomData& room = GameDataMgr::Instance().MRoomData();
    if (!room.PlayerIdList)
        return tasks;
    const cfg::Tables* tables = Tables();
    eng::Package& package = DefaultPackage();
    // Every template of a seat counts the same, by the room's capacity, not the seats filled.
    const float share =
        room.MaxPlayerNum > 0 ? totalWeight * 0.6f / static_cast<float>(room.MaxPlayerNum) : 0.f;
    for (int seat : *room.PlayerIdList) {
        // Stopping early leaves a partial list, which does no harm: SwitchToCombat checks the same
        // token before it instantiates anything.
        if (token.IsCancellationRequested()) {
            eng::LogInfo("------检测到战斗停止，终止玩家创建循环------");
            break;
        }
        const auto* level =
            tables ? tables->TbRoleLevel().GetOrDefault(room.GetRoleLevelConfiId(seat)) : nullptr;
        const int roleId = level ? level->RoleId : -1;
        // A seat without a level row ends up with -1 and is skipped, while the other seats still
        // load.
        if (roleId == -1) {
            eng::LogError(fmt::format("---CreatePlayer {0}配置错误", roleId));
            continue;
        }
        const std::string name = std::to_string(seat);
        RolePreloadData data;
        data.PlayerId = seat;
        auto role = package.LoadAssetAsync(fmt::format("Role{0}", roleId));
        loadList.push_back({role, share, name});
        tasks.push_back(eng::AwaitOperation(role, token));
        // Key -1 holds the role's own template; the skin parts below use their part type as the
        // key.
        data.PartDic[-1].Handle = role;
        for (const auto& [part, skinId] : room.GetRoleNewSkinDic(seat)) {
            const int partType = static_cast<int>(part);
            // Integer division drops the last digit of the skin id: skin 1234 for part type 2
            // loads "Pfb_SkinC123_2".
            auto skin =
                package.LoadAssetAsync(fmt::format("Pfb_SkinC{0}_{1}", skinId / 10, partType));
            loadList.push_back({skin, share, name});
            tasks.push_back(eng::AwaitOperation(skin, token));
            data.PartDic[partType].Handle = skin;
        }
        roleList.push_back(std::move(data));
    }
    return tasks;
}

// The fixed guide roles come first, then those of the room, with each id listed once. Dividing a
// level id by 1000 yields the role id, so 12003 gives 12.
std::vector<int> ResMgr::BuildGuidePreloadRoleIds() const {
    std::vector<int> ids;
    auto add = [&ids](int id) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    for (int id : GuideCombatRoleIds)
        add(id);
    const RoomData& room = GameDataMgr::Instance().MRoomData();
    if (room.PlayerIdList)
        for (int seat : *room.PlayerIdList)
            add(room.GetRoleLevelConfiId(seat) / 1000);
    return ids;
}

// Only reports: failed entries stay in the list and the switch carries on.
void ResMgr::LogFailedPreloadHandles(const std::vector<WeightedLoadHandle>& loadList,
                                     const std::string& phase) {
    for (const auto& entry : loadList) {
        if (entry.handle && entry.handle->Succeeded())
            continue;
        const std::string detail = entry.handle && !entry.handle->LastError().empty()
                                       ? entry.handle->LastError()
                                       : std::string("handle=null");
        eng::LogError("[ResMgr] 引导关" + phase + "失败: " + entry.name + ", " + detail);
    }
}

// Adds to weightedLoadHandle directly, so UpdateProgress sees the screens at once. The weight is
// split evenly: four screens in normal combat get 0.1 / 4 = 0.025 each. The early return also
// rules out a division by zero.
std::vector<eng::Task<>> ResMgr::GetPreloadUIList(const std::vector<std::string>& names,
                                                  float totalWeight) {
    std::vector<eng::Task<>> tasks;
    if (names.empty())
        return tasks;
    eng::Package& package = DefaultPackage();
    const float share = totalWeight / static_cast<float>(names.size());
    for (const auto& name : names) {
        auto handle = package.LoadAssetAsync(name);
        weightedLoadHandle.push_back({handle, share, name});
        tasks.push_back(eng::AwaitOperation(handle));
    }
    return tasks;
}

// Recomputed from the world on each call, so the flag can also go back to false.
void ResMgr::SyncUIMgrAwakeFlag() {
    eng::Engine* engine = eng::Engine::Current();
    isUIMgrAwake = engine != nullptr && engine->World().FindComponent<UIMgr>(true) != nullptr;
}

// Looks for UIMgr once a frame. After 20 seconds it warns and returns normally, so a missing UIMgr
// delays the switch without failing it. Cancellation still gets out through the Yield.
eng::Task<> ResMgr::WaitForUIMgrAwakeAsync(eng::CancellationToken token) {
    if (isUIMgrAwake)
        co_return;
    eng::Clock& clock = eng::Engine::Current()->Clock();
    const double deadline = clock.RealtimeSinceStartup() + kUIMgrWaitSeconds;
    while (!isUIMgrAwake && clock.RealtimeSinceStartup() < deadline) {
        SyncUIMgrAwakeFlag();
        co_await eng::Yield(eng::Timing::Frame, token);
    }
    if (!isUIMgrAwake)
        eng::LogWarning("[ResMgr] UIMgr not ready before timeout, continue scene loading.");
}

}  // namespace Marrowfen::Quillory
