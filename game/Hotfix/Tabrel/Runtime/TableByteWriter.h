#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace cfg {

// Writes the table file format that TableByteReader reads, always in the shortest forms.
// Used by the table compiler and by tests.
class TableByteWriter {
public:
    void WriteCompactUint32(std::uint32_t value);
    void WriteInt(std::int32_t value) { WriteCompactUint32(static_cast<std::uint32_t>(value)); }
    void WriteSize(std::int32_t value) { WriteInt(value); }
    void WriteFloat(float value);
    // The bytes as they are: the compiler only hands over valid UTF-8.
    void WriteString(std::string_view utf8);

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace cfg
