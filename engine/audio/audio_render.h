#pragma once
// Software mixing of what the sources sound, for device backends. The main thread hands over a
// snapshot of the voices once per frame; the device thread renders from its own copy and keeps
// each voice's play position between snapshots, so playback stays smooth while the main thread
// only moves in frame steps.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

struct AudioClip;

// One sounding voice: a source's clip or one of its one-shots, with its gains already mixed
// from volume, distance, balance and the group chain.
struct MixVoice {
    std::uint64_t id = 0;  // stable while the voice sounds; a new play is a new voice
    std::shared_ptr<const AudioClip> clip;
    double time = 0.0;  // seconds into the clip, as the main thread sees it
    float pitch = 1.f;
    float left = 1.f;
    float right = 1.f;
    bool loop = false;
};

// Renders interleaved stereo float frames at a fixed output rate (linear interpolation for the
// clip's rate and the pitch, clamped to -1..1). Not thread-safe: one thread uses it.
class VoiceRenderer {
public:
    explicit VoiceRenderer(int outputRate) : outputRate_(outputRate) {}

    // Takes the voices of the latest snapshot. A voice already sounding keeps its own position
    // unless the snapshot's time is far from it (a restart or a seek).
    void SetVoices(std::vector<MixVoice> voices);
    void Render(float* out, int frames);
    std::size_t VoiceCount() const { return voices_.size(); }
    // Where a voice is, in seconds of its clip; negative for an unknown voice.
    double Position(std::uint64_t id) const;

private:
    int outputRate_;
    std::vector<MixVoice> voices_;
    std::unordered_map<std::uint64_t, double> positions_;  // in clip frames
};

}  // namespace eng
