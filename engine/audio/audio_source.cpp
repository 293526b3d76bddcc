#include "engine/audio/audio_source.h"

#include <atomic>
#include <cmath>

#include "engine/audio/audio_backend.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"

namespace eng {
namespace {
std::atomic<std::uint64_t> g_nextSourceId{1};
}  // namespace

AudioSource::AudioSource() : id_(g_nextSourceId.fetch_add(1)) {}

void AudioSource::Report(AudioEventKind kind) {
    ActiveAudioBackend().OnAudioEvent(
        {static_cast<AudioEventKind>(kind), clip_ ? clip_->name : std::string(), id_});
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
    playing_ = true;
    paused_ = false;
    time_ = 0.0;
    Report(AudioEventKind::Play);
}

void AudioSource::Stop() {
    if (!playing_) {
        return;
    }
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
    Report(AudioEventKind::Stop);
}

void AudioSource::Pause() {
    if (playing_ && !paused_) {
        paused_ = true;
        Report(AudioEventKind::Pause);
    }
}

void AudioSource::UnPause() {
    if (playing_ && paused_) {
        paused_ = false;
        Report(AudioEventKind::Resume);
    }
}

void AudioSource::Advance(double seconds) {
    if (!IsPlaying() || seconds <= 0.0) {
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
        Advance(engine->Clock().DeltaTime());
    }
}

}  // namespace eng
