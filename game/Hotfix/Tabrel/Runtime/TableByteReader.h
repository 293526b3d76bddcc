#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace cfg {

// Reads one table file held in memory. Every read first checks that the bytes it needs are
// left and throws TableEndOfDataError otherwise, so a short or corrupt file can never read past
// its end.
class TableByteReader {
public:
    TableByteReader() = default;
    explicit TableByteReader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    explicit TableByteReader(std::span<const std::uint8_t> bytes)
        : bytes_(bytes.begin(), bytes.end()) {}

    // Compact unsigned integer, 1 to 5 bytes.
    std::uint32_t ReadCompactUint32();
    // The compact integer's 32-bit pattern taken as signed: ints, counts and lengths.
    std::int32_t ReadInt() { return static_cast<std::int32_t>(ReadCompactUint32()); }
    std::int32_t ReadSize() { return ReadInt(); }
    // IEEE-754 single, little-endian.
    float ReadFloat();
    // Length-prefixed UTF-8; ill-formed sequences become U+FFFD.
    std::string ReadString();

    // One value of a field type: int, float, string or an enumeration stored as int.
    template <class T>
    T Read() {
        if constexpr (std::is_same_v<T, std::int32_t>) {
            return ReadInt();
        } else if constexpr (std::is_same_v<T, float>) {
            return ReadFloat();
        } else if constexpr (std::is_same_v<T, std::string>) {
            return ReadString();
        } else {
            static_assert(std::is_enum_v<T>, "no table field has this type");
            return static_cast<T>(ReadInt());
        }
    }

    // An array or list field. The count is capped at the bytes left (every element takes at
    // least one byte), so a huge count allocates nothing; a negative count reads as empty.
    template <class T>
    std::vector<T> ReadList() {
        std::int32_t n = ReadSize();
        std::vector<T> out;
        if (n <= 0) {
            return out;
        }
        std::size_t count = static_cast<std::size_t>(n);
        if (count > BytesLeft()) {
            count = BytesLeft();
        }
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            out.push_back(Read<T>());
        }
        return out;
    }

    std::size_t BytesLeft() const { return bytes_.size() - position_; }
    std::size_t Position() const { return position_; }
    std::size_t Size() const { return bytes_.size(); }

private:
    void Need(std::size_t n) const;

    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// Decodes UTF-8, replacing each maximal ill-formed subpart with U+FFFD.
std::string SanitizeUtf8(std::span<const std::uint8_t> bytes);

}  // namespace cfg
