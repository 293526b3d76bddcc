#pragma once

// Bodies of the table-file fuzz targets, shared with the corpus replay test.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Hotfix/Tabrel/Runtime/TableByteReader.h"
#include "Hotfix/Tabrel/Runtime/TableErrors.h"

namespace table_fuzz {

// The first byte picks a table; the rest is that table's file. The only allowed outcomes are a
// built table or one of the documented table errors.
inline void TableFile(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return;
    }
    const auto& names = cfg::Tables::kFileNames;
    std::string target(names[data[0] % names.size()]);
    std::vector<std::uint8_t> file(data + 1, data + size);
    try {
        cfg::Tables tables([&](const std::string& name) {
            return name == target ? cfg::TableByteReader(file)
                                  : cfg::TableByteReader(std::vector<std::uint8_t>{0x00});
        });
    } catch (const cfg::TableError& e) {
        if (e.TableFile() != target) {
            std::fprintf(stderr, "error blamed on %s, not %s\n", e.TableFile().c_str(),
                         target.c_str());
            std::abort();
        }
    }
}

// The input drives the reader's primitive reads: each read's opcode comes from the stream.
inline void Primitives(const std::uint8_t* data, std::size_t size) {
    cfg::TableByteReader r(std::span<const std::uint8_t>(data, size));
    try {
        while (r.BytesLeft() > 0) {
            std::size_t before = r.Position();
            switch (r.ReadCompactUint32() % 6) {
                case 0:
                    r.ReadInt();
                    break;
                case 1:
                    r.ReadFloat();
                    break;
                case 2: {
                    std::string s = r.ReadString();
                    auto bytes = std::span<const std::uint8_t>(
                        reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
                    if (cfg::SanitizeUtf8(bytes) != s) {
                        std::fprintf(stderr, "a read string is not valid UTF-8\n");
                        std::abort();
                    }
                    break;
                }
                case 3:
                    r.ReadList<std::int32_t>();
                    break;
                case 4:
                    r.ReadList<float>();
                    break;
                default:
                    r.ReadList<std::string>();
                    break;
            }
            if (r.Position() <= before || r.Position() > size) {
                std::fprintf(stderr, "the read position went wrong\n");
                std::abort();
            }
        }
    } catch (const cfg::TableEndOfDataError&) {
    }
}

}  // namespace table_fuzz
