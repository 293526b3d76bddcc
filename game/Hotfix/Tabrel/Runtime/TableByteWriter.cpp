/*
 * Appends values to a growing byte buffer in the table format: compact integers with the high byte
 * first, floats with the low byte first, strings after their byte length.
 */
#include "Hotfix/Tabrel/Runtime/TableByteWriter.h"

#include <bit>

namespace cfg {

void TableByteWriter::WriteCompactUint32(std::uint32_t v) {
    auto put = [this](std::uint32_t b) { bytes_.push_back(static_cast<std::uint8_t>(b)); };
    if (v < (1u << 7)) {
        put(v);
    } else if (v < (1u << 14)) {
        // v is below 1 << 14, so v >> 8 fits in six bits and leaves the length mark intact: 300
        // gives 81 2C.
        put(0x80 | (v >> 8));
        put(v);
    } else if (v < (1u << 21)) {
        put(0xC0 | (v >> 16));
        put(v >> 8);
        put(v);
    } else if (v < (1u << 28)) {
        put(0xE0 | (v >> 24));
        put(v >> 16);
        put(v >> 8);
        put(v);
    } else {
        // Negative ints arrive as large unsigned values and take this form: -1 is F0 FF FF FF FF.
        put(0xF0);
        put(v >> 24);
        put(v >> 16);
        put(v >> 8);
        put(v);
    }
}

void TableByteWriter::WriteFloat(float value) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
}

void TableByteWriter::WriteString(std::string_view utf8) {
    WriteSize(static_cast<std::int32_t>(utf8.size()));
    bytes_.insert(bytes_.end(), utf8.begin(), utf8.end());
}

}  // namespace cfg
