#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/asset_handle.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/message_bus.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace cfg::Ferrowick {
class Audio;
}

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

namespace UIEventDefine {
class SetAudioMixerVolume;
}

// Put on a button's object once the common click sound is bound to it.
class ClickSfxBoundMarker : public eng::Component {};

// Plays every sound of the game from the boot scene: music on one looping source, pooled
// sources copied from sound templates (per type and template name, capped by the row's
// MaxNum), combat one-shots on a fixed ring of 3D sources and other one-shots on temporary
// sources. It also owns the user volumes and the common click sound. Reached through Instance;
// a later copy destroys its own object.
class GameAudioMgr : public eng::Component {
public:
    enum class SoundType : int { BGM = 0, Combat = 1, UI = 2, System = 3 };
    static constexpr int kSoundTypeCount = 4;

    struct PlayedSound {
        std::string key;
        SoundType type;
    };

    static inline const std::string CombatOneShotSourceName = "CombatOneShotSource_";
    static inline const std::string OneShotTempSourceName = "OneShotTempSource_";
    static inline const std::string CloneSuffix = "(Clone)";
    static inline const std::string CommonClickAudio = "commonclick001";
    static constexpr float CombatSpatialBlend = 1.f;
    static constexpr float CombatMinDistance = 1.f;
    static constexpr float CombatMaxDistance = 20.f;
    static constexpr float UI_SpatialBlend = 0.f;
    static constexpr float DefaultDopplerLevel = 0.f;

    // The live manager; null before one woke and after it was destroyed.
    static inline GameAudioMgr* Instance = nullptr;

    // Settings of the scene object. The groups are set from their names in the mixer when
    // the manager wakes (a scene names them); code may set them directly before that.
    std::shared_ptr<eng::AudioMixer> Mixer;
    eng::AudioMixerGroup* bgmGroup = nullptr;
    eng::AudioMixerGroup* combatGroup = nullptr;
    eng::AudioMixerGroup* uiGroup = nullptr;
    eng::AudioMixerGroup* systemGroup = nullptr;
    int combatOneShotPoolSize = 6;

    void OnWake() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

    // Playing. Each returns at once; loading and playing go on as steps nobody awaits.
    void PlayAudio(const std::string& key, glm::vec3 position, SoundType type, int priority = 0,
                   float volumeRate = 1.f);
    void PlayUIAudio(const std::string& key, int priority = 0, float volumeRate = 1.f);
    void PlayCombatAudio(const std::string& key, glm::vec3 position, int priority = 0,
                         float volumeRate = 1.f);
    void PlaySystemAudio(const std::string& key, int priority = 0, float volumeRate = 1.f);

    // Stopping, pausing and the reset.
    void StopSfxByName(const std::string& key);
    void StopSfxByType(std::optional<SoundType> type);
    void StopAllSfx();
    void StopCombatSfxInArea(glm::vec3 position, float radius);
    void PauseAll();
    void ResumeAll();
    void OnSceneUnload();

    // Music and preloading.
    void PlayBGM(const std::string& key, float delaySeconds = 0.f);
    void PauseBGM();
    void ResumeBGM();
    void StopBGM(bool immediate);
    void StopAllAudio();
    eng::Task<> PreloadBgmAsync(std::string bgmKey);
    eng::Task<> PreloadCombatAudiosForRoomAsync();
    eng::Task<> PreloadAudios(SoundType type, std::vector<std::string> keys);

    // Clamps v to 0..1, stores it under `paramName` and sets the mixer parameter of that name to
    // its decibels. An empty name, a missing mixer or a non-finite value only warn.
    void SetMixerVolume(const std::string& paramName, float value);
    void InitVolume();
    void InitEventListeners();
    void OnEvent(const UIEventDefine::SetAudioMixerVolume& message);

    // Binds the click sound once to every button in the loaded scenes, inactive ones included.
    static void BindBtnClickAudio();
    template <typename T>
    static void BindSfxToAllButtons();
    static void OnButtonClick();

    // The template of a row: the base name, or "<name>_NN" with NN drawn anew from
    // 1..prefabNum by the engine's shared generator when prefabNum is above 1.
    static std::string GetPrefabName(const std::string& prefabName, int prefabNum);
    // Appends key unless it is empty or already listed.
    static void TryAddAudioId(std::vector<std::string>& list, const std::string& key);
    // The sounds every match preloads, in order.
    static void CollectCoreCombatAudioIds(std::vector<std::string>& list);

    // Every PlayBGM asked for, in order (read by tests and the headless run).
    struct BgmRequest {
        std::string key;
        float delaySeconds = 0.f;
    };
    const std::vector<BgmRequest>& BgmRequests() const { return bgmRequests_; }
    // Every PlayAudio asked for, in order.
    const std::vector<PlayedSound>& Played() const { return played_; }

    // What the manager holds, for tests and diagnostics.
    eng::GameObject* AudioRoot() const { return mAudioRoot.Get(); }
    eng::AudioSource* BgmSource() const { return _bgmAudioSource.Get(); }
    std::vector<eng::AudioSource*> CombatRing() const;
    int CurrentOneShotIndex() const { return _currentOneShotIndex; }
    std::vector<eng::AudioSource*> RunningSources() const;
    std::size_t FreeCount(SoundType type, const std::string& prefabName) const;
    int GetTotalInstances(SoundType type, const std::string& prefabName) const;
    bool IsTemplateLoaded(const std::string& prefabName) const {
        return _loadedPrefabs.contains(prefabName);
    }
    std::size_t KeptHandleCount() const { return _assetHandles.size(); }
    // Package loads started since creation (joined requests do not count).
    int LoadsStarted() const { return loadsStarted_; }
    eng::AudioMixerGroup* GroupOf(SoundType type) const;

private:
    using Row = cfg::Ferrowick::Audio;
    using SourceRef = eng::Ref<eng::AudioSource>;
    friend void RegisterGameAudioTypes(eng::TypeRegistry& types);

