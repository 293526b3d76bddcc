#pragma once

#include <memory>
#include <string>

#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/message_bus.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

namespace UIEventDefine {
class SetAudioMixerVolume;
}

// Put on a button's object once the common click sound is bound to it.
class ClickSfxBoundMarker : public eng::Component {};

// The game's audio component of the boot scene with its own Instance. It owns the user volumes
// (stored preferences applied to the mixer in decibels) and the common click sound. Sounds asked
// for are recorded; pooled playback is not built yet.
class GameAudioMgr : public eng::Component {
public:
    enum class SoundType : int { BGM = 0, Combat = 1, UI = 2, System = 3 };

    struct PlayedSound {
        std::string key;
        SoundType type;
    };

    static inline const std::string CommonClickAudio = "commonclick001";

    // The live manager; null before one woke and after it was destroyed.
    static inline GameAudioMgr* Instance = nullptr;

    // The mixer whose exposed volumes the user settings drive; may be unset.
    std::shared_ptr<eng::AudioMixer> Mixer;

    void OnWake() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

    void PlayAudio(const std::string& key, glm::vec3 position, SoundType type, int priority = 0,
                   float volumeRate = 1.f);
    void PlayUIAudio(const std::string& key, int priority = 0, float volumeRate = 1.f);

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

    // Music and preloading used by the scene switch.
    eng::Task<> PreloadBgmAsync(std::string bgmKey);
    eng::Task<> PreloadCombatAudiosForRoomAsync();
    void PlayBGM(const std::string& key, float delaySeconds = 0.f);
    // Every PlayBGM asked for, in order (read by tests and the headless run).
    struct BgmRequest {
        std::string key;
        float delaySeconds = 0.f;
    };
    const std::vector<BgmRequest>& BgmRequests() const { return bgmRequests_; }

    const std::vector<PlayedSound>& Played() const { return played_; }

private:
    static void BindClick(eng::Component& component);

    std::unique_ptr<eng::ListenerGroup> mEventGroup;
    std::vector<PlayedSound> played_;
    std::vector<BgmRequest> bgmRequests_;
};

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
