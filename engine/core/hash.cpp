/*
 * Hashes text byte by byte in unsigned arithmetic, so overflow wraps and byte order matters.
 */
#include "engine/core/hash.h"

#include <cstdint>

namespace eng {

int StringToHash(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

}  // namespace eng
