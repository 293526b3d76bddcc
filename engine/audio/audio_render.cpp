/*
 * Mixes a snapshot of voices into stereo float frames, resampling each clip by linear
 * interpolation. SetVoices swaps the voice list and decides where each voice goes on reading;
 * Render advances those positions, which are kept by voice id in clip frames, not seconds. Nothing
 * here locks, so calls must not overlap.
 */
#include "engine/audio/audio_render.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"

namespace eng {

namespace {
// A snapshot further than this from the renderer's own position is a jump, not drift.
constexpr double kResyncSeconds = 0.25;
}  // namespace

void VoiceRenderer::SetVoices(std::vector<MixVoice> voices) {
    std::unordered_map<std::uint64_t, double> kept;
    for (auto& v : voices) {
        // Voices without a usable clip get no position and are erased below, so Render can rely on
        // a clip with at least one channel.
        if (!v.clip || v.clip->sampleRate <= 0 || v.clip->channels <= 0)
            continue;
        const double rate = v.clip->sampleRate;
        double pos = v.time * rate;
        if (auto it = positions_.find(v.id); it != positions_.end()) {
            double drift = std::abs(it->second - pos);
            const double length = double(v.clip->samples.size() / std::size_t(v.clip->channels));
            // In a loop of 48000 frames, positions 47900 and 100 differ by 47800 but are really
            // 200 apart.
            if (v.loop && length > 0) {  // either side of the loop point is close
                drift = std::fmod(drift, length);
                drift = std::min(drift, length - drift);
            }
            // Small drift keeps the renderer's own position, so playback doesn't skip at each
            // snapshot. At 48000 Hz, a gap of 12000 frames or more is followed as a seek.
            if (drift < kResyncSeconds * rate)
                pos = it->second;
        }
        kept[v.id] = pos;
    }
    std::erase_if(voices, [&](const MixVoice& v) { return !kept.contains(v.id); });
    voices_ = std::move(voices);
    positions_ = std::move(kept);
}

// Answers in seconds of the clip, or -1 for an id that is not playing.
double VoiceRenderer::Position(std::uint64_t id) const {
    auto it = positions_.find(id);
    if (it == positions_.end())
        return -1.0;
    for (const auto& v : voices_)
        if (v.id == id)
            return it->second / v.clip->sampleRate;
    return -1.0;
}

void VoiceRenderer::Render(float* out, int frames) {
    std::fill(out, out + std::size_t(frames) * 2, 0.f);
    for (auto& v : voices_) {
        auto it = positions_.find(v.id);
        if (it == positions_.end())
            continue;
        const AudioClip& clip = *v.clip;
        const int channels = clip.channels;
        const std::size_t length = clip.samples.size() / std::size_t(channels);
        if (length == 0)
            continue;
        // Clip frames per output frame: a 24000 Hz clip at pitch 1 on a 48000 Hz output moves by
        // 0.5.
        const double step = double(v.pitch) * clip.sampleRate / outputRate_;
        double pos = it->second;
        const float* data = clip.samples.data();
        for (int f = 0; f < frames; ++f) {
            // A voice that doesn't loop stops adding sound once past its end, and the rest of the
            // buffer keeps what other voices put there.
            if (pos >= double(length)) {
                if (!v.loop)
                    break;
                pos = std::fmod(pos, double(length));
            }
            const auto i0 = static_cast<std::size_t>(pos);
            std::size_t i1 = i0 + 1;
            // The last frame blends into the first in a loop; otherwise it is its own neighbour,
            // so nothing is read past the end.
            if (i1 >= length)
                i1 = v.loop ? 0 : i0;
            const float frac = static_cast<float>(pos - double(i0));
            float l, r;
            if (channels == 1) {
                l = r = data[i0] + (data[i1] - data[i0]) * frac;
            } else {
                // Samples are interleaved. With more than two channels, just the first two are
                // heard.
                const float* a = data + i0 * channels;
                const float* b = data + i1 * channels;
                l = a[0] + (b[0] - a[0]) * frac;
                r = a[1] + (b[1] - a[1]) * frac;
            }
            out[2 * f] += l * v.left;
            out[2 * f + 1] += r * v.right;
            pos += step;
        }
        it->second = pos;
    }
    // Clamped after all voices are summed, so opposite signs can cancel first: 0.8 + 0.7 - 0.6
    // gives 0.9, not 0.4.
    for (int i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.f, 1.f);
}

}  // namespace eng