    static void BindClick(eng::Component& component);

    void ResolveSettings();
    void InitAudioRoot();
    void InitPools();
    void InitOneShotSourcePool();
    void ReinitOneShotSourcePool();
    eng::AudioSource& MakeRingSource(int index);
    void ConfigureCombatAudioSource(eng::AudioSource& source);

    eng::Task<> LoadAudioAsync(std::string name);
    void FinishLoad(const std::string& name, const std::shared_ptr<eng::AssetHandle>& handle);
    void CacheOneShotClip(const std::string& name, const eng::AssetHandle& handle);
    eng::Task<SourceRef> InstantiateAudioSource(SoundType type, const Row* row, std::string name);
    eng::Task<SourceRef> GetOrCreateAudioSource(SoundType type, const Row* row, std::string name,
                                                int priority);
    SourceRef ReplaceOldestRunningAudioSource(SoundType type, const std::string& name);
    void InitAudioSource(eng::AudioSource& source, SoundType type, const Row& row,
                         float volumeRate);
    static void ResetAudioSource(eng::AudioSource& source);
    void RecycleAudioSource(SoundType type, const std::string& name, eng::AudioSource& source);
    void StopAndRecycleSource(eng::AudioSource& source);
    void RemoveRunning(const eng::AudioSource& source);
    std::optional<SoundType> GetSoundTypeByMixerGroup(const eng::AudioMixerGroup* group) const;
    static std::string GetSourcePrefabName(const eng::AudioSource& source);
    void StopRing(const std::optional<std::pair<glm::vec3, float>>& area = std::nullopt);

    bool TryPlayCombatOneShot(const Row* row, glm::vec3 position, float volumeRate);
    eng::Task<> PlayAudioWithOneShot(const Row* row, glm::vec3 position, SoundType type,
                                     float volumeRate);
    eng::Task<> PlayNonCombatOneShotAsync(const Row* row, SoundType type, float volumeRate,
                                          std::string name);
    eng::Task<> PlayAudioInternal(const Row* row, glm::vec3 position, SoundType type, int priority,
                                  float volumeRate);

    void ClearAllAudioSources();
    void ReleaseAudioAssets();
    void ResetPools();

    eng::Task<> PlayBgmWithDelay(float delaySeconds);
    eng::Task<> PlayBgmInternalAsync();
    eng::AudioSource& EnsureBgmAudioSource();
    void ClearBgm();
    eng::Task<> PreloadBgmInner(std::string bgmKey);
    eng::Task<> PreloadRoomInner();

    std::unique_ptr<eng::ListenerGroup> mEventGroup;
    eng::Ref<eng::GameObject> mAudioRoot;
    std::map<SoundType, std::map<std::string, std::deque<SourceRef>>> _typeFreeQueues;
    std::map<SoundType, std::map<std::string, int>> _typeTotalInstances;
    std::map<std::string, std::shared_ptr<eng::AssetHandle>> _loadedPrefabs;
    std::map<std::string, std::shared_ptr<eng::AssetHandle>> _assetHandles;
    std::map<std::string, std::shared_ptr<const eng::AudioClip>> _oneShotClipCache;
    // Loads in flight: a second request for the same template awaits the same handle.
    std::map<std::string, std::shared_ptr<eng::AssetHandle>> _loadingHandles;
    std::vector<SourceRef> _runningAudioSources;
    mutable std::recursive_mutex _runningSourcesLock;
    std::vector<SourceRef> _combatOneShotSourcePool;
    int _currentOneShotIndex = 0;
    SourceRef _bgmAudioSource;
    const Row* _bgmAudioConfig = nullptr;
    eng::CancellationSource mCts;
    // Cancelled only by the manager's destruction (the pooled duration waits).
    eng::CancellationSource lifetime_;
    // Play generation per pooled source: a playback gives its source back only while the
    // source still carries the generation it started.
    std::map<std::uint64_t, std::uint64_t> playGeneration_;
    bool initialized_ = false;
    int loadsStarted_ = 0;

    // Group names a scene sets, resolved against the mixer on wake.
    eng::AssetObject mixerAsset_;
    std::string bgmGroupName_, combatGroupName_, uiGroupName_, systemGroupName_;

    std::vector<PlayedSound> played_;
    std::vector<BgmRequest> bgmRequests_;
};

// Registers the audio components and GameAudioMgr with the fields a scene sets.
void RegisterGameAudioTypes(eng::TypeRegistry& types);

template <typename T>
void GameAudioMgr::BindSfxToAllButtons() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return;
    std::vector<T*> found;
    for (eng::Scene* scene : engine->World().LoadedScenes())
        for (eng::GameObject* root : scene->Roots())
            for (T* component : root->GetComponentsInChildren<T>(true))
                found.push_back(component);
    for (T* component : found) {
        if (component->GetObject().template GetComponent<ClickSfxBoundMarker>() != nullptr)
            continue;
        component->GetObject().template AddComponent<ClickSfxBoundMarker>();
        BindClick(*component);
    }
}

}  // namespace Marrowfen::Quillory
