/*
 * Stateless functions over bytes the caller owns; a range or write that does not fit throws
 * std::out_of_range instead of being clipped.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Marrowfen::Quillory {

// Byte helpers: hex text, text decoding, little-endian writes and a 64-bit hash.
class ByteHelper {
public:
    // Gives two upper-case digits, zero padded: 10 becomes "0A".
    static std::string ToHex(std::uint8_t b);
    static std::string ToHex(std::span<const std::uint8_t> bytes);
    static std::string ToHex(std::span<const std::uint8_t> bytes, int offset, int count);
    // The platform's default encoding is UTF-8 here.
    static std::string ToStr(std::span<const std::uint8_t> bytes);
    static std::string ToStr(std::span<const std::uint8_t> bytes, int index, int count);
    static std::string Utf8ToStr(std::span<const std::uint8_t> bytes);

    // The argument's static type picks the overload and with it the width: a std::uint16_t writes
    // 2 bytes, a std::int64_t 8. Changing a variable's type therefore changes the written layout.
    static void WriteTo(std::vector<std::uint8_t>& buffer, int offset, std::uint32_t value);
    static void WriteTo(std::vector<std::uint8_t>& buffer, int offset, std::int32_t value);
    static void WriteTo(std::vector<std::uint8_t>& buffer, int offset, std::uint8_t value);
    static void WriteTo(std::vector<std::uint8_t>& buffer, int offset, std::int16_t value);
    static void WriteTo(std::vector<std::uint8_t>& buffer, int offset, std::uint16_t value);
    static void WriteTo(std::vector<std::uint8_t>& buffer, int offset, std::int64_t value);

    // The result may be negative, as the unsigned state is cast to a signed value.
    static std::int64_t Hash(std::span<const std::uint8_t> bytes, int index, int length);
};

}  // namespace Marrowfen::Quillory
