/*
 * Parses a WAV file held in memory into an AudioClip with float samples. LoadWavClip walks the
 * chunks, noting the format and where the sample data lies, and validates both before it allocates
 * or converts anything. Failures go through one local helper that fills the error and returns
 * null.
 */
#include "engine/audio/wav.h"

#include <cstring>

namespace eng {

namespace {

// Assembles the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters.
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint16_t U16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;

}  // namespace

std::shared_ptr<AudioClip> LoadWavClip(std::string_view name, std::span<const std::uint8_t> bytes,
                                       std::string& error) {
    auto fail = [&](const char* why) {
        error = std::string(name) + ": " + why;
        return std::shared_ptr<AudioClip>();
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");

    bool haveFmt = false;
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t pos = 12;
    // Needs room for a whole chunk header, a 4-byte tag and a 4-byte size; fewer trailing bytes
    // are ignored.
    while (pos + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + pos;
        std::uint32_t size = U32(chunk + 4);
        std::size_t body = pos + 8;
        std::size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end 16 bytes into the body, so both the declared size and the
            // bytes present must cover them.
            if (size < 16 || available < 16)
                return fail("fmt chunk too short");
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = U32(chunk + 12);
            bits = U16(chunk + 22);
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (size > available)
                return fail("data chunk truncated");
            // Points into the caller's bytes; the samples are copied out before returning. If
            // there are several data chunks, the last one read wins.
            data = chunk + 8;
            dataSize = size;
        }
        // An overlong chunk ends the walk; what was found before it is still used.
        if (size > available)
            break;
        // Chunks are padded to even lengths: a body of 5 bytes moves on by 6.
        pos = body + size + (size & 1u);
    }
    if (!haveFmt)
        return fail("missing fmt chunk");
    if (data == nullptr)
        return fail("missing data chunk");
    if (format == 0xFFFE)
        return fail("extensible format not supported");
    if (!((format == kPcm && bits == 16) || (format == kFloat && bits == 32)))
        return fail("only 16-bit PCM or 32-bit float samples are supported");
    if (channels != 1 && channels != 2)
        return fail("only mono or stereo is supported");
    if (rate < 8000 || rate > 96000)
        return fail("sample rate outside 8 to 96 kHz");
    // The checks above leave 2 to 8 bytes per frame, so the modulo can't divide by zero.
    const std::size_t frameBytes = std::size_t(channels) * (bits / 8);
    if (dataSize % frameBytes != 0)
        return fail("data chunk truncated");

    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    clip->channels = channels;
    clip->sampleRate = static_cast<int>(rate);
    const std::size_t count = dataSize / (bits / 8);
    clip->samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (bits == 16) {
            // The signed cast restores negative values: 0x8000 becomes -32768 and then exactly -1.
            auto v = static_cast<std::int16_t>(U16(data + i * 2));
            clip->samples[i] = static_cast<float>(v) / 32768.f;
        } else {
            std::uint32_t raw = U32(data + i * 4);
            float v;
            std::memcpy(&v, &raw, sizeof v);
            clip->samples[i] = v;
        }
    }
    // Whole frames were checked above, so the division is exact: 88200 stereo samples at 44100 Hz
    // last 1 second. An empty data chunk gives a clip of length 0.
    clip->lengthSeconds = static_cast<double>(count / channels) / rate;
    return clip;
}

}  // namespace eng
