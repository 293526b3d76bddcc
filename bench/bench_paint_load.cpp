// A whole match's paint load on the splash floor, in one process: six fighters painting for
// 100 simulated seconds at 70 frames per second, gradient stamps on, the share measurement on
// the compute path every 2 s and dive probes every 0.1 s. Prints the shares as they arrive and
// the run's figures against the memory bandwidth measured in the same run.
//
//   bench_paint_load [--seconds N] [--seed N] [--dump DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/paint_load_scenario.h"

namespace {

using namespace Marrowfen::Quillory;
using Clock = std::chrono::steady_clock;

// Best of five copies of a 256 MiB buffer, in bytes per second (read + write counted).
double MeasureBandwidth() {
    const std::size_t n = std::size_t{256} << 20;
    std::vector<unsigned char> a(n, 1), b(n, 0);
    double best = 1e30;
    for (int k = 0; k < 5; ++k) {
        const auto t0 = Clock::now();
        std::memcpy(b.data(), a.data(), n);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        best = std::min(best, s);
        a[k] = b[n - 1 - k];  // keep the copies observable
    }
    return 2.0 * static_cast<double>(n) / best;
}

int Run(int seconds, unsigned seed, const std::string& dump) {
    PaintLoad::Options opt;
    opt.seconds = seconds;
    opt.seed = seed;
    opt.onShares = [](int second, float camp1, float camp2) {
        fmt::print("t={:>3}s  camp1 {:.4f}  camp2 {:.4f}\n", second, camp1, camp2);
    };
    bool dumped = true;
    std::string dumpError;
    opt.atEnd = [&](const Paintable& floor) {
        if (dump.empty())
            return;
        std::error_code ec;
        std::filesystem::create_directories(dump, ec);
        dumped = floor.DumpPng(dump, dumpError);
    };
    const PaintLoad::Figures f = PaintLoad::Run(opt);
    const eng::PaintDeviceStats& d = f.device;
    const double wall = f.wallSeconds;
    const double bandwidth = MeasureBandwidth();
    // The bound counts what a texel of the spans cost before the kernels learned to skip: read
    // from support and written to mask, copied to support and extended (16 bytes per texel of
    // the rasteriser's spans); each measurement reads 4 source texels per 128 x 128 texel and
    // the reduced image once more. The honest count of what the kernels looked at goes beside.
    const double measureBytes =
        static_cast<double>(f.measurements) * (128.0 * 128 * 4 * 4 + 128.0 * 128 * 4);
    const double bytes = 16.0 * static_cast<double>(d.texelsSpanned) + measureBytes;
    const double bound = bytes / bandwidth;
    fmt::print("stamps {}  sub-step draws {}  texels of spans {}  texels looked at {}\n", f.stamps,
               d.draws, d.texelsSpanned, d.texelsVisited);
    fmt::print("probes {} answered {}  measurements {}\n", f.probes, f.answers, f.measurements);
    fmt::print("wall {:.3f} s for {} simulated s\n", wall, seconds);
    fmt::print("stamps/s {:.0f}  (at least 8000; aim 75000)\n",
               static_cast<double>(f.stamps) / wall);
    fmt::print("bandwidth {:.2f} GB/s  bytes of the spans {:.3f} GB  bound {:.4f} s\n",
               bandwidth / 1e9, bytes / 1e9, bound);
    fmt::print("wall/bound {:.2f}  (at most 8; aim under 1)\n", wall / bound);
    if (!dump.empty()) {
        if (!dumped) {
            fmt::print(stderr, "bench_paint_load: {}\n", dumpError);
            return 1;
        }
        fmt::print("wrote {}/1_mask.png, 1_support.png, 1_extend.png, 1_uvislands.png\n", dump);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 100;
    unsigned seed = PaintLoad::kDefaultSeed;
    std::string dump;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--seconds" && k + 1 < argc)
            seconds = std::max(1, std::atoi(argv[++k]));
        else if (a == "--seed" && k + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++k], nullptr, 10));
        else if (a == "--dump" && k + 1 < argc)
            dump = argv[++k];
        else if (a.rfind("--benchmark_", 0) == 0)
            continue;  // the benchmark runner's flags for the other benchmarks
        else {
            fmt::print(stderr, "usage: bench_paint_load [--seconds N] [--seed N] [--dump DIR]\n");
            return 2;
        }
    }
    return Run(seconds, seed, dump);
}
