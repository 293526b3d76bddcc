// Costs of the asset layer: manifest reading, template instantiation against code, download
// verification against raw hashing, and the package build of content/.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/assets/assets.h"
#include "engine/assets/field_io.h"
#include "engine/assets/manifest.h"
#include "engine/assets/object_tree.h"
#include "engine/assets/package_builder.h"
#include "engine/assets/sha256.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace {

using bench::TempFolder;

// Makes the manifest text for a package of made-up assets. Each entry but the first depends on the
// one before it, which gives one long chain. Entry 57, for example, lies in Group7, has Tag1, a
// size of 1057 and depends on Asset56.
std::string ManifestOf(int count) {
    std::vector<eng::AssetEntry> assets;
    for (int i = 0; i < count; ++i) {
        eng::AssetEntry e;
        e.address = fmt::format("Asset{}", i);
        e.path = fmt::format("Assets/Bundles/Group{}/Asset{}.template.json", i % 50, i);
        e.kind = "template";
        e.tags = {"Tag" + std::to_string(i % 7)};
        e.sha256 = eng::Sha256Hex(e.address);
        e.file = e.sha256 + ".json";
        e.size = 1000 + static_cast<std::uint64_t>(i);
        if (i > 0) {
            e.deps = {fmt::format("Asset{}", i - 1)};
        }
        assets.push_back(std::move(e));
    }
    return eng::WriteManifest(
        eng::Manifest("DefaultPackage", eng::ComputePackageVersion(assets), std::move(assets)));
}

