// The device mixer: 32 voices of 3D sources around a listener, rendered in 10 ms blocks at
// 48 kHz stereo. "realtime_fraction" is the render time over the audio time it makes (below 1
// keeps up, shown in seconds per second); the time column is the time of one block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_render.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace {

constexpr int kVoices = 32;
constexpr int kRate = 48000;
constexpr int kBlock = kRate / 100;  // 10 ms

std::shared_ptr<eng::AudioClip> Clip(int rate, int channels) {
    auto clip = std::make_shared<eng::AudioClip>();
    clip->name = "bench";
    clip->sampleRate = rate;
    clip->channels = channels;
    clip->samples.resize(std::size_t(rate) * channels * 2);
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = 0.4f * std::sin(float(i) * 0.05f);
    clip->lengthSeconds = 2.0;
    return clip;
}

// An engine with a listener and 32 looping 3D sources spread 1 to 20 m away, half of them at
// 44.1 kHz mono, half at 22.05 kHz stereo, at different pitches.
struct Scene {
    eng::Engine engine;
    Scene() : engine(Options()) {
        engine.World().CreateObject("Ear").AddComponent<eng::AudioListener>();
        auto mono = Clip(44100, 1);
        auto stereo = Clip(22050, 2);
        for (int i = 0; i < kVoices; ++i) {
            auto& object = engine.World().CreateObject("Voice");
            const float angle = float(i) * 0.7f;
            const float distance = 1.f + float(i % 20);
            object.GetTransform().SetPosition(
                {distance * std::cos(angle), 0.f, distance * std::sin(angle)});
            auto& source = object.AddComponent<eng::AudioSource>();
            source.SetClip(i % 2 ? stereo : mono);
            source.SetLoop(true);
            source.SetSpatialBlend(1.f);
            source.SetMinDistance(1.f);
            source.SetMaxDistance(25.f);
            source.SetPitch(0.8f + 0.02f * float(i));
            source.Play();
        }
    }
    static eng::EngineOptions Options() {
        eng::EngineOptions o;
        o.memoryPreferences = true;
        o.console = false;
        o.fixedFrameDelta = 1.0 / 70.0;
        return o;
    }
};

void Report(benchmark::State& state) {
    const double audioSeconds = double(state.iterations()) * kBlock / kRate;
    state.counters["realtime_fraction"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["block_us"] =
        benchmark::Counter(double(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RenderBlock32Voices(benchmark::State& state) {
    Scene scene;
    std::vector<eng::MixVoice> voices;
    eng::AudioSource::CollectVoices(voices);
    eng::VoiceRenderer renderer(kRate);
    renderer.SetVoices(voices);
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        renderer.Render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    Report(state);
}
BENCHMARK(BM_RenderBlock32Voices);

// The frame's hand-over too: the snapshot of the sources (gains, balance) and the copy.
void BM_SnapshotAndRenderBlock32Voices(benchmark::State& state) {
    Scene scene;
    eng::VoiceRenderer renderer(kRate);
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        std::vector<eng::MixVoice> voices;
        eng::AudioSource::CollectVoices(voices);
        renderer.SetVoices(std::move(voices));
        renderer.Render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    Report(state);
}
BENCHMARK(BM_SnapshotAndRenderBlock32Voices);

}  // namespace
