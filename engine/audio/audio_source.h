#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/core/component.h"

namespace eng {

// A sound's data as sources see it: a name and a length.
struct AudioClip {
    std::string name;
    double lengthSeconds = 0.0;
};

// Plays one clip. A non-looping source stops by itself once its clip's length has played;
// paused time does not count. Playback time advances in the frame hook by the scaled delta.
class AudioSource : public Component {
public:
    AudioSource();

    std::shared_ptr<const AudioClip> Clip() const { return clip_; }
    // Replacing the clip stops the current one.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    // Clip length in seconds, 0 without a clip.
    double ClipLength() const { return clip_ ? clip_->lengthSeconds : 0.0; }

    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    // Start playing whenever the source becomes enabled.
    bool PlayOnEnable() const { return playOnEnable_; }
    void SetPlayOnEnable(bool play) { playOnEnable_ = play; }

    // From the start of the clip (also when already playing or paused). Ignored while the
    // source is not active and enabled.
    void Play();
    void Stop();
    void Pause();
    // Continues a paused source.
    void UnPause();

    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsPaused() const { return playing_ && paused_; }
    double PlaybackTime() const { return time_; }
    std::uint64_t Id() const { return id_; }

    // Moves playback on by seconds (the frame hook does this with the frame's delta).
    void Advance(double seconds);

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    void Report(AudioEventKind kind);

    std::shared_ptr<const AudioClip> clip_;
    std::uint64_t id_;
    double time_ = 0.0;
    bool loop_ = false;
    bool playOnEnable_ = false;
    bool playing_ = false;
    bool paused_ = false;
};

}  // namespace eng
