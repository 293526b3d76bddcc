#pragma once
// Base64 codec (standard alphabet, '=' padding). Decoding is strict: any character outside the
// alphabet, a wrong length or misplaced padding is refused with Base64FormatError, never skipped.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Base64FormatError : public std::invalid_argument {
public:
    explicit Base64FormatError(const std::string& message) : std::invalid_argument(message) {}
};

struct Base64 {
    static std::string Encode(std::span<const std::uint8_t> bytes);
    // Encodes the bytes of a text as they are (UTF-8 stays UTF-8).
    static std::string Encode(std::string_view bytes);
    // Throws Base64FormatError on malformed input.
    static std::vector<std::uint8_t> Decode(std::string_view text);
    // Same as Decode, the bytes returned in a string.
    static std::string DecodeToString(std::string_view text);
};

}  // namespace eng