// The text is made once, outside the timed loop, and the rate is given in bytes of manifest text
// read.
void BM_ReadManifest5000(benchmark::State& state) {
    auto text = ManifestOf(5000);
    for (auto _ : state) {
        auto read = eng::ReadManifest(text, "DefaultPackage");
        benchmark::DoNotOptimize(read.manifest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadManifest5000)->Unit(benchmark::kMillisecond);

// The component both instantiation benchmarks put on every child: one plain value and one object
// reference, so that a template also has a link to resolve.
class Marker : public eng::Component {
public:
    int value = 0;
    eng::Ref<eng::GameObject> target;
};

// A headless engine with its own temporary data folder and preferences kept in memory. The
// instantiation benchmarks each hold one for their whole run.
struct BenchEngine {
    std::filesystem::path folder = TempFolder();
    std::unique_ptr<eng::Engine> engine;
    BenchEngine() {
        eng::EngineOptions options;
        options.device.dataDir = folder.string();
        options.memoryPreferences = true;
        options.fixedFrameDelta = 1.0 / 70.0;
        options.console = false;
        options.device.headless = true;
        engine = std::make_unique<eng::Engine>(options);
        // Registers the component only if the type table does not have it yet. The name must match
        // the "type" text in HundredObjects, and the field names must match the keys there.
        if (!engine->Types().Of<Marker>()) {
            engine->Types()
                .Register<Marker>("Bench.Marker")
                .Field("value", &Marker::value, eng::FieldKind::Int)
                .Field("target", &Marker::target, eng::FieldKind::ObjectRef);
        }
    }
    ~BenchEngine() {
        // The engine goes first, so the folder is not removed while it is still in use. The error
        // code keeps a failed removal from throwing in the destructor.
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// One root with 99 children, each with a component whose reference points at the root.
eng::ObjectTreeAsset HundredObjects() {
    eng::OrderedJson root = {{"id", 1}, {"name", "Root"}, {"children", eng::OrderedJson::array()}};
    for (int i = 0; i < 99; ++i) {
        // Every object and component needs an id of its own. Child i takes 10 + 2i and its
        // component 11 + 2i: 10 and 11 for the first child, 206 and 207 for the last, clear of the
        // root's 1.
        root["children"].push_back({{"id", 10 + 2 * i},
                                    {"name", fmt::format("Child{}", i)},
                                    {"components",
                                     {{{"id", 11 + 2 * i},
                                       {"type", "Bench.Marker"},
                                       {"fields", {{"value", i}, {"target", {{"ref", 1}}}}}}}}});
    }
    return eng::ObjectTreeAsset("bench.template.json", {{"objects", {root}}});
}

// Times BuildObjectTree alone. Destroying the tree and the engine step after it run with the timer
// paused, so that each round starts without the last one's objects and clean-up is not counted.
void BM_InstantiateTemplate100(benchmark::State& state) {
    BenchEngine bench;
    auto tree = HundredObjects();
    for (auto _ : state) {
        auto result = eng::BuildObjectTree(tree, nullptr, true, {});
        benchmark::DoNotOptimize(result.roots);
        state.PauseTiming();
        eng::Destroy(*result.roots.front());
        bench.engine->Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateTemplate100)->Unit(benchmark::kMicrosecond);

// The baseline for the template benchmark: the same names, values and references, made by direct
// calls. The difference between the two is the price of going through a template.
void BM_BuildSameObjectsInCode100(benchmark::State& state) {
    BenchEngine bench;
    auto& world = bench.engine->World();
    for (auto _ : state) {
        eng::GameObject* root = nullptr;
        {
            // The inner scope ends the batch before the timer is paused, so the work its
            // destructor does is part of the measured time.
            eng::BuildBatch batch(world);
            root = &world.CreateObject("Root");
            for (int i = 0; i < 99; ++i) {
                auto& child = world.CreateObject(fmt::format("Child{}", i), &root->GetTransform());
                auto& marker = child.AddComponent<Marker>();
                marker.value = i;
                marker.target = root;
            }
        }
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        eng::Destroy(*root);
        bench.engine->Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildSameObjectsInCode100)->Unit(benchmark::kMicrosecond);

// A fixed seed gives the same bytes in every run and to both hash benchmarks. Only whole groups of
// 8 bytes are filled: for a size of 20, the last 4 bytes stay zero. The 64 MiB used here divide
// evenly.
std::string RandomBytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::mt19937_64 rng(7);
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        auto v = rng();
        std::memcpy(&bytes[i], &v, 8);
    }
    return bytes;
}

// The downloader's verification: the body arrives in 16 KiB pieces and is hashed as it streams.
void BM_VerifyDownload64MiB(benchmark::State& state) {
    auto bytes = RandomBytes(64u << 20);
    // The expected digest is worked out once, before timing starts.
    auto expected = eng::Sha256Hex(bytes);
    for (auto _ : state) {
        eng::Sha256 sha;
        // 64 MiB make 4096 pieces of 16 KiB. The min matters only for a size that is no multiple
        // of the piece, where the last piece is shorter.
        for (std::size_t i = 0; i < bytes.size(); i += 16384) {
            sha.Update(bytes.data() + i, std::min<std::size_t>(16384, bytes.size() - i));
        }
        // Making the hex text and comparing it belong to the verification and are timed with it.
        bool ok = sha.FinishHex() == expected;
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_VerifyDownload64MiB)->Unit(benchmark::kMillisecond);

// The baseline for the verification: the same bytes in one OpenSSL call. What the other benchmark
// takes beyond this is the cost of the pieces, the wrapper and the hex comparison.
void BM_RawOpenSslSha256_64MiB(benchmark::State& state) {
    auto bytes = RandomBytes(64u << 20);
    for (auto _ : state) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RawOpenSslSha256_64MiB)->Unit(benchmark::kMillisecond);

// The package build of content/, as the build runs it: the builder tool as a whole process.
void BM_PackageBuildProcess(benchmark::State& state) {
    // Finds the tool relative to the running benchmark, two levels up from the executable:
    // build/bench/x leads to build/tools/package-builder/package-builder.
    auto exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
               "tools/package-builder/package-builder";
    if (!std::filesystem::exists(exe)) {
        state.SkipWithError("package-builder not built");
        return;
    }
    auto out = TempFolder();
    // All rounds write to the same folder, so from the second on the tool finds the output of the
    // round before. Only standard output is discarded; its error messages still appear.
    auto command = fmt::format("{} --content {}/content --out {} > /dev/null", exe.string(),
                               FERROWICK_SOURCE_DIR, out.string());
    for (auto _ : state) {
        // The time includes starting a shell and the tool. The work happens in a child process, so
        // the wall time is the figure to read; the CPU time covers this process alone.
        int rc = std::system(command.c_str());
        if (rc != 0) {
            state.SkipWithError("package-builder failed");
            // Leaves the loop instead of returning, so the output folder is still removed below.
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
}
BENCHMARK(BM_PackageBuildProcess)->Unit(benchmark::kMillisecond);

}  // namespace
