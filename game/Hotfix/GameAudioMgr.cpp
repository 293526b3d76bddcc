/*
 * Plays music, combat, interface and system sounds from template assets looked up by configuration
 * key. A request goes from key to configuration row, then takes one of two paths: a pooled
 * AudioSource copied from the template, or a one-shot of the template's cached clip, which for
 * combat plays on a fixed ring of sources. Loads, copies and waits are coroutines that resume
 * later, so cancellation sources and per-source generation numbers keep an old one from touching
 * state that has moved on. OnWake must run before anything is played, because it resolves mixer
 * groups and builds the pools. OnSceneUnload, which PlayBGM also calls, destroys the pooled
 * sources, releases assets and starts again.
 */
#include "Hotfix/GameAudioMgr.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbAudio.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRoleLevel.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/assets/assets.h"
#include "engine/assets/field_io.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/log/log.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/controls.h"

namespace Marrowfen::Quillory {

namespace {
// Linear volume on the 0 to 1 scale, used when preferences hold no value yet or no engine is
// running.
constexpr float kDefaultVolume = 0.8f;
constexpr const char* kVolumeWarning = "设置音量失败：参数为空或混音器未赋值";
// InitPools seeds its maps from this list, and GetSoundTypeByMixerGroup searches it in this order.
// A new SoundType has to be added both here and in GroupOf, or its sources cannot be traced back
// to a pool.
constexpr GameAudioMgr::SoundType kTypes[] = {
    GameAudioMgr::SoundType::BGM, GameAudioMgr::SoundType::Combat, GameAudioMgr::SoundType::UI,
    GameAudioMgr::SoundType::System};

// Removes the suffix wherever it occurs, unlike GetSourcePrefabName, which strips one at the end.
// CloneSuffix must not be empty: find would then return 0 forever and the loop would not end.
std::string WithoutClone(std::string name) {
    const std::string& suffix = GameAudioMgr::CloneSuffix;
    for (auto at = name.find(suffix); at != std::string::npos; at = name.find(suffix))
        name.erase(at, suffix.size());
    return name;
}

// Null covers an empty key, a missing GameDataMgr and whatever lookup finds no row. Callers keep
// the returned pointer across co_await, so the configuration rows must stay in place while a sound
// is being started.
const cfg::Ferrowick::Audio* AudioRow(const std::string& key) {
    if (key.empty() || !GameDataMgr::isInstanceAlive())
        return nullptr;
    return GameDataMgr::Instance().GetAudioConfig(key);
}

eng::World* CurrentWorld() {
    eng::Engine* engine = eng::Engine::Current();
    return engine != nullptr ? &engine->World() : nullptr;
}

// Destroys the whole object that carries the source, not just the component. A reference whose
// source is already gone is skipped, so lists may hold dead entries when they are cleared.
void DestroyObjectOf(const eng::Ref<eng::AudioSource>& ref) {
    if (eng::AudioSource* source = ref.Get())
        eng::Destroy(source->GetObject());
}

// The clip of the template's first audio source: its {"asset": name} value names a clip that
// the template's load brought in.
std::shared_ptr<const eng::AudioClip> TemplateClip(const eng::ObjectTreeAsset& tree) {
    const auto& objects = tree.Tree().find("objects");
    if (objects == tree.Tree().end() || !objects->is_array() || objects->empty())
        return nullptr;
    // Only the first object of the tree is searched; sources on later objects do not count.
    const auto& root = objects->front();
    auto components = root.find("components");
    if (components == root.end() || !components->is_array())
        return nullptr;
    for (const auto& component : *components) {
        auto type = component.find("type");
        if (type == component.end() || !type->is_string())
            continue;
        const auto& name = type->get_ref<const std::string&>();
        if (name != "eng.AudioSource" && name != "AudioSource")
            continue;
        auto fields = component.find("fields");
        // The first audio source decides the result. If it names no clip the search ends here,
        // even when a later component has one.
        if (fields == component.end() || !fields->contains("clip"))
            return nullptr;
        const auto& clip = (*fields)["clip"];
        if (!clip.is_object() || !clip.contains("asset") || !clip["asset"].is_string())
            return nullptr;
        eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
        if (package == nullptr)
            return nullptr;
        // Looks among assets already loaded and starts no load, so this must run after the
        // template's own load has finished, as FinishLoad does.
        auto loaded = package->FindLoaded(clip["asset"].get<std::string>());
        return loaded && loaded->ok ? loaded->object.As<eng::AudioClip>() : nullptr;
    }
    return nullptr;
}
}  // namespace

// ---- creation and destruction ----

void GameAudioMgr::OnWake() {
    if (Instance != nullptr && Instance != this) {
        eng::Destroy(GetObject());
        return;
    }
    Instance = this;
    // Set only on the manager that won. OnDestroyed checks it so that a rejected duplicate does
    // not tear anything down.
    initialized_ = true;
    eng::MarkSurvivor(GetObject());
    ResolveSettings();
    InitAudioRoot();
    InitPools();
    InitOneShotSourcePool();
}

// Turns the configured group names into group pointers. Groups already assigned are kept and empty
// names are skipped; without a mixer, a named group that is still unset is logged as unknown and
// stays null.
void GameAudioMgr::ResolveSettings() {
    if (!Mixer) {
        if (auto mixer = mixerAsset_.As<eng::AudioMixer>())
            Mixer = std::const_pointer_cast<eng::AudioMixer>(mixer);
    }
    auto resolve = [this](const std::string& name, eng::AudioMixerGroup*& group) {
        if (name.empty() || group != nullptr)
            return;
        group = Mixer ? Mixer->FindGroup(name) : nullptr;
        if (group == nullptr)
            eng::LogError(fmt::format("GameAudioMgr: unknown mixer group \"{}\"", name));
    };
    resolve(bgmGroupName_, bgmGroup);
    resolve(combatGroupName_, combatGroup);
    resolve(uiGroupName_, uiGroup);
    resolve(systemGroupName_, systemGroup);
}

void GameAudioMgr::InitAudioRoot() {
    if (mAudioRoot.Get() != nullptr)
        return;
    eng::World* world = CurrentWorld();
    if (world == nullptr)
        return;
    eng::GameObject& root = world->CreateObject("AudioRoot");
    root.GetTransform().SetLocalPosition(glm::vec3(0.f));
    eng::MarkSurvivor(root);
    mAudioRoot = root;
}

void GameAudioMgr::InitPools() {
    _typeFreeQueues.clear();
    _typeTotalInstances.clear();
    for (SoundType type : kTypes) {
        // Indexing is used for its side effect: it inserts an empty entry for the type.
        // ClearAllAudioSources and ResetPools later empty the inner maps and leave these outer
        // entries in place.
        _typeFreeQueues[type];
        _typeTotalInstances[type];
    }
    _loadedPrefabs.clear();
    _assetHandles.clear();
    _oneShotClipCache.clear();
    std::lock_guard lock(_runningSourcesLock);
    _runningAudioSources.clear();
}

// Sets up a ring source for positioned combat one-shots. It is applied on creation and again when
// ReinitOneShotSourcePool keeps a source, so a setting the ring relies on belongs here.
void GameAudioMgr::ConfigureCombatAudioSource(eng::AudioSource& source) {
    source.SetSpatialBlend(CombatSpatialBlend);
    source.SetMinDistance(CombatMinDistance);
    source.SetMaxDistance(CombatMaxDistance);
    source.dopplerLevel = DefaultDopplerLevel;
    source.spatialize = false;
    source.bypassReverbZones = true;
    source.bypassEffects = true;
    source.SetOutputGroup(combatGroup);
    source.SetPlayOnEnable(false);
    source.SetLoop(false);
}

// Builds one slot of the combat ring under the audio root, or without a parent if there is no
// root. It dereferences the current world, so one must exist; InitOneShotSourcePool tests for that
// first.
eng::AudioSource& GameAudioMgr::MakeRingSource(int index) {
    eng::World& world = *CurrentWorld();
    eng::GameObject& object = world.CreateObject(
        CombatOneShotSourceName + std::to_string(index),
        mAudioRoot.Get() != nullptr ? &mAudioRoot.Get()->GetTransform() : nullptr);
    object.GetTransform().SetPosition(glm::vec3(0.f));
    auto& source = object.AddComponent<eng::AudioSource>();
    ConfigureCombatAudioSource(source);
    return source;
}

void GameAudioMgr::InitOneShotSourcePool() {
    _combatOneShotSourcePool.clear();
    if (CurrentWorld() == nullptr)
        return;
    for (int i = 0; i < combatOneShotPoolSize; ++i)
        _combatOneShotSourcePool.emplace_back(MakeRingSource(i));
    _currentOneShotIndex = 0;
}

// Brings the ring to combatOneShotPoolSize, creating, replacing or destroying slots as needed.
// After a scene reset the ring is empty, so with a size of 8 the first two loops do nothing and
// the third creates slots 0 to 7.
void GameAudioMgr::ReinitOneShotSourcePool() {
    // A negative size counts as zero. Cast directly, -1 would become a huge unsigned number and
    // the growing loop would create sources without end.
    const auto wanted = static_cast<std::size_t>(std::max(combatOneShotPoolSize, 0));
    if (_combatOneShotSourcePool.size() != wanted) {
        while (_combatOneShotSourcePool.size() > wanted) {
            DestroyObjectOf(_combatOneShotSourcePool.back());
            _combatOneShotSourcePool.pop_back();
        }
        for (std::size_t i = 0; i < _combatOneShotSourcePool.size(); ++i)
            if (_combatOneShotSourcePool[i].Get() == nullptr)
                _combatOneShotSourcePool[i] = MakeRingSource(static_cast<int>(i));
        while (_combatOneShotSourcePool.size() < wanted)
            _combatOneShotSourcePool.emplace_back(
                MakeRingSource(static_cast<int>(_combatOneShotSourcePool.size())));
    } else {
        // The size already fits, so live sources are stopped and configured afresh, and only slots
        // whose source has died are rebuilt.
        for (std::size_t i = 0; i < _combatOneShotSourcePool.size(); ++i) {
            eng::AudioSource* source = _combatOneShotSourcePool[i].Get();
            if (source == nullptr) {
                _combatOneShotSourcePool[i] = MakeRingSource(static_cast<int>(i));
                continue;
            }
            source->Stop();
            source->GetObject().GetTransform().SetPosition(glm::vec3(0.f));
            ConfigureCombatAudioSource(*source);
        }
    }
    _currentOneShotIndex = 0;
}

void GameAudioMgr::OnFirstFrame() {
    // Another manager may own the singleton by now. Volumes and listeners are set up by the owner
    // alone, otherwise one volume message would be handled twice.
    if (Instance != this)
        return;
    InitVolume();
    InitEventListeners();
}

// Takes down listeners first, then pending coroutines, then sources and assets, so that no message
// or resumed load works on cleared maps.
void GameAudioMgr::OnDestroyed() {
    if (!initialized_)
        return;  // a later copy that removed itself: the live manager is untouched
    if (mEventGroup)
        mEventGroup->RemoveAllListener();
    mEventGroup.reset();
    mCts.Cancel();
    // The recycle waits in PlayAudioInternal use this token rather than mCts, so they need their
    // own cancel.
    lifetime_.Cancel();
    ClearAllAudioSources();
    ReleaseAudioAssets();
    if (Instance == this)
        Instance = nullptr;
}

// ---- templates ----

std::string GameAudioMgr::GetPrefabName(const std::string& prefabName, int prefabNum) {
    eng::Engine* engine = eng::Engine::Current();
    if (prefabNum <= 1 || engine == nullptr)
        return prefabName;
    return fmt::format("{}_{:02}", prefabName, engine->Rng().Range(1, prefabNum + 1));
}

// Loads a template once, however many callers ask for it. A second request during the load finds
// the handle in _loadingHandles and waits on it too, and FinishLoad then lets only the first one
// to resume store the result. A failed load leaves no entry behind, so callers check
// _loadedPrefabs afterwards.
eng::Task<> GameAudioMgr::LoadAudioAsync(std::string name) {
    if (_assetHandles.contains(name))
        co_return;
    // Taken before the wait, because OnSceneUnload replaces mCts. The wait stays tied to the token
    // that was current when the load was requested.
    eng::CancellationToken token = mCts.Token();
    std::shared_ptr<eng::AssetHandle> handle;
    if (auto it = _loadingHandles.find(name); it != _loadingHandles.end()) {
        handle = it->second;
    } else {
        eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
        if (package == nullptr) {
            eng::LogError("音效加载失败: " + name);
            co_return;
        }
        handle = package->LoadAssetAsync(name);
        ++loadsStarted_;
        _loadingHandles[name] = handle;
    }
    // A reset or the destruction cancels the wait; the reset has released the handle then.
    co_await eng::AwaitOperation(handle, token);
    FinishLoad(name, handle);
}

// Moves a finished handle from the loading map to the loaded maps, or releases it. Comparing the
// handle as well as the name keeps a late caller from finishing a newer load that happens to have
// the same name.
void GameAudioMgr::FinishLoad(const std::string& name,
                              const std::shared_ptr<eng::AssetHandle>& handle) {
    auto it = _loadingHandles.find(name);
    if (it == _loadingHandles.end() || it->second != handle)
        return;  // a joined request: the first to resume kept or released it
    _loadingHandles.erase(it);
    if (!handle->Succeeded()) {
        eng::LogError("音效加载失败: " + name);
        handle->Release();
        return;
    }
    if (!handle->GetAsset<eng::ObjectTreeAsset>()) {
        eng::LogError("音效预制体为空: " + name);
        handle->Release();
        return;
    }
    _assetHandles[name] = handle;
    // Shares the handle with _assetHandles instead of owning a second one. ReleaseAudioAssets
    // therefore releases through _assetHandles and merely clears this map.
    _loadedPrefabs[name] = handle;
    CacheOneShotClip(name, *handle);
}

// Remembers the template's clip so that one-shots and music can play it without copying the
// template. A template with no usable clip gets no entry, which those paths treat as not playable.
void GameAudioMgr::CacheOneShotClip(const std::string& name, const eng::AssetHandle& handle) {
    if (auto tree = handle.GetAsset<eng::ObjectTreeAsset>())
        if (auto clip = TemplateClip(*tree))
            _oneShotClipCache[name] = std::move(clip);
}

// Copies a loaded template into the scene, applies the row's settings and counts the copy towards
// the row's MaxNum. The template must be loaded already; otherwise an error is logged and an empty
// reference returned, as also happens when the copy fails or has no AudioSource.
eng::Task<GameAudioMgr::SourceRef> GameAudioMgr::InstantiateAudioSource(SoundType type,
                                                                        const Row* row,
                                                                        std::string name) {
    auto it = _loadedPrefabs.find(name);
    if (it == _loadedPrefabs.end()) {
        eng::LogError("InstantiateAudioSource音效不存在: " + name);
        co_return SourceRef();
    }
    // Keeps the handle object alive across the wait, since a reset clears the map the iterator
    // points into.
    std::shared_ptr<eng::AssetHandle> handle = it->second;
    eng::Transform* parent =
        mAudioRoot.Get() != nullptr ? &mAudioRoot.Get()->GetTransform() : nullptr;
    std::shared_ptr<eng::InstantiateOperation> op = handle->InstantiateAsync(parent, true);
    const bool cancelled = co_await eng::AwaitOperation(op, mCts.Token()).SuppressCancellation();
    if (cancelled) {
        // The copy still arrives; nobody owns it after a reset, so it goes at once.
        op->OnCompleted([op](eng::AsyncOperation&) {
            if (eng::GameObject* late = op->Result())
                eng::Destroy(*late);
        });
        // Cancellation was held back only to arrange the clean-up above. It is raised again so
        // that the awaiting play or preload stops too, instead of going on with an empty
        // reference.
        throw eng::OperationCanceled();
    }
    eng::GameObject* copy = op->Result();
    if (copy == nullptr) {
        eng::LogError("音效实例化失败: " + name);
        co_return SourceRef();
    }
    // The object name is the only record of which template a source came from.
    // StopAndRecycleSource strips the suffix to find the right free queue, so renaming a pooled
    // object would send it to another one.
    copy->SetName(name + CloneSuffix);
    auto* source = copy->GetComponent<eng::AudioSource>();
    if (source == nullptr) {
        eng::LogError("音效预制体缺少AudioSource: " + name);
        eng::Destroy(*copy);
        co_return SourceRef();
    }
    source->SetLoop(row->Loop == 1);
    source->SetVolume(row->Volume);
    source->SetPitch(row->Pitch);
    source->SetPlayOnEnable(false);
    // Counted only once the copy is usable, so failed copies do not use up the limit.
    ++_typeTotalInstances[type][name];
    co_return SourceRef(source);
}

int GameAudioMgr::GetTotalInstances(SoundType type, const std::string& prefabName) const {
    auto t = _typeTotalInstances.find(type);
    if (t == _typeTotalInstances.end())
        return 0;
    auto n = t->second.find(prefabName);
    return n == t->second.end() ? 0 : n->second;
}

std::size_t GameAudioMgr::FreeCount(SoundType type, const std::string& prefabName) const {
    auto t = _typeFreeQueues.find(type);
    if (t == _typeFreeQueues.end())
        return 0;
    auto q = t->second.find(prefabName);
    return q == t->second.end() ? 0 : q->second.size();
}

// Finds a source in order of cost: a free one, a new copy while fewer than MaxNum exist, then one
// taken from a running sound. With MaxNum 3 and three sources busy, priority 0 gets an empty
// reference and the sound is dropped, while priority 1 cuts off the oldest match.
eng::Task<GameAudioMgr::SourceRef> GameAudioMgr::GetOrCreateAudioSource(SoundType type,
                                                                        const Row* row,
                                                                        std::string name,
                                                                        int priority) {
    auto& queue = _typeFreeQueues[type][name];
    // Queued sources may have been destroyed in the meantime; such entries are discarded until a
    // live one turns up.
    while (!queue.empty()) {
        SourceRef ref = queue.front();
        queue.pop_front();
        if (eng::AudioSource* source = ref.Get()) {
            ResetAudioSource(*source);
            co_return ref;
        }
    }
    if (GetTotalInstances(type, name) < row->MaxNum) {
        if (!_loadedPrefabs.contains(name))
            co_await LoadAudioAsync(name);
        SourceRef made = co_await InstantiateAudioSource(type, row, name);
        co_return made;
    }
    if (priority > 0)
        co_return ReplaceOldestRunningAudioSource(type, name);
    co_return SourceRef();
}

// Running sources are appended as they start, so the first match from the front is the oldest. It
// leaves the list here and PlayAudioInternal appends it again at the end, which makes it the
// newest. The new play also raises its generation, so the interrupted sound's wait will not
// recycle it.
GameAudioMgr::SourceRef GameAudioMgr::ReplaceOldestRunningAudioSource(SoundType type,
                                                                      const std::string& name) {
    std::lock_guard lock(_runningSourcesLock);
    eng::AudioMixerGroup* group = GroupOf(type);
    for (auto it = _runningAudioSources.begin(); it != _runningAudioSources.end(); ++it) {
        eng::AudioSource* source = it->Get();
        if (source == nullptr || source->OutputGroup() != group ||
            WithoutClone(source->GetObject().Name()).find(name) == std::string::npos)
            continue;
        SourceRef ref = *it;
        _runningAudioSources.erase(it);
        ResetAudioSource(*source);
        if (eng::GameObject* root = mAudioRoot.Get())
            source->GetObject().GetTransform().SetParent(&root->GetTransform());
        source->GetObject().GetTransform().SetPosition(glm::vec3(0.f));
        return ref;
    }
    return SourceRef();
}

eng::AudioMixerGroup* GameAudioMgr::GroupOf(SoundType type) const {
    switch (type) {
        case SoundType::BGM:
            return bgmGroup;
        case SoundType::Combat:
            return combatGroup;
        case SoundType::UI:
            return uiGroup;
        case SoundType::System:
            return systemGroup;
    }
    return nullptr;
}

void GameAudioMgr::InitAudioSource(eng::AudioSource& source, SoundType type, const Row& row,
                                   float volumeRate) {
    source.SetOutputGroup(GroupOf(type));
    source.SetSpatialBlend(type == SoundType::Combat ? CombatSpatialBlend : UI_SpatialBlend);
    if (type == SoundType::Combat) {
        source.SetVolume(row.Volume * volumeRate);
        source.SetMinDistance(CombatMinDistance);
        source.SetMaxDistance(CombatMaxDistance);
    }
}

void GameAudioMgr::ResetAudioSource(eng::AudioSource& source) {
    source.Stop();
    source.SetPlaybackTime(0.0);
    source.SetMute(false);
}

// Returns a source to the free queue of its type and template name, stopped and back under the
// audio root. The caller must also take it off the running list, or a source waiting for reuse
// could still be stopped or taken as a running one.
void GameAudioMgr::RecycleAudioSource(SoundType type, const std::string& name,
                                      eng::AudioSource& source) {
    ResetAudioSource(source);
    if (eng::GameObject* root = mAudioRoot.Get())
        source.GetObject().GetTransform().SetParent(&root->GetTransform());
    source.GetObject().GetTransform().SetPosition(glm::vec3(0.f));
    // Makes any wait still pending for this source out of date. Without it that wait would queue
    // the source a second time, and two later sounds would be given the same one.
    ++playGeneration_[source.Id()];
    _typeFreeQueues[type][name].emplace_back(&source);
}

void GameAudioMgr::RemoveRunning(const eng::AudioSource& source) {
    std::lock_guard lock(_runningSourcesLock);
    std::erase_if(_runningAudioSources, [&](const SourceRef& ref) { return ref.Get() == &source; });
}

// Works the type out from the mixer group, since a source stores no type of its own. If several
// types share a group, or have none, the first in kTypes wins.
std::optional<GameAudioMgr::SoundType> GameAudioMgr::GetSoundTypeByMixerGroup(
    const eng::AudioMixerGroup* group) const {
    for (SoundType type : kTypes)
        if (GroupOf(type) == group)
            return type;
    return std::nullopt;
}

std::string GameAudioMgr::GetSourcePrefabName(const eng::AudioSource& source) {
    std::string name = source.GetObject().Name();
    if (name.ends_with(CloneSuffix))
        name.erase(name.size() - CloneSuffix.size());
    return name;
}

// Ends a running sound early and returns its source to the pool, or destroys the object when its
// group or name does not identify a pool. It changes the running list, so callers must not be
// iterating over that list.
void GameAudioMgr::StopAndRecycleSource(eng::AudioSource& source) {
    source.Stop();
    std::optional<SoundType> type = GetSoundTypeByMixerGroup(source.OutputGroup());
    std::string name = GetSourcePrefabName(source);
    if (type && !name.empty())
        RecycleAudioSource(*type, name, source);
    else
        eng::Destroy(source.GetObject());
    RemoveRunning(source);
}

// ---- playing ----

void GameAudioMgr::PlayAudio(const std::string& key, glm::vec3 position, SoundType type,
                             int priority, float volumeRate) {
    // Recorded before the checks, so empty and unknown keys appear in the list as well.
    played_.push_back({key, type});
    if (key.empty()) {
        eng::LogWarning("播放音效失败：音效名称为空");
        return;
    }
    const Row* row = AudioRow(key);
    if (row == nullptr) {
        eng::LogError("音效配置不存在: " + key);
        return;
    }
    if (row->IsPlayOneShot != 1) {
        PlayAudioInternal(row, position, type, priority, volumeRate).Forget();
        return;
    }
    if (type == SoundType::Combat && TryPlayCombatOneShot(row, position, volumeRate))
        return;
    PlayAudioWithOneShot(row, position, type, volumeRate).Forget();
}

void GameAudioMgr::PlayUIAudio(const std::string& key, int priority, float volumeRate) {
    PlayAudio(key, glm::vec3(0.f), SoundType::UI, priority, volumeRate);
}

void GameAudioMgr::PlayCombatAudio(const std::string& key, glm::vec3 position, int priority,
                                   float volumeRate) {
    PlayAudio(key, position, SoundType::Combat, priority, volumeRate);
}

void GameAudioMgr::PlaySystemAudio(const std::string& key, int priority, float volumeRate) {
    PlayAudio(key, glm::vec3(0.f), SoundType::System, priority, volumeRate);
}

// Plays on a pooled source and gives it back after a timed wait. BGM sources stay off the running
// list and are looped, so they leave before the wait and are not recycled here.
eng::Task<> GameAudioMgr::PlayAudioInternal(const Row* row, glm::vec3 position, SoundType type,
                                            int priority, float volumeRate) {
    const std::string name = GetPrefabName(row->PrefabName, row->PrefabNum);
    SourceRef ref = co_await GetOrCreateAudioSource(type, row, name, priority);
    eng::AudioSource* source = ref.Get();
    if (source == nullptr)
        co_return;
    if (type != SoundType::BGM) {
        InitAudioSource(*source, type, *row, volumeRate);
        std::lock_guard lock(_runningSourcesLock);
        _runningAudioSources.push_back(ref);
    } else {
        _bgmAudioSource = ref;
        source->SetLoop(true);
        source->SetOutputGroup(bgmGroup);
    }
    source->GetObject().GetTransform().SetPosition(position);
    source->Play();
    // Marks this playback as the current owner of the source. A later play or a recycle raises the
    // number, which is how the code after the wait learns that the source has moved on.
    const std::uint64_t generation = ++playGeneration_[source->Id()];
    if (source->Loop())
        co_return;
    const double clip = source->ClipLength();
    // The wait is the clip length plus a one-second margin, kept between 0.5 and 5 seconds. A clip
    // of 1.5 s waits 2.5 s, one of 6 s waits 5 s, and a source without a clip waits 2 s.
    const double wait = source->Clip() ? std::clamp(clip + 1.0, 0.5, 5.0) : 2.0;
    // The id is saved because the source may be destroyed during the wait and can then no longer
    // be asked.
    const std::uint64_t id = source->Id();
    co_await eng::Delay(wait, eng::DelayKind::Scaled, lifetime_.Token());
    source = ref.Get();
    // Only the playback that still owns the source gives it back.
    if (source == nullptr || playGeneration_[id] != generation)
        co_return;
    RecycleAudioSource(type, name, *source);
    RemoveRunning(*source);
}

// Plays a combat one-shot without waiting, if the template's clip is cached. False means nothing
// was played and the caller may try another way, for instance after loading the template.
bool GameAudioMgr::TryPlayCombatOneShot(const Row* row, glm::vec3 position, float volumeRate) {
    if (row == nullptr || _combatOneShotSourcePool.empty())
        return false;
    const std::string name = GetPrefabName(row->PrefabName, row->PrefabNum);
    auto clip = _oneShotClipCache.find(name);
    if (clip == _oneShotClipCache.end())
        return false;
    // The index moves before use, so a ring of 4 starting at 0 plays on slots 1, 2, 3, 0 and so
    // on. It also moves past a slot whose source is gone, so the next attempt tries a different
    // one.
    _currentOneShotIndex =
        (_currentOneShotIndex + 1) % static_cast<int>(_combatOneShotSourcePool.size());
    eng::AudioSource* source = _combatOneShotSourcePool[_currentOneShotIndex].Get();
    if (source == nullptr)
        return false;
    source->GetObject().GetTransform().SetPosition(position);
    source->PlayOneShot(clip->second, row->Volume * volumeRate);
    return true;
}

// The slower one-shot path: loads the template when needed, then tries the ring again for combat
// or makes a temporary source for other types.
eng::Task<> GameAudioMgr::PlayAudioWithOneShot(const Row* row, glm::vec3 position, SoundType type,
                                               float volumeRate) {
    if (row == nullptr)
        co_return;
    if (type == SoundType::Combat && TryPlayCombatOneShot(row, position, volumeRate))
        co_return;
    const std::string name = GetPrefabName(row->PrefabName, row->PrefabNum);
    if (!_loadedPrefabs.contains(name))
        co_await LoadAudioAsync(name);
    if (type == SoundType::Combat && TryPlayCombatOneShot(row, position, volumeRate))
        co_return;
    if (!_loadedPrefabs.contains(name)) {
        eng::LogError("PlayAudioWithOneShot音效未加载或者不存在: " + name);
        co_return;
    }
    if (type != SoundType::Combat)
        co_await PlayNonCombatOneShotAsync(row, type, volumeRate, name);
}

// Plays the clip on an object made for this one sound, outside the pools and the running list, and
// destroys it afterwards.
eng::Task<> GameAudioMgr::PlayNonCombatOneShotAsync(const Row* row, SoundType type,
                                                    float volumeRate, std::string name) {
    auto cached = _oneShotClipCache.find(name);
    if (cached == _oneShotClipCache.end()) {
        eng::LogError("PlayAudioWithOneShot音效预制体缺少Clip: " + name);
        co_return;
    }
    // A copy of the shared pointer keeps the clip alive when a reset empties the cache during the
    // wait.
    std::shared_ptr<const eng::AudioClip> clip = cached->second;
    eng::Engine& engine = *eng::Engine::Current();
    // Padded to eight hex digits, so the first six always exist: 1a2b becomes 00001a2b and the
    // object name ends in 00001a.
    const std::string guid = fmt::format("{:08x}", engine.Rng().NextUInt());
    eng::GameObject& object = engine.World().CreateObject(
        OneShotTempSourceName + guid.substr(0, 6),
        mAudioRoot.Get() != nullptr ? &mAudioRoot.Get()->GetTransform() : nullptr);
    auto& source = object.AddComponent<eng::AudioSource>();
    source.SetSpatialBlend(UI_SpatialBlend);
    source.SetOutputGroup(GroupOf(type));
    source.bypassEffects = true;
    source.SetPlayOnEnable(false);
    source.PlayOneShot(clip, row->Volume * volumeRate);
    // The object can disappear during the wait, so it is reached through a checked reference
    // afterwards instead of the raw one.
    eng::Ref<eng::GameObject> ref(object);
    // Destroyed when its clip has played, or at once by a reset.
    co_await eng::Delay(std::max(clip->lengthSeconds, 0.1), eng::DelayKind::Scaled, mCts.Token())
        .SuppressCancellation();
    if (eng::GameObject* alive = ref.Get())
        eng::Destroy(*alive);
}

// ---- stopping, pausing, reset ----

std::vector<eng::AudioSource*> GameAudioMgr::RunningSources() const {
    std::lock_guard lock(_runningSourcesLock);
    std::vector<eng::AudioSource*> out;
    for (const auto& ref : _runningAudioSources)
        if (eng::AudioSource* source = ref.Get())
            out.push_back(source);
    return out;
}

std::vector<eng::AudioSource*> GameAudioMgr::CombatRing() const {
    std::vector<eng::AudioSource*> out;
    for (const auto& ref : _combatOneShotSourcePool)
        out.push_back(ref.Get());
    return out;
}

// Stops the ring slots inside the given sphere, or the whole ring when no area is given. The slots
// stay in the ring for the next shot.
void GameAudioMgr::StopRing(const std::optional<std::pair<glm::vec3, float>>& area) {
    for (const auto& ref : _combatOneShotSourcePool) {
        eng::AudioSource* source = ref.Get();
        if (source == nullptr)
            continue;
        if (area &&
            glm::length(source->GetObject().GetTransform().Position() - area->first) > area->second)
            continue;
        source->Stop();
    }
}

// Stops running effects of one type, or of every type when none is given. The ring is kept apart
// from the running list, so it is stopped separately, and only when combat is included.
void GameAudioMgr::StopSfxByType(std::optional<SoundType> type) {
    {
        std::lock_guard lock(_runningSourcesLock);
        // Matches are collected first because StopAndRecycleSource erases from the list being
        // walked. It also takes the same lock again on this thread, so the mutex has to be
        // recursive.
        std::vector<eng::AudioSource*> matching;
        matching.reserve(_runningAudioSources.size());
        for (const auto& ref : _runningAudioSources) {
            eng::AudioSource* source = ref.Get();
            if (source != nullptr && (!type || source->OutputGroup() == GroupOf(*type)))
                matching.push_back(source);
        }
        for (eng::AudioSource* source : matching)
            StopAndRecycleSource(*source);
    }
    if (!type || *type == SoundType::Combat)
        StopRing();
}

void GameAudioMgr::StopAllSfx() {
    StopSfxByType(std::nullopt);
}

void GameAudioMgr::StopSfxByName(const std::string& key) {
    if (key.empty()) {
        eng::LogWarning("停止音效失败：音效名称为空");
        return;
    }
    const Row* row = AudioRow(key);
    if (row == nullptr) {
        eng::LogWarning("停止音效失败：未找到配置 " + key);
        return;
    }
    {
        std::lock_guard lock(_runningSourcesLock);
        std::vector<eng::AudioSource*> matching;
        matching.reserve(_runningAudioSources.size());
        for (const auto& ref : _runningAudioSources) {
            eng::AudioSource* source = ref.Get();
            // Compares with the template name without a variant number, so a row for "hit" also
            // stops sources named "hit_01" and "hit_02". It is a substring test, so longer names
            // containing "hit" match as well.
            if (source != nullptr &&
                WithoutClone(source->GetObject().Name()).find(row->PrefabName) != std::string::npos)
                matching.push_back(source);
        }
        for (eng::AudioSource* source : matching)
            StopAndRecycleSource(*source);
    }
    // The ring keeps no record of which sound a slot is playing, so stopping a one-shot by name
    // stops every slot.
    if (row->IsPlayOneShot == 1)
        StopRing();
}

void GameAudioMgr::StopCombatSfxInArea(glm::vec3 position, float radius) {
    {
        std::lock_guard lock(_runningSourcesLock);
        std::vector<eng::AudioSource*> matching;
        matching.reserve(_runningAudioSources.size());
        for (const auto& ref : _runningAudioSources) {
            eng::AudioSource* source = ref.Get();
            if (source != nullptr && source->OutputGroup() == combatGroup &&
                glm::length(source->GetObject().GetTransform().Position() - position) <= radius)
                matching.push_back(source);
        }
        for (eng::AudioSource* source : matching)
            StopAndRecycleSource(*source);
    }
    StopRing(std::make_pair(position, radius));
}

void GameAudioMgr::PauseAll() {
    if (eng::AudioSource* bgm = _bgmAudioSource.Get())
        bgm->Pause();
    std::lock_guard lock(_runningSourcesLock);
    for (const auto& ref : _runningAudioSources)
        if (eng::AudioSource* source = ref.Get())
            source->Pause();
}

void GameAudioMgr::ResumeAll() {
    // Each source continues where it paused.
    if (eng::AudioSource* bgm = _bgmAudioSource.Get())
        bgm->UnPause();
    std::lock_guard lock(_runningSourcesLock);
    for (const auto& ref : _runningAudioSources)
        if (eng::AudioSource* source = ref.Get())
            source->UnPause();
}

// Destroys running, free and ring sources. The instance counts are left alone, so a manager that
// stays in use has to call ResetPools next.
void GameAudioMgr::ClearAllAudioSources() {
    {
        std::lock_guard lock(_runningSourcesLock);
        for (const auto& ref : _runningAudioSources)
            DestroyObjectOf(ref);
        _runningAudioSources.clear();
    }
    for (auto& [type, queues] : _typeFreeQueues) {
        for (auto& [name, queue] : queues)
            for (const auto& ref : queue)
                DestroyObjectOf(ref);
        queues.clear();
    }
    for (const auto& ref : _combatOneShotSourcePool)
        DestroyObjectOf(ref);
    _combatOneShotSourcePool.clear();
}

// Releases finished and unfinished loads. FinishLoad moves a name from one map to the other, so a
// handle is not released twice.
void GameAudioMgr::ReleaseAudioAssets() {
    for (auto& [name, handle] : _assetHandles)
        handle->Release();
    for (auto& [name, handle] : _loadingHandles)
        handle->Release();
    _assetHandles.clear();
    _loadingHandles.clear();
    _loadedPrefabs.clear();
    _oneShotClipCache.clear();
}

// Forgets the bookkeeping of sources that were just destroyed. If the counts stayed, a template
// that had reached MaxNum could not get a new source after the reset.
void GameAudioMgr::ResetPools() {
    for (auto& [type, queues] : _typeFreeQueues)
        queues.clear();
    for (auto& [type, counts] : _typeTotalInstances)
        counts.clear();
    playGeneration_.clear();
    std::lock_guard lock(_runningSourcesLock);
    _runningAudioSources.clear();
}

// Full reset between scenes. Cancelling comes first so that waiting loads do not store handles
// that are about to be released, and the music lets go of its clip before the assets go. The ring
// is rebuilt at the end because ClearAllAudioSources emptied it.
void GameAudioMgr::OnSceneUnload() {
    mCts.Cancel();
    ClearBgm();
    ClearAllAudioSources();
    ReleaseAudioAssets();
    ResetPools();
    ReinitOneShotSourcePool();
    // A cancelled source stays cancelled. Without a new one, each later load or delayed music
    // start would end immediately.
    mCts = eng::CancellationSource();
}

// ---- music ----

void GameAudioMgr::ClearBgm() {
    if (eng::AudioSource* bgm = _bgmAudioSource.Get()) {
        bgm->Stop();
        bgm->SetClip(nullptr);
    }
    _bgmAudioConfig = nullptr;
}

// Creates the music source on first use and reuses it while it lives. ClearAllAudioSources does
// not touch it, so it carries over from one track to the next.
eng::AudioSource& GameAudioMgr::EnsureBgmAudioSource() {
    if (eng::AudioSource* bgm = _bgmAudioSource.Get())
        return *bgm;
    eng::GameObject& object = CurrentWorld()->CreateObject(
        "BGM_Source", mAudioRoot.Get() != nullptr ? &mAudioRoot.Get()->GetTransform() : nullptr);
    object.GetTransform().SetLocalPosition(glm::vec3(0.f));
    auto& source = object.AddComponent<eng::AudioSource>();
    source.SetPlayOnEnable(false);
    source.SetLoop(true);
    source.SetSpatialBlend(0.f);
    source.SetOutputGroup(bgmGroup);
    _bgmAudioSource = source;
    return source;
}

// Starting music performs a full scene reset, which also ends running effects and drops preloaded
// templates. Preloads meant to last must therefore come after this call.
void GameAudioMgr::PlayBGM(const std::string& key, float delaySeconds) {
    bgmRequests_.push_back({key, delaySeconds});
    OnSceneUnload();
    // Must follow the reset, because ClearBgm sets this field to null.
    _bgmAudioConfig = AudioRow(key);
    if (_bgmAudioConfig == nullptr) {
        eng::LogWarning("BGM[" + key + "]没有配置");
        return;
    }
    PlayBgmWithDelay(delaySeconds).Forget();
}

eng::Task<> GameAudioMgr::PlayBgmWithDelay(float delaySeconds) {
    // Cancelled by the next reset, which ends the play quietly.
    if (delaySeconds > 0.f)
        co_await eng::Delay(delaySeconds, eng::DelayKind::Scaled, mCts.Token());
    co_await PlayBgmInternalAsync();
}

// Loads the track's template if needed and puts its clip on the single music source, so the
// template itself is not copied into the scene.
eng::Task<> GameAudioMgr::PlayBgmInternalAsync() {
    const Row* row = _bgmAudioConfig;
    if (row == nullptr)
        co_return;
    const std::string name = GetPrefabName(row->PrefabName, row->PrefabNum);
    if (!_loadedPrefabs.contains(name))
        co_await LoadAudioAsync(name);
    if (!_loadedPrefabs.contains(name)) {
        eng::LogError("BGM预制体未加载: " + name);
        co_return;
    }
    auto clip = _oneShotClipCache.find(name);
    if (clip == _oneShotClipCache.end()) {
        eng::LogError("BGM预制体缺少 AudioClip: " + name);
        co_return;
    }
    eng::AudioSource& source = EnsureBgmAudioSource();
    source.Stop();
    source.SetClip(clip->second);
    source.SetVolume(row->Volume);
    source.SetPitch(row->Pitch);
    source.SetLoop(true);
    source.Play();
}

void GameAudioMgr::PauseBGM() {
    if (eng::AudioSource* bgm = _bgmAudioSource.Get())
        bgm->Pause();
}

void GameAudioMgr::ResumeBGM() {
    if (eng::AudioSource* bgm = _bgmAudioSource.Get())
        bgm->UnPause();
}

void GameAudioMgr::StopBGM(bool immediate) {
    if (!immediate)
        return;
    if (_bgmAudioSource.Get() != nullptr)
        ClearBgm();
}

void GameAudioMgr::StopAllAudio() {
    StopSfxByType(std::nullopt);
    StopBGM(true);
}

// The scene switch awaits the preloads; a reset or the manager's end only cuts them short.
eng::Task<> GameAudioMgr::PreloadBgmAsync(std::string bgmKey) {
    co_await PreloadBgmInner(std::move(bgmKey)).SuppressCancellation();
}

eng::Task<> GameAudioMgr::PreloadBgmInner(std::string bgmKey) {
    const Row* row = AudioRow(bgmKey);
    if (row == nullptr)
        co_return;
    const std::string name = GetPrefabName(row->PrefabName, row->PrefabNum);
    if (!_assetHandles.contains(name))
        co_await LoadAudioAsync(name);
}

eng::Task<> GameAudioMgr::PreloadCombatAudiosForRoomAsync() {
    co_await PreloadRoomInner().SuppressCancellation();
}

// Gathers the fixed combat sounds and the shot, dive and hit sounds of each player's role, then
// loads them. Players whose level or role row is missing are skipped, and without room data only
// the fixed sounds are loaded.
eng::Task<> GameAudioMgr::PreloadRoomInner() {
    std::vector<std::string> keys;
    keys.reserve(24);
    CollectCoreCombatAudioIds(keys);
    if (GameDataMgr::isInstanceAlive()) {
        GameDataMgr& data = GameDataMgr::Instance();
        const RoomData& room = data.mRoomData;
        if (data.ConfigTables && room.PlayerIdList) {
            for (int playerId : *room.PlayerIdList) {
                const auto* level = data.ConfigTables->TbRoleLevel().GetOrDefault(
                    room.GetRoleLevelConfiId(playerId));
                if (level == nullptr)
                    continue;
                const auto* role = data.ConfigTables->TbRole().GetOrDefault(level->RoleId);
                if (role == nullptr)
                    continue;
                TryAddAudioId(keys, role->ShotSfx);
                TryAddAudioId(keys, role->DiveSfx);
                TryAddAudioId(keys, role->BulletHitSfx);
            }
        }
    }
    co_await PreloadAudios(SoundType::Combat, std::move(keys));
}

// Loads the keys one after another and fills the free queues ahead of the first play. Unknown keys
// and templates already loaded are passed over.
eng::Task<> GameAudioMgr::PreloadAudios(SoundType type, std::vector<std::string> keys) {
    if (keys.empty()) {
        eng::LogWarning("预加载音效失败：音效名称列表为空");
        co_return;
    }
    for (const std::string& key : keys) {
        const Row* row = AudioRow(key);
        if (row == nullptr)
            continue;
        const std::string name = GetPrefabName(row->PrefabName, row->PrefabNum);
        if (_loadedPrefabs.contains(name))
            continue;
        co_await LoadAudioAsync(name);
        // One-shots need only the clip that loading has cached, so no copies are made for them.
        if (row->IsPlayOneShot == 1)
            continue;
        // Half the limit, rounded down, but at least one: MaxNum 5 prepares 2 and MaxNum 1
        // prepares 1. A MaxNum of 0 also gives 1, but the check inside the loop ends it before a
        // copy is made.
        const int ahead = std::max(row->MaxNum / 2, 1);
        for (int i = 0; i < ahead; ++i) {
            if (GetTotalInstances(type, name) >= row->MaxNum)
                break;
            SourceRef ref = co_await InstantiateAudioSource(type, row, name);
            if (eng::AudioSource* source = ref.Get())
                RecycleAudioSource(type, name, *source);
        }
    }
}

// Adds a key once, in order of first appearance. Roles that share a sound would otherwise have it
// processed repeatedly.
void GameAudioMgr::TryAddAudioId(std::vector<std::string>& list, const std::string& key) {
    if (key.empty() || std::find(list.begin(), list.end(), key) != list.end())
        return;
    list.push_back(key);
}

void GameAudioMgr::CollectCoreCombatAudioIds(std::vector<std::string>& list) {
    for (const char* key :
         {"end5s001", "revive5s001", "combatwin001", "combatlose001", "commonclick001"})
        TryAddAudioId(list, key);
}

// ---- volumes and click sounds ----

void GameAudioMgr::SetMixerVolume(const std::string& paramName, float value) {
    if (paramName.empty() || !Mixer || !std::isfinite(value)) {
        eng::LogWarning(kVolumeWarning);
        return;
    }
    float clamped = std::clamp(value, 0.f, 1.f);
    if (eng::Engine* engine = eng::Engine::Current())
        engine->Prefs().SetFloat(paramName, clamped);
    Mixer->SetFloat(paramName, eng::LinearToDecibels(clamped));
}

// Passes the three stored volumes through SetMixerVolume at start-up, which also writes the
// default to the preferences for a volume not set before.
void GameAudioMgr::InitVolume() {
    eng::Engine* engine = eng::Engine::Current();
    for (const std::string* key :
         {&StaticValue::LS_MasterVolume, &StaticValue::LS_BGMVolume, &StaticValue::LS_SFXVolume}) {
        float stored =
            engine != nullptr ? engine->Prefs().GetFloat(*key, kDefaultVolume) : kDefaultVolume;
        SetMixerVolume(*key, stored);
    }
}

void GameAudioMgr::InitEventListeners() {
    // Registering twice would handle each volume message twice.
    if (mEventGroup)
        return;
    mEventGroup = std::make_unique<eng::ListenerGroup>();
    mEventGroup->Add<UIEventDefine::SetAudioMixerVolume>(ENG_METHOD(this, &GameAudioMgr::OnEvent));
}

void GameAudioMgr::OnEvent(const UIEventDefine::SetAudioMixerVolume& message) {
    SetMixerVolume(message.MParamName, message.MParamValue);
}

void GameAudioMgr::BindBtnClickAudio() {
    BindSfxToAllButtons<eng::ui::Button>();
}

// Components that are not buttons are ignored. Nothing here remembers earlier calls, so binding
// the same button again adds another click sound.
void GameAudioMgr::BindClick(eng::Component& component) {
    if (auto* button = dynamic_cast<eng::ui::Button*>(&component))
        button->OnClick().Add(eng::Delegate<void()>(ENG_FUNC(GameAudioMgr::OnButtonClick)));
}

// Looks the manager up at click time instead of holding a pointer to it, so a button that outlives
// the manager just stays silent.
void GameAudioMgr::OnButtonClick() {
    if (Instance != nullptr)
        Instance->PlayUIAudio(CommonClickAudio, 0, 1.f);
}

// ---- registration ----

void RegisterGameAudioTypes(eng::TypeRegistry& types) {
    eng::RegisterAudioTypes(types);
    if (types.Of<GameAudioMgr>())
        return;
    using K = eng::FieldKind;
    const eng::TypeInfo& asset = eng::RegisterAssetObjectType(types);
    // The serialized names "Mixer" and "bgmGroup" fill the asset reference and the name strings,
    // not the pointers used for playing. ResolveSettings makes that step, so these fields must be
    // filled before OnWake.
    types.Register<GameAudioMgr>("Marrowfen.Quillory.GameAudioMgr")
        .Field("Mixer", &GameAudioMgr::mixerAsset_, K::Custom, &asset)
        .Field("bgmGroup", &GameAudioMgr::bgmGroupName_, K::String)
        .Field("combatGroup", &GameAudioMgr::combatGroupName_, K::String)
        .Field("uiGroup", &GameAudioMgr::uiGroupName_, K::String)
        .Field("systemGroup", &GameAudioMgr::systemGroupName_, K::String)
        .Field("combatOneShotPoolSize", &GameAudioMgr::combatOneShotPoolSize, K::Int);
    types.Register<ClickSfxBoundMarker>("Marrowfen.Quillory.ClickSfxBoundMarker");
}

}  // namespace Marrowfen::Quillory
