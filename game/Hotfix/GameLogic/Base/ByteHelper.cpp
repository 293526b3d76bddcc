/*
 * Turns bytes into hex or text, writes integers into an existing buffer and hashes a range to 64
 * bits. Calls that read part of an array go through one bounds check and the writes share a
 * template with its own, so a bad offset throws before a byte is read or changed.
 */
#include "Hotfix/GameLogic/Base/ByteHelper.h"

#include <stdexcept>

#include <fmt/format.h>

namespace Marrowfen::Quillory {

namespace {

std::span<const std::uint8_t> Range(std::span<const std::uint8_t> bytes, int offset, int count) {
    // The sign tests must come first: offset 5 with count -1 would wrap to 4 in size_t and could
    // pass. An offset equal to the size with count 0 is valid and gives an empty span.
    if (offset < 0 || count < 0 || static_cast<std::size_t>(offset) + count > bytes.size())
        throw std::out_of_range("ByteHelper: the range lies outside the array");
    return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
}

template <class U>
void WriteLittle(std::vector<std::uint8_t>& buffer, int offset, U value, int size) {
    // The buffer is never grown, so a 4-byte write at offset 4 needs at least 8 bytes.
    if (offset < 0 || static_cast<std::size_t>(offset) + size > buffer.size())
        throw std::out_of_range("ByteHelper: the write lies outside the array");
    // Shifting makes the result independent of the host's byte order: 0x01020304 is stored as 04
    // 03 02 01.
    for (int i = 0; i < size; ++i)
        buffer[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::string ByteHelper::ToHex(std::uint8_t b) {
    return fmt::format("{:02X}", b);
}

std::string ByteHelper::ToHex(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (auto b : bytes)
        out += ToHex(b);
    return out;
}

std::string ByteHelper::ToHex(std::span<const std::uint8_t> bytes, int offset, int count) {
    return ToHex(Range(bytes, offset, count));
}

std::string ByteHelper::ToStr(std::span<const std::uint8_t> bytes) {
    return Utf8ToStr(bytes);
}

std::string ByteHelper::ToStr(std::span<const std::uint8_t> bytes, int index, int count) {
    return Utf8ToStr(Range(bytes, index, count));
}

std::string ByteHelper::Utf8ToStr(std::span<const std::uint8_t> bytes) {
    // Copies the bytes unchanged, without checking that they are valid UTF-8; zero bytes stay in
    // the string.
    return std::string(bytes.begin(), bytes.end());
}

void ByteHelper::WriteTo(std::vector<std::uint8_t>& b, int o, std::uint32_t v) {
    WriteLittle(b, o, v, 4);
}
void ByteHelper::WriteTo(std::vector<std::uint8_t>& b, int o, std::int32_t v) {
    WriteLittle(b, o, static_cast<std::uint32_t>(v), 4);
}
void ByteHelper::WriteTo(std::vector<std::uint8_t>& b, int o, std::uint8_t v) {
    WriteLittle(b, o, v, 1);
}
void ByteHelper::WriteTo(std::vector<std::uint8_t>& b, int o, std::int16_t v) {
    WriteLittle(b, o, static_cast<std::uint16_t>(v), 2);
}
void ByteHelper::WriteTo(std::vector<std::uint8_t>& b, int o, std::uint16_t v) {
    WriteLittle(b, o, v, 2);
}
void ByteHelper::WriteTo(std::vector<std::uint8_t>& b, int o, std::int64_t v) {
    WriteLittle(b, o, static_cast<std::uint64_t>(v), 8);
}

std::int64_t ByteHelper::Hash(std::span<const std::uint8_t> bytes, int index, int length) {
    // Wrapping arithmetic is done unsigned; the right shifts propagate the sign.
    std::uint64_t h = 2166136261u;
    // An empty range skips the loop, yet the start value still goes through the mixing below.
    for (auto b : Range(bytes, index, length)) {
        h ^= b;
        h *= 16777619u;
    }
    // A plain unsigned shift would bring in zeros and give a different hash whenever the top bit
    // is set.
    auto sar = [](std::uint64_t v, int n) {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(v) >> n);
    };
    h += h << 13;
    h ^= sar(h, 7);
    h += h << 3;
    h ^= sar(h, 17);
    h += h << 5;
    return static_cast<std::int64_t>(h);
}

}  // namespace Marrowfen::Quillory
