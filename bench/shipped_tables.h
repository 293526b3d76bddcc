// The compiled content tables of a build tree, for benchmarks that seat by the real rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Hotfix/Tabrel/ConfigCode/Tables.h"

namespace bench {

// Table file name -> bytes, from the first build tree that compiled them; empty when none did.
inline std::map<std::string, std::vector<std::uint8_t>> ShippedTables() {
    std::map<std::string, std::vector<std::uint8_t>> out;
    auto dir = std::filesystem::path(FERROWICK_SOURCE_DIR) / "build";
    for (const char* preset : {"release", "test", "profile", "tables"}) {
        auto config = dir / preset / "tables" / "Bundles" / "Config";
        if (!std::filesystem::exists(config / "ferrowick_tbitem.bytes"))
            continue;
        for (auto name : cfg::Tables::kFileNames) {
            std::ifstream in(config / (std::string(name) + ".bytes"), std::ios::binary);
            out[std::string(name)] = {std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
        }
        break;
    }
    return out;
}

}  // namespace bench
