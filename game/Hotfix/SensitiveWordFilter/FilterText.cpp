/*
 * Converts text between UTF-8 and UTF-16 and classifies single UTF-16 units by case and white
 * space. Text is decoded with ToUtf16, handled by index as code units and written back with
 * ToUtf8. Malformed input turns into U+FFFD instead of failing, so a round trip returns the same
 * bytes only for well-formed UTF-8. The functions share no state, and Trim returns a view into its
 * argument, whose storage must outlive it.
 */
#include "Hotfix/SensitiveWordFilter/FilterText.h"

namespace Marrowfen::Quillory::FilterText {

std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    // Enough for any input: no byte yields more than one unit, and a 4-byte sequence yields two.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        // Smallest value this sequence length may encode; a lower result is an overlong form. E0
        // 80 AF decodes to 0x2F, below 0x800, and is refused.
        char32_t least = 0;
        // C0 and C1 could only start overlong forms. They, stray continuation bytes and F5..FF
        // match no branch, so extra stays 0 and the byte is refused below.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
            least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
            least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
            least = 0x10000;
        }
        // The bytes left include the lead byte, hence the strict comparison: extra = 2 needs three
        // of them.
        bool ok = extra > 0 && s.size() - i > static_cast<std::size_t>(extra);
        for (int k = 1; ok && k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + k]);
            ok = (n & 0xC0) == 0x80;
            cp = (cp << 6) | (n & 0x3F);
        }
        ok = ok && cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!ok) {
            out.push_back(u'\uFFFD');
            // Skips one byte, not the whole sequence, so a character right after a broken lead
            // byte survives: E4 41 gives U+FFFD, then "A".
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give D83D and its low ten,
            // 0x200, give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return out;
}

namespace {

// Writes one code point in its shortest form. Surrogates are not checked here; ToUtf8 replaces
// lone ones before calling.
void Put(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool IsHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::string ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size() * 3);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (IsHigh(c) && i + 1 < s.size() && IsLow(s[i + 1])) {
            Put(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
            // Steps over the low half, which would otherwise come round again as a lone surrogate
            // and add a U+FFFD.
            ++i;
        } else if (IsHigh(c) || IsLow(c)) {
            Put(out, 0xFFFD);
        } else {
            Put(out, c);
        }
    }
    return out;
}

// One unit in, one unit out, so lower-cased text keeps its length and positions.
char16_t Lower(char16_t c) {
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
    // Latin-1 capitals, but the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 0x20);
    if (c == 0x130)  // capital I with dot: its simple lower case is the plain i
        return u'i';
    if (c == 0x178)
        return 0xFF;
    // Latin Extended-A alternates capital, small; the pairing shifts by one at U+0139..0148 and
    // U+0179..017E; U+0131, U+0138, U+0149 and U+017F have no capital form.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c & 1) == 0 ? static_cast<char16_t>(c + 1) : c;
    // Here the odd value is the capital: U+0139 becomes U+013A, and U+013A stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) == 1 ? static_cast<char16_t>(c + 1) : c;
    // Greek capitals (U+03A2 is unassigned) and the accented ones.
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB))
        return static_cast<char16_t>(c + 0x20);
    if (c == 0x386)
        return 0x3AC;
    // The accented Greek capitals lie at differing distances from their small letters, so each
    // group has its own offset: 0x388 + 0x25 = 0x3AD, but 0x38E + 0x3F = 0x3CD.
    if (c >= 0x388 && c <= 0x38A)
        return static_cast<char16_t>(c + 0x25);
    if (c == 0x38C)
        return 0x3CC;
    if (c == 0x38E || c == 0x38F)
        return static_cast<char16_t>(c + 0x3F);
    // Cyrillic: U+0400..040F and U+0410..042F, then the paired extended letters.
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 0x50);
    if (c >= 0x410 && c <= 0x42F)
        return static_cast<char16_t>(c + 0x20);
    // Even is the capital in these ranges. The gap U+0482..0489 holds a sign and combining marks,
    // which have no case.
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c & 1) == 0 ? static_cast<char16_t>(c + 1) : c;
    // Full-width Latin capitals.
    if (c >= 0xFF21 && c <= 0xFF3A)
        return static_cast<char16_t>(c + 0x20);
    return c;
}

bool IsSpace(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::u16string_view Trim(std::u16string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && IsSpace(text[b]))
        ++b;
    while (e > b && IsSpace(text[e - 1]))
        --e;
    // For text of white space alone b has reached e, so this is an empty view.
    return text.substr(b, e - b);
}

}  // namespace Marrowfen::Quillory::FilterText
