// splatgen: writes the splat prototype's 4 × 4 blob atlas into a folder laid out like content/.
//
//   splatgen --out DIR [--stamp FILE]

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Hotfix/GameLogic/Paint/Splat/SplatAtlas.h"
#include "engine/paint/png_io.h"

namespace fs = std::filesystem;

// Writes the blob atlas as Bundles/Splat/SplatAtlas.png under the --out folder, making the folders
// first. Exit status is 2 without --out and 1 when a folder or the image fails. The stamp comes
// last, so a failed run leaves it untouched.
int main(int argc, char** argv) {
    std::string out, stamp;
    // Options are read as flag and value pairs: an unknown flag is skipped together with its
    // value, and a last flag without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--out")
            out = argv[i + 1];
        else if (arg == "--stamp")
            stamp = argv[i + 1];
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: splatgen --out DIR [--stamp FILE]\n");
        return 2;
    }
    const fs::path dir = fs::path(out) / "Bundles" / "Splat";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "splatgen: cannot make %s: %s\n", dir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    std::string error;
    const fs::path file = dir / "SplatAtlas.png";
    if (!eng::WritePng(Blotmere::MakeBlobAtlas(), file.string(), &error)) {
        std::fprintf(stderr, "splatgen: %s: %s\n", file.string().c_str(), error.c_str());
        return 1;
    }
    if (!stamp.empty())
        std::ofstream(stamp) << "splatgen\n";
    return 0;
}
