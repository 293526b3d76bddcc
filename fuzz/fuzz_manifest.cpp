// Any bytes as a package manifest: the reader either refuses them with an error naming the
// package or gives a manifest whose entries hold the properties it promises.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/assets/manifest.h"
#include "engine/assets/sha256.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = eng::ReadManifest(text, "DefaultPackage");
    if (!read.manifest) {
        if (read.error.find("DefaultPackage") == std::string::npos) {
            std::fprintf(stderr, "refusal without the package name: %s\n", read.error.c_str());
            std::abort();
        }
        return 0;
    }
    for (const auto& asset : read.manifest->Assets()) {
        if (!eng::IsValidPackageFileName(asset.file) || !eng::IsSha256Hex(asset.sha256) ||
            read.manifest->Find(asset.address) != &asset) {
            std::fprintf(stderr, "accepted a bad entry: %s\n", asset.address.c_str());
            std::abort();
        }
    }
    // What was accepted reads back the same.
    auto again = eng::ReadManifest(eng::WriteManifest(*read.manifest), "DefaultPackage");
    if (!again.manifest || again.manifest->Assets() != read.manifest->Assets()) {
        std::fprintf(stderr, "manifest does not round-trip\n");
        std::abort();
    }
    return 0;
}
