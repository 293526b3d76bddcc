#include "engine/audio/audio_source.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/audio_mixer.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

#include "engine/audio/audio_backend.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"

namespace eng {
namespace {
std::atomic<std::uint64_t> g_nextSourceId{1};
// Enabled listeners, most recent last (main thread only).
std::vector<AudioListener*> g_listeners;
}  // namespace

float LinearRollOff(float distance, float minDistance, float maxDistance) {
    if (distance <= minDistance)
        return 1.f;
    if (distance >= maxDistance)
        return 0.f;
    return (maxDistance - distance) / (maxDistance - minDistance);
}

float SpatialGain(float blend, float distance, float minDistance, float maxDistance) {
    return (1.f - blend) + blend * LinearRollOff(distance, minDistance, maxDistance);
}

void AudioListener::OnEnabled() {
    std::erase(g_listeners, this);
    g_listeners.push_back(this);
}

void AudioListener::OnDisabled() {
    std::erase(g_listeners, this);
}

void AudioListener::OnDestroyed() {
    std::erase(g_listeners, this);
}

AudioListener* AudioListener::Current() {
    return g_listeners.empty() ? nullptr : g_listeners.back();
}

void AudioSource::SetPitch(float p) {
    pitch_ = std::clamp(p, 0.01f, 3.f);
}

float AudioSource::DistanceToListener() const {
    glm::vec3 here = GetObject().GetTransform().Position();
    glm::vec3 ear(0.f);
    if (AudioListener* l = AudioListener::Current())
        ear = l->GetObject().GetTransform().Position();
    return glm::length(here - ear);
}

float AudioSource::EffectiveGain() const {
    if (mute_)
        return 0.f;
    float gain =
        volume_ * SpatialGain(spatialBlend_, DistanceToListener(), minDistance_, maxDistance_);
    if (group_ != nullptr)
        gain *= group_->ChainGain();
    return gain;
}

glm::vec2 AudioSource::Balance() const {
    glm::vec3 here = GetObject().GetTransform().Position();
    glm::vec3 ear(0.f);
    glm::vec3 right(1.f, 0.f, 0.f);
    if (AudioListener* l = AudioListener::Current()) {
        ear = l->GetObject().GetTransform().Position();
        right = l->GetObject().GetTransform().Right();
    }
    glm::vec3 to = here - ear;
    float len = glm::length(to);
    float p = len > 0.f ? spatialBlend_ * glm::dot(to / len, right) : 0.f;
    return {std::min(1.f, 1.f - p), std::min(1.f, 1.f + p)};
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip || !IsActiveAndEnabled())
        return;
    Report(AudioEventKind::OneShot, clip->name, volumeScale);
    oneShots_.push_back({std::move(clip), volumeScale, 0.0});
}

AudioSource::AudioSource() : id_(g_nextSourceId.fetch_add(1)) {}

void AudioSource::Report(AudioEventKind kind) {
    Report(kind, clip_ ? clip_->name : "", 1.f);
}

void AudioSource::Report(AudioEventKind kind, const std::string& clip, float scale) {
    AudioEvent e{kind, clip, id_};
    e.sourceName = GetObject().Name();
    e.group = group_ != nullptr ? group_->Name() : std::string();
    e.volume = volume_ * scale;
    e.pitch = pitch_;
    e.loop = loop_ && kind != AudioEventKind::OneShot;
    e.spatialBlend = spatialBlend_;
    e.position = GetObject().GetTransform().Position();
    e.gain = EffectiveGain() * scale;
    ActiveAudioBackend().OnAudioEvent(e);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (playing_) {
        Stop();
    }
    clip_ = std::move(clip);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        return;
    }
    // A playing source starts over; a stopped one from its set time.
    if (playing_)
        time_ = 0.0;
    playing_ = true;
    paused_ = false;
    Report(AudioEventKind::Play);
}

void AudioSource::Stop() {
    oneShots_.clear();
    if (!playing_) {
        paused_ = false;
        time_ = 0.0;
        return;
    }
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
    Report(AudioEventKind::Stop);
}

void AudioSource::Pause() {
    if (paused_ || (!playing_ && oneShots_.empty()))
        return;
    paused_ = true;
    Report(AudioEventKind::Pause);
}

void AudioSource::UnPause() {
    if (!paused_)
        return;
    paused_ = false;
    Report(AudioEventKind::Resume);
}

void AudioSource::Advance(double seconds) {
    if (paused_ || seconds <= 0.0) {
        return;
    }
    seconds *= pitch_;
    for (auto& shot : oneShots_)
        shot.time += seconds;
    std::erase_if(oneShots_, [](const OneShot& s) { return s.time >= s.clip->lengthSeconds; });
    if (!playing_) {
        return;
    }
    time_ += seconds;
    const double length = ClipLength();
    if (time_ < length) {
        return;
    }
    if (loop_ && length > 0.0) {
        time_ = std::fmod(time_, length);
    } else {
        Stop();
    }
}

void AudioSource::OnEnabled() {
    if (playOnEnable_) {
        Play();
    }
}

void AudioSource::OnDisabled() {
    Stop();
}

void AudioSource::OnFrame() {
    if (Engine* engine = Engine::Current()) {
        Advance(engine->Clock().UnscaledDeltaTime());
    }
}

}  // namespace eng
