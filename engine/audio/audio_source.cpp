/*
 * Keeps the play state of sound sources and turns it into two outputs: events for the engine's
 * audio and voices for a device renderer. Enabled sources and listeners sit in two file-wide lists
 * of raw pointers, kept by the enable, disable and destroy hooks. OnFrame feeds the unscaled frame
 * delta to Advance, which moves the clip and its one-shots and ends what has run out. Play, Stop,
 * Pause, UnPause and PlayOneShot announce changes through Report, while CollectVoices reads the
 * resulting times and gains. The last listener in its list sets distance and balance.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/assets/field_io.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_render.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace eng {
namespace {
std::atomic<std::uint64_t> g_nextSourceId{1};
// One counter for the one-shots of all sources; CollectVoices builds voice ids from it.
std::uint64_t g_nextOneShot = 1;
// Enabled sources, in enable order (main thread only).
std::vector<AudioSource*> g_sources;
// Enabled listeners, most recent last (main thread only).
std::vector<AudioListener*> g_listeners;
}  // namespace

float LinearRollOff(float distance, float minDistance, float maxDistance) {
    if (distance <= minDistance)
        return 1.f;
    // With the test above, this also covers equal distances: one of the two returns first, so the
    // division below can't be by zero.
    if (distance >= maxDistance)
        return 0.f;
    return (maxDistance - distance) / (maxDistance - minDistance);
}

float SpatialGain(float blend, float distance, float minDistance, float maxDistance) {
    // With blend 0.5 and a roll-off of 0.5 this gives 0.5 + 0.25 = 0.75; with blend 0 distance has
    // no effect.
    return (1.f - blend) + blend * LinearRollOff(distance, minDistance, maxDistance);
}

void AudioListener::OnEnabled() {
    // Erasing first avoids a duplicate entry and moves a re-enabled listener to the end, where
    // Current looks.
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
    // p runs from -1 (fully left) to 1 (fully right), scaled by the blend. A source exactly at the
    // listener has no direction, so it is centred instead of dividing by zero.
    float p = len > 0.f ? spatialBlend_ * glm::dot(to / len, right) : 0.f;
    // The far side is turned down and the near side stays at 1: p = 0.5 gives 0.5 left and 1
    // right.
    return {std::min(1.f, 1.f - p), std::min(1.f, 1.f + p)};
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip || !IsActiveAndEnabled())
        return;
    // Must come before the push, which moves the clip away.
    Report(AudioEventKind::OneShot, clip->name, volumeScale);
    oneShots_.push_back({std::move(clip), volumeScale, 0.0, g_nextOneShot++});
}

AudioSource::AudioSource() : id_(g_nextSourceId.fetch_add(1)) {}

void AudioSource::Report(AudioEventKind kind) {
    auto clip = Clip();
    Report(kind, clip ? clip->name : "", 1.f);
}

double AudioSource::ClipLength() const {
    auto clip = Clip();
    return clip ? clip->lengthSeconds : 0.0;
}

void AudioSource::Report(AudioEventKind kind, const std::string& clip, float scale) {
    AudioEvent e{kind, clip, id_};
    e.sourceName = GetObject().Name();
    e.group = group_ != nullptr ? group_->Name() : std::string();
    e.volume = volume_ * scale;
    e.pitch = pitch_;
    // A one-shot is reported as not looping, even on a looping source.
    e.loop = loop_ && kind != AudioEventKind::OneShot;
    e.spatialBlend = spatialBlend_;
    e.position = GetObject().GetTransform().Position();
    // The gain includes distance, mute and the group chain; the volume above holds just the
    // source's own setting times the scale.
    e.gain = EffectiveGain() * scale;
    if (Engine* engine = Engine::Current())
        engine->Audio().OnAudioEvent(e);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (playing_) {
        // Stops before the handle changes, so the Stop event still carries the old clip's name. A
        // source that isn't playing keeps its set time and its one-shots.
        Stop();
    }
    clip_ = AssetObject();
    if (clip) {
        clip_.value = clip;
        clip_.type = &typeid(AudioClip);
        clip_.kind = "audio";
    }
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        return;
    }
    // A playing source starts over; a stopped one from its set time.
    if (playing_)
        time_ = 0.0;
    // A source without a clip also gets here; its length is 0, so the next Advance that moves time
    // stops it.
    playing_ = true;
    paused_ = false;
    // Changes the voice id, so the device treats a restart as a new voice instead of keeping the
    // old position.
    ++playSerial_;
    Report(AudioEventKind::Play);
}

void AudioSource::Stop() {
    oneShots_.clear();
    // Nothing was playing, so no Stop event goes out, but a pause or a start time set earlier is
    // still cleared.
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
    // One-shots alone can be paused too, although IsPaused reports false then because it also
    // needs playing_.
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
    // From here on seconds are clip seconds: 0.02 at pitch 2 moves 0.04. One-shots follow the
    // source's current pitch.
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
    // The remainder keeps the overshoot, so a 2 s loop at 2.1 goes on from 0.1. A zero length goes
    // to Stop, since fmod by zero gives NaN.
    if (loop_ && length > 0.0) {
        time_ = std::fmod(time_, length);
    } else {
        Stop();
    }
}

void AudioSource::OnEnabled() {
    std::erase(g_sources, this);
    g_sources.push_back(this);
    if (playOnEnable_) {
        Play();
    }
}

void AudioSource::OnDisabled() {
    // Clears the one-shots and the time as well, so enabling the source again doesn't resume old
    // playback.
    Stop();
    std::erase(g_sources, this);
}

void AudioSource::OnDestroyed() {
    std::erase(g_sources, this);
}

void AudioSource::CollectVoices(std::vector<MixVoice>& out) {
    for (const AudioSource* s : g_sources) {
        // A muted source yields no voices, but Advance still moves its time, so it comes back
        // further along when unmuted.
        if (s->paused_ || s->mute_ || (!s->playing_ && s->oneShots_.empty()))
            continue;
        const float gain = s->EffectiveGain();
        const glm::vec2 balance = s->Balance();
        if (s->playing_) {
            // The source id sits above the low 16 bits and the play serial in the low 15: source 3
            // on its second play gives 3 * 65536 + 2 = 196610. The serial part wraps after 32768
            // plays.
            if (auto clip = s->Clip())
                out.push_back({(s->id_ << 16) | (s->playSerial_ & 0x7FFF), std::move(clip),
                               s->time_, s->pitch_, gain * balance.x, gain * balance.y, s->loop_});
        }
        // The top bit keeps one-shot ids apart from clip ids of the same source.
        for (const auto& shot : s->oneShots_)
            out.push_back({(s->id_ << 16) | (shot.serial & 0xFFFF) | 0x8000'0000'0000'0000ull,
                           shot.clip, shot.time, s->pitch_, gain * shot.scale * balance.x,
                           gain * shot.scale * balance.y, false});
    }
}

void RegisterAudioTypes(TypeRegistry& types) {
    // Makes repeated calls harmless.
    if (types.Of<AudioSource>())
        return;
    using K = FieldKind;
    const TypeInfo& asset = RegisterAssetObjectType(types);
    types.Register<AudioSource>("eng.AudioSource")
        .Field("clip", &AudioSource::clip_, K::Custom, &asset)
        .Field("volume", &AudioSource::volume_, K::Float)
        .Field("pitch", &AudioSource::pitch_, K::Float)
        .Field("loop", &AudioSource::loop_, K::Bool)
        .Field("playOnEnable", &AudioSource::playOnEnable_, K::Bool)
        .Field("mute", &AudioSource::mute_, K::Bool)
        .Field("spatialBlend", &AudioSource::spatialBlend_, K::Float)
        .Field("minDistance", &AudioSource::minDistance_, K::Float)
        .Field("maxDistance", &AudioSource::maxDistance_, K::Float)
        .Field("dopplerLevel", &AudioSource::dopplerLevel, K::Float)
        .Field("spatialize", &AudioSource::spatialize, K::Bool)
        .Field("bypassReverbZones", &AudioSource::bypassReverbZones, K::Bool)
        .Field("bypassEffects", &AudioSource::bypassEffects, K::Bool);
    types.Register<AudioListener>("eng.AudioListener");
}

void AudioSource::OnFrame() {
    if (Engine* engine = Engine::Current()) {
        Advance(engine->Clock().UnscaledDeltaTime());
    }
}

}  // namespace eng
