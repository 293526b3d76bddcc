#include "Hotfix/GameAudioMgr.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/log/log.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/controls.h"

namespace Marrowfen::Quillory {

namespace {
constexpr float kDefaultVolume = 0.8f;
constexpr const char* kVolumeWarning = "设置音量失败：参数为空或混音器未赋值";
}  // namespace

void GameAudioMgr::OnWake() {
    if (Instance != nullptr && Instance != this) {
        eng::Destroy(GetObject());
        return;
    }
    Instance = this;
}

void GameAudioMgr::OnFirstFrame() {
    if (Instance != this)
        return;
    InitVolume();
    InitEventListeners();
}

void GameAudioMgr::OnDestroyed() {
    if (mEventGroup)
        mEventGroup->RemoveAllListener();
    mEventGroup.reset();
    if (Instance == this)
        Instance = nullptr;
}

void GameAudioMgr::PlayAudio(const std::string& key, glm::vec3, SoundType type, int, float) {
    played_.push_back({key, type});
}

void GameAudioMgr::PlayUIAudio(const std::string& key, int priority, float volumeRate) {
    PlayAudio(key, glm::vec3(0.f), SoundType::UI, priority, volumeRate);
}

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

void GameAudioMgr::BindClick(eng::Component& component) {
    if (auto* button = dynamic_cast<eng::ui::Button*>(&component))
        button->OnClick().Add(eng::Delegate<void()>(ENG_FUNC(GameAudioMgr::OnButtonClick)));
}

void GameAudioMgr::OnButtonClick() {
    if (Instance != nullptr)
        Instance->PlayUIAudio(CommonClickAudio, 0, 1.f);
}

std::string GameAudioMgr::GetPrefabName(const std::string& prefabName, int prefabNum) {
    eng::Engine* engine = eng::Engine::Current();
    if (prefabNum <= 1 || engine == nullptr)
        return prefabName;
    return fmt::format("{}_{:02}", prefabName, engine->Rng().Range(1, prefabNum + 1));
}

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

// Least bodies until music lands: nothing to preload; a music start is recorded.
eng::Task<> GameAudioMgr::PreloadBgmAsync(std::string /*bgmKey*/) {
    co_return;
}

eng::Task<> GameAudioMgr::PreloadCombatAudiosForRoomAsync() {
    co_return;
}

void GameAudioMgr::PlayBGM(const std::string& key, float delaySeconds) {
    bgmRequests_.push_back({key, delaySeconds});
}

}  // namespace Marrowfen::Quillory
