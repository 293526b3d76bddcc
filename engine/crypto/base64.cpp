/*
 * Converts bytes to Base64 text and back. Encode packs three bytes into a 24-bit group and cuts it
 * into four 6-bit indexes into the alphabet; DecodeInto reverses this with a lookup table built at
 * compile time. It is a template over the output container, so the vector and string forms of
 * decoding share one set of checks. A failed check throws, and the partly filled output is dropped
 * with the caller's local.
 */
#include "engine/crypto/base64.h"

#include <array>

namespace eng {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet: 'A' maps to 0 and '/' to 63. Bytes outside it keep -1, '=' among them,
// which is how misplaced padding gets refused.
constexpr std::array<int, 256> MakeReverse() {
    std::array<int, 256> table{};
    for (auto& v : table) {
        v = -1;
    }
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    return table;
}

constexpr std::array<int, 256> kReverse = MakeReverse();

template <typename Out>
void DecodeInto(std::string_view text, Out& out) {
    if (text.size() % 4 != 0) {
        throw Base64FormatError("base64: length " + std::to_string(text.size()) +
                                " is not a multiple of 4");
    }
    // Counts at most two '=' at the end. In "A===" the third one falls before dataEnd, is looked
    // up as data and throws.
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    }
    out.reserve(text.size() / 4 * 3);
    const std::size_t dataEnd = text.size() - padding;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        int chars = 0;
        for (std::size_t j = i; j < i + 4; ++j) {
            // Padding shifts in zero bits, so the group still fills 24 bits with its first byte on
            // top: "TQ==" gives 0x4D0000, the byte 'M'.
            if (j >= dataEnd) {
                group <<= 6;
                continue;
            }
            const int v = kReverse[static_cast<unsigned char>(text[j])];
            if (v < 0) {
                throw Base64FormatError("base64: invalid character at offset " + std::to_string(j));
            }
            group = (group << 6) | static_cast<std::uint32_t>(v);
            ++chars;
        }
        out.push_back(static_cast<typename Out::value_type>((group >> 16) & 0xFF));
        // Two, three or four data characters yield one, two or three bytes.
        if (chars >= 3) {
            out.push_back(static_cast<typename Out::value_type>((group >> 8) & 0xFF));
        }
        if (chars == 4) {
            out.push_back(static_cast<typename Out::value_type>(group & 0xFF));
        }
        // Bits past the last whole byte must be zero, or two texts would decode alike.
        if (chars == 2 && (group & 0xFFFF) != 0) {
            // "TR==" ends here: its group is 0x4D1000, whose top byte is the same 'M' that "TQ=="
            // gives.
            throw Base64FormatError("base64: non-zero bits in the padding");
        }
        // Three characters carry 18 bits for two bytes, so the two spare bits sit at the top of
        // the low byte.
        if (chars == 3 && (group & 0xFF) != 0) {
            throw Base64FormatError("base64: non-zero bits in the padding");
        }
    }
}

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes reserve 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t group =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out.push_back(kAlphabet[(group >> 18) & 63]);
        out.push_back(kAlphabet[(group >> 12) & 63]);
        out.push_back(kAlphabet[(group >> 6) & 63]);
        out.push_back(kAlphabet[group & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        out.push_back(kAlphabet[(group >> 18) & 63]);
        out.push_back(kAlphabet[(group >> 12) & 63]);
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t group =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
        out.push_back(kAlphabet[(group >> 18) & 63]);
        out.push_back(kAlphabet[(group >> 12) & 63]);
        out.push_back(kAlphabet[(group >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::string Base64::Encode(std::string_view bytes) {
    // Viewing the text as unsigned bytes keeps values above 127 from sign-extending when they are
    // shifted into a group.
    return Encode(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                bytes.size()));
}

std::vector<std::uint8_t> Base64::Decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    DecodeInto(text, out);
    return out;
}

std::string Base64::DecodeToString(std::string_view text) {
    std::string out;
    DecodeInto(text, out);
    return out;
}

}  // namespace eng
