// What the benchmarks share: a temporary folder, a stepped headless engine on it, and the
// timing of a plain baseline beside a benchmark's own figure.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/engine.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// A fresh folder of its own, so two runs at once never share one.
inline std::filesystem::path TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ferrowick-bench-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    return made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
}

// A headless, stepped engine with an in-memory store, removed with its folder.
struct BenchEngine {
    std::filesystem::path folder = TempFolder();
    std::unique_ptr<eng::Engine> engine;
    explicit BenchEngine(double fixedFrameDelta = 1.0 / 70.0) {
        eng::EngineOptions options;
        options.device.dataDir = folder.string();
        options.memoryPreferences = true;
        options.fixedFrameDelta = fixedFrameDelta;
        options.console = false;
        engine = std::make_unique<eng::Engine>(options);
    }
    ~BenchEngine() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;
};

inline double PerIterationNs(Clock::time_point t0, benchmark::State& state) {
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
           double(state.iterations());
}

// Times as many runs of the raw work as the benchmark made and reports it beside the
// benchmark's own time per iteration.
inline void ReportRaw(benchmark::State& state, double oursNs, const std::function<void()>& raw) {
    const auto iterations = state.iterations();
    const auto t0 = Clock::now();
    for (benchmark::IterationCount i = 0; i < iterations; ++i)
        raw();
    const double rawNs = PerIterationNs(t0, state);
    state.counters["raw_ns"] = rawNs;
    state.counters["ratio"] = oursNs / rawNs;
}

}  // namespace bench
