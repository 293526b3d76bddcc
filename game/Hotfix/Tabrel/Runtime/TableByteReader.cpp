/*
 * Decodes the table format from memory: compact integers, floats and length-prefixed strings. Each
 * read calls Need before it touches bytes or moves position_, so position_ never passes the end
 * and a failed check leaves it where it was. Strings also pass through SanitizeUtf8, so the text
 * handed out is well-formed UTF-8 whatever the file holds.
 */
#include "Hotfix/Tabrel/Runtime/TableByteReader.h"

#include <bit>
#include <cstring>

#include "Hotfix/Tabrel/Runtime/TableErrors.h"

namespace cfg {

void TableByteReader::Need(std::size_t n) const {
    // Compares with the bytes left rather than adding n to position_, a sum that could wrap for a
    // huge n.
    if (BytesLeft() < n) {
        throw TableEndOfDataError(position_, n, BytesLeft());
    }
}

// The leading one bits of the first byte give the length, its other bits are the top of the value,
// and the rest follows high byte first. 81 2C is (1 << 8) | 0x2C = 300. Longer forms than
// necessary are accepted too: 80 05 reads as 5.
std::uint32_t TableByteReader::ReadCompactUint32() {
    Need(1);
    const std::uint8_t* p = bytes_.data() + position_;
    std::uint32_t h = p[0];
    if (h < 0x80) {
        position_ += 1;
        return h;
    }
    if (h < 0xC0) {
        Need(2);
        position_ += 2;
        return ((h & 0x3Fu) << 8) | p[1];
    }
    if (h < 0xE0) {
        Need(3);
        position_ += 3;
        return ((h & 0x1Fu) << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    if (h < 0xF0) {
        Need(4);
        position_ += 4;
        return ((h & 0x0Fu) << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
               p[3];
    }
    // From F0 up, the value is wholly in the next four bytes and the low bits of the first are
    // ignored.
    Need(5);
    position_ += 5;
    return (std::uint32_t{p[1]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 8) |
           p[4];
}

float TableByteReader::ReadFloat() {
    Need(4);
    const std::uint8_t* p = bytes_.data() + position_;
    // Assembled byte by byte, so the host's byte order does not matter: 00 00 80 3F gives
    // 0x3F800000, which is 1.0.
    std::uint32_t bits = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) |
                         (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
    position_ += 4;
    return std::bit_cast<float>(bits);
}

std::string TableByteReader::ReadString() {
    std::int32_t n = ReadSize();
    // The length counts bytes, not characters; zero and negative lengths read as empty and consume
    // only the prefix.
    if (n < 1) {
        return {};
    }
    std::size_t len = static_cast<std::size_t>(n);
    Need(len);
    std::span<const std::uint8_t> raw(bytes_.data() + position_, len);
    position_ += len;
    return SanitizeUtf8(raw);
}

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool IsContinuation(std::uint8_t b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

std::string SanitizeUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        std::uint8_t b = bytes[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        // Lengths and the allowed range of the second byte, per the Unicode well-formed table;
        // a sequence ends at the first byte outside its range (maximal subpart).
        std::size_t need = 0;
        std::uint8_t lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b == 0xE0) {
            // The narrowed second byte keeps out overlong forms here and after F0, surrogates
            // after ED, and values past U+10FFFF after F4.
            need = 2, lo = 0xA0;
        } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
            need = 2;
        } else if (b == 0xED) {
            need = 2, hi = 0x9F;
        } else if (b == 0xF0) {
            need = 3, lo = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            need = 3;
        } else if (b == 0xF4) {
            need = 3, hi = 0x8F;
        } else {
            // 80..C1 and F5..FF cannot start a sequence.
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (std::size_t k = 0; k < need; ++k, ++j) {
            if (j >= n) {
                ok = false;
                break;
            }
            std::uint8_t c = bytes[j];
            bool inRange = k == 0 ? (c >= lo && c <= hi) : IsContinuation(c);
            if (!inRange) {
                ok = false;
                break;
            }
        }
        if (ok) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), need + 1);
        } else {
            out += kReplacement;
        }
        // After a failure j is at the offending byte, which is then tried as a new start: E4 B8 41
        // gives one U+FFFD, then "A". j is at least i + 1, so the loop always advances.
        i = j;
    }
    return out;
}

}  // namespace cfg
