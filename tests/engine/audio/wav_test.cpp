/*
 * Feeds the WAV loader byte buffers built in memory, so no sample files are needed. MakeWav turns
 * a WavSpec into a file image through the small Put helpers, with the spec's fields leaving out
 * chunks or cutting the end. One test checks length, format and sample values of good files; the
 * other checks that bad ones return null with an error naming the asset and the cause.
 */
#include "engine/audio/wav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The defaults describe a valid 16-bit mono PCM file, so a case names just the fields it changes.
// Format 1 is PCM and 3 is float.
struct WavSpec {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    std::uint32_t frames = 100;
    bool withFmt = true;
    bool withData = true;
    int cutBytes = 0;  // removed from the end of the file
    const char* riff = "RIFF";
};

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

// Least significant byte first, as WAV requires: 44100 becomes 44 AC 00 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back((v >> (8 * i)) & 0xFF);
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

std::vector<std::uint8_t> MakeWav(const WavSpec& s) {
    std::vector<std::uint8_t> out;
    PutTag(out, s.riff);
    // The RIFF size stays 0, so the good cases also show that the loader does not depend on it.
    Put32(out, 0);
    PutTag(out, "WAVE");
    // An unrelated chunk first: readers must skip what they do not know.
    PutTag(out, "LIST");
    // An odd length of 3 is followed by a pad byte that the length leaves out; a reader that
    // ignores it would look for the next tag one byte early.
    Put32(out, 3);
    out.insert(out.end(), {1, 2, 3, 0});
    if (s.withFmt) {
        PutTag(out, "fmt ");
        Put32(out, 16);
        Put16(out, s.format);
        Put16(out, s.channels);
        Put32(out, s.rate);
        // Bytes per second, then bytes per frame: 16-bit stereo at 22050 Hz gives 88200 and 4.
        Put32(out, s.rate * s.channels * (s.bits / 8));
        Put16(out, std::uint16_t(s.channels * (s.bits / 8)));
        Put16(out, s.bits);
    }
    if (s.withData) {
        const std::uint32_t bytes = s.frames * s.channels * (s.bits / 8);
        PutTag(out, "data");
        Put32(out, bytes);
        for (std::uint32_t i = 0; i < s.frames * s.channels; ++i) {
            if (s.format == 3) {
                float v = (i % 2) ? 0.5f : -0.25f;
                std::uint32_t raw;
                std::memcpy(&raw, &v, 4);
                Put32(out, raw);
            } else {
                // Just the top byte is set: in 16 bits 0xC000 is -16384, or -0.5 after dividing by
                // 32768, and 0x4000 is 0.5.
                for (int b = 0; b < s.bits / 8; ++b)
                    out.push_back(b == s.bits / 8 - 1 ? ((i % 2) ? 0x40 : 0xC0) : 0);
            }
        }
    }
    // The data chunk's stated size is not reduced, so a cut leaves it promising more bytes than
    // are there.
    out.resize(out.size() - s.cutBytes);
    return out;
}

TEST(AudioWav, SupportedFilesLoadWithTheRightLength) {
    struct Case {
        const char* label;
        WavSpec spec;
        double seconds;
    };
    const Case cases[] = {
        {"16-bit mono 44.1k", {.frames = 44100}, 1.0},
        {"16-bit stereo 22.05k", {.channels = 2, .rate = 22050, .frames = 11025}, 0.5},
        {"float mono 48k", {.format = 3, .rate = 48000, .bits = 32, .frames = 12000}, 0.25},
        {"float stereo 8k",
         {.format = 3, .channels = 2, .rate = 8000, .bits = 32, .frames = 8000},
         1.0},
        {"16-bit mono 96k", {.rate = 96000, .frames = 9600}, 0.1},
    };
    for (const Case& c : cases) {
        std::string error;
        auto clip = eng::LoadWavClip("tone", MakeWav(c.spec), error);
        ASSERT_NE(clip, nullptr) << c.label << ": " << error;
        EXPECT_EQ(clip->name, "tone");
        EXPECT_NEAR(clip->lengthSeconds, c.seconds, 1e-9) << c.label;
        EXPECT_EQ(clip->channels, c.spec.channels) << c.label;
        EXPECT_EQ(clip->sampleRate, int(c.spec.rate)) << c.label;
        ASSERT_EQ(clip->samples.size(), std::size_t(c.spec.frames) * c.spec.channels);
        EXPECT_FLOAT_EQ(clip->samples[0], c.spec.format == 3 ? -0.25f : -0.5f) << c.label;
        EXPECT_FLOAT_EQ(clip->samples[1], 0.5f) << c.label;
    }
}

TEST(AudioWav, BrokenOrUnsupportedFilesFailNamingTheAsset) {
    struct Case {
        const char* label;
        WavSpec spec;
        const char* fragment;
    };
    // In the last case a 16-bit stereo frame takes 4 bytes, so cutting 2 leaves 398 of 400 and
    // splits the final frame.
    const Case cases[] = {
        {"not RIFF", {.riff = "RIFX"}, "RIFF/WAVE"},
        {"no fmt", {.withFmt = false}, "fmt"},
        {"no data", {.withData = false}, "data"},
        {"24-bit", {.bits = 24, .frames = 10}, "16-bit"},
        {"8-bit", {.bits = 8, .frames = 10}, "16-bit"},
        {"float 16-bit", {.format = 3}, "16-bit"},
        {"3 channels", {.channels = 3}, "mono or stereo"},
        {"zero rate", {.rate = 0}, "sample rate"},
        {"192 kHz", {.rate = 192000}, "sample rate"},
        {"truncated data", {.cutBytes = 7}, "truncated"},
        {"half a frame", {.channels = 2, .cutBytes = 2}, "truncated"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(eng::LoadWavClip("sfx/broken", MakeWav(c.spec), error), nullptr) << c.label;
        EXPECT_NE(error.find("sfx/broken"), std::string::npos) << c.label << ": " << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.label << ": " << error;
    }
    std::string error;
    EXPECT_EQ(eng::LoadWavClip("empty", {}, error), nullptr);
    EXPECT_NE(error.find("empty"), std::string::npos);
}

}  // namespace
