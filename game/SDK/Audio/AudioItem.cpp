/*
 * Wraps one game object and its audio source for the time a sound is in use. Both are held as
 * references that are looked up again on each call, so the methods do nothing once the source is
 * gone or Release has run.
 */
#include "SDK/Audio/AudioItem.h"

#include "SDK/TimerMgr.h"

namespace GameBase {

AudioItem::AudioItem(eng::GameObject& go, std::string name)
    : AudioName(std::move(name)), AudioGo(go), audioSource(go.GetComponent<eng::AudioSource>()) {
    go.SetActive(true);
    if (eng::AudioSource* source = audioSource.Get()) {
        source->SetPlayOnEnable(true);
        source->SetEnabled(true);
    }
}

// Without a source it returns before the timer is set, so onEnd is then not called.
void AudioItem::Play(const glm::vec3* pos, std::function<void()> onEnd) {
    eng::AudioSource* source = audioSource.Get();
    if (source == nullptr) {
        return;
    }
    if (pos != nullptr) {
        if (eng::GameObject* go = AudioGo.Get()) {
            go->GetTransform().SetPosition(*pos);
        }
    }
    source->Play();
    // Stop, Pause and Release leave this timer running, so onEnd must cope with a sound that has
    // already ended. The lambda holds onEnd but not the item, which may be destroyed earlier.
    TimerMgr::Instance().SetTimeOut(static_cast<float>(source->ClipLength()), [onEnd] {
        if (onEnd) {
            onEnd();
        }
    });
}

void AudioItem::Stop() {
    if (eng::AudioSource* source = audioSource.Get(); source != nullptr && source->IsPlaying()) {
        source->Stop();
    }
}

void AudioItem::Pause() {
    if (eng::AudioSource* source = audioSource.Get()) {
        source->Pause();
    }
}

void AudioItem::Resume() {
    if (eng::AudioSource* source = audioSource.Get(); source != nullptr && !source->IsPlaying()) {
        source->UnPause();
    }
}

// The object is only forgotten, not given back to its pool; a caller that wants to return it must
// do so first.
void AudioItem::Release() {
    if (eng::AudioSource* source = audioSource.Get()) {
        source->Stop();
    }
    AudioGo.Reset();
    audioSource.Reset();
}

bool AudioItem::IsLooping() const {
    eng::AudioSource* source = audioSource.Get();
    return source != nullptr && source->Loop();
}

}  // namespace GameBase
