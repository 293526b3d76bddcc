#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/asset_handle.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/component.h"

namespace eng {

class AudioMixerGroup;
class TypeRegistry;
struct MixVoice;

// A sound's data as sources see it: a name and a length, and for a loaded clip its samples
// (interleaved, -1..1).
struct AudioClip {
    std::string name;
    double lengthSeconds = 0.0;
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples{};
};

// Linear roll-off: 1 up to minDistance, 0 from maxDistance, a straight line between.
float LinearRollOff(float distance, float minDistance, float maxDistance);
// Distance gain mixed by spatial blend: (1 - s) + s * rollOff.
float SpatialGain(float blend, float distance, float minDistance, float maxDistance);

// Where sources are heard from: the most recently enabled listener; with none, the world origin
// facing +z.
class AudioListener : public Component {
public:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    // The listener heard now, or null.
    static AudioListener* Current();
};

// Plays one clip, with one-shot voices layered over it. A non-looping clip stops by itself once
// its length has played; paused time does not count. Playback advances in the frame hook by the
// unscaled delta times the pitch, so audio ignores the time scale.
class AudioSource : public Component {
public:
    AudioSource();

    std::shared_ptr<const AudioClip> Clip() const { return clip_.As<AudioClip>(); }
    // Replacing the clip stops the current one.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    // Clip length in seconds, 0 without a clip.
    double ClipLength() const;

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

    float Volume() const { return volume_; }
    void SetVolume(float v) { volume_ = v; }
    float Pitch() const { return pitch_; }
    // Clamped to 0.01..3.
    void SetPitch(float p);
    bool Mute() const { return mute_; }
    void SetMute(bool m) { mute_ = m; }
    // 0 is plain 2D, 1 fully 3D.
    float SpatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float s) { spatialBlend_ = s < 0.f ? 0.f : (s > 1.f ? 1.f : s); }
    float MinDistance() const { return minDistance_; }
    void SetMinDistance(float d) { minDistance_ = d; }
    float MaxDistance() const { return maxDistance_; }
    void SetMaxDistance(float d) { maxDistance_ = d; }
    // Kept as settings; nothing applies them yet.
    float dopplerLevel = 1.f;
    bool spatialize = false;
    bool bypassReverbZones = false;
    bool bypassEffects = false;
    // Null routes to the mixer's root.
    AudioMixerGroup* OutputGroup() const { return group_; }
    void SetOutputGroup(AudioMixerGroup* g) { group_ = g; }
    // Where the next Play starts (0 after Stop).
    void SetPlaybackTime(double t) { time_ = t < 0.0 ? 0.0 : t; }

    // A voice at volume * scale over what plays, never looping. Ignored without a clip or while
    // the source is not active and enabled.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.f);
    std::size_t OneShotCount() const { return oneShots_.size(); }

    // Volume x 3D gain from the current listener x the output group chain; 0 when muted.
    float EffectiveGain() const;
    // Left and right factors from the listener's right vector.
    glm::vec2 Balance() const;

    // Moves playback on by seconds (the frame hook does this with the frame's delta).
    void Advance(double seconds);

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    void OnFrame() override;

    // What every enabled source sounds now, for a device backend (main thread).
    static void CollectVoices(std::vector<MixVoice>& out);

private:
    friend void RegisterAudioTypes(TypeRegistry& types);
    void Report(AudioEventKind kind);
    void Report(AudioEventKind kind, const std::string& clip, float scale);

    struct OneShot {
        std::shared_ptr<const AudioClip> clip;
        float scale = 1.f;
        double time = 0.0;
        std::uint64_t serial = 0;
    };
    float DistanceToListener() const;

    AssetObject clip_;  // an AudioClip; an asset field so templates and copies carry it
    std::vector<OneShot> oneShots_;
    AudioMixerGroup* group_ = nullptr;
    float volume_ = 1.f;
    float pitch_ = 1.f;
    float spatialBlend_ = 0.f;
    float minDistance_ = 1.f;
    float maxDistance_ = 500.f;
    bool mute_ = false;
    std::uint64_t id_;
    std::uint64_t playSerial_ = 0;  // a new voice for the device on every Play
    double time_ = 0.0;
    bool loop_ = false;
    bool playOnEnable_ = false;
    bool playing_ = false;
    bool paused_ = false;
};

// Registers AudioSource and AudioListener with their saved fields (once).
void RegisterAudioTypes(TypeRegistry& types);

}  // namespace eng
