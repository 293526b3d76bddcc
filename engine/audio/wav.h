#pragma once
// WAV clips: RIFF/WAVE with 16-bit PCM or 32-bit float samples, mono or stereo, 8 to 96 kHz.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/audio/audio_source.h"

namespace eng {

// The clip named `name` from WAV bytes; null with `error` naming the asset and the fault.
std::shared_ptr<AudioClip> LoadWavClip(std::string_view name, std::span<const std::uint8_t> bytes,
                                       std::string& error);

}  // namespace eng
