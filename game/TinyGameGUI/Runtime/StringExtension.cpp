/*
 * Tests, converts, splits and trims UTF-8 text, and has two helpers for creating folders and
 * reading lines. The functions are free-standing and share no state, so the only thing carried
 * between calls is the position that a ReadLine caller passes back in. Bad input is handled in two
 * ways: HexToBytes and Format throw eng::ArgumentError, while the integer splitters turn an
 * unreadable part into 0 and CreateAsDirectory returns false. The splitters are layered, with
 * SplitTo2IntArray calling SplitToIntArray for each group, and both resting on Split and ParseInt.
 */
#include "TinyGameGUI/Runtime/StringExtension.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/errors.h"
#include "engine/ui/text.h"

namespace StringExtension {

bool IsNullOrEmpty(Text s) {
    return !s || s->empty();
}
bool IsNotNullOrEmpty(Text s) {
    return !IsNullOrEmpty(s);
}

bool IsNullOrWhiteSpace(Text s) {
    if (!s)
        return true;
    // The match is exact: "NULL" and " null " both count as real text.
    if (EqualsFast(s, std::string_view("null")))
        return true;
    // The cast matters because std::isspace is undefined for negative values, which bytes of
    // multi-byte UTF-8 characters can be where char is signed. Empty text skips the loop and
    // counts as blank.
    for (char c : *s)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}
bool IsNotNullOrWhiteSpace(Text s) {
    return !IsNullOrWhiteSpace(s);
}

bool EqualsFast(Text a, Text b) {
    if (!a && !b)
        return true;
    if (!a || !b || a->size() != b->size())
        return false;
    // The index is unsigned, so it is tested before it is decremented; a condition such as i >= 0
    // would never end the loop. Two empty texts skip it and are equal.
    for (std::size_t i = a->size(); i-- > 0;)
        if ((*a)[i] != (*b)[i])
            return false;
    return true;
}

bool StartsWithFast(std::string_view s, std::string_view part) {
    return s.starts_with(part);
}
bool EndsWithFast(std::string_view s, std::string_view part) {
    return s.ends_with(part);
}

// Copies the bytes as they are, without a terminating zero. ToByteArray and ToUtf8 are the same
// conversion under other names.
std::vector<std::uint8_t> ToBytes(std::string_view s) {
    return {s.begin(), s.end()};
}
std::vector<std::uint8_t> ToByteArray(std::string_view s) {
    return ToBytes(s);
}
std::vector<std::uint8_t> ToUtf8(std::string_view s) {
    return ToBytes(s);
}

std::vector<std::uint8_t> HexToBytes(std::string_view hex) {
    // The message gives the digit count, never the digits: the input is usually a key.
    if (hex.size() % 2 != 0)
        throw eng::ArgumentError(
            fmt::format("The binary key cannot have an odd number of digits: {}", hex.size()));
    std::vector<std::uint8_t> out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned v = 0;
        auto r = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
        // Both tests are needed: for "1g" from_chars succeeds on the "1" and stops early, which
        // only the end pointer shows. The position in the message is that of the pair's first
        // digit.
        if (r.ec != std::errc() || r.ptr != hex.data() + i + 2)
            throw eng::ArgumentError(
                fmt::format("The binary key has a non-hexadecimal digit at position {}", i));
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// Works in one pass over the pattern and never rescans inserted text, so braces inside an argument
// stay as they are. With the arguments "a" and "b", "{1}-{0}" gives "b-a". An argument may be used
// several times or not at all, but an index at or beyond the argument count throws.
std::string Format(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // Doubled braces are tested before format items, so "{{0}" gives "{0}" instead of the
        // first argument. A single "}" outside an item is copied as it is.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            std::size_t close = pattern.find('}', i);
            std::size_t index = 0;
            auto r = std::from_chars(pattern.data() + i + 1, pattern.data() + close, index);
            if (close == std::string_view::npos || r.ec != std::errc() ||
                r.ptr != pattern.data() + close || index >= args.size())
                throw eng::ArgumentError(
                    fmt::format("bad format item at {} in \"{}\"", i, pattern));
            out += args[index];
            // Continues at the closing brace; the loop's own increment then steps past it.
            i = close;
            continue;
        }
        out += c;
    }
    return out;
}

std::string TrimEmpty(std::string_view s) {
    std::string out;
    // Removes these characters everywhere, not just at the ends: "a b\n" becomes "ab".
    for (char c : s)
        if (c != '\n' && c != ' ' && c != '\t' && c != '\r')
            out += c;
    return out;
}

// Puts "_" before an upper-case letter only where it follows a lower-case letter or a digit, so a
// run of capitals stays one word: "_MyHP2Max" becomes "_my_hp2_max".
std::string ConvertToSnakeCase(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    // Leading underscores are copied first and get no extra one before the letter that follows.
    while (i < s.size() && s[i] == '_')
        out += s[i++];
    for (; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        // Output is empty only at the first character of the text, so this test also keeps s[i -
        // 1] below from reading before the start.
        if (std::isupper(c) && !out.empty()) {
            auto prev = static_cast<unsigned char>(s[i - 1]);
            if (std::islower(prev) || std::isdigit(prev))
                out += '_';
        }
        out += static_cast<char>(std::tolower(c));
    }
    return out;
}

std::string TrimZhCn(std::string_view s) {
    // The range is one of code points, so the text is decoded first; in UTF-8 each of these
    // characters takes three bytes and cannot be judged byte by byte. Both ends of the range are
    // removed too.
    std::u32string kept;
    for (char32_t c : eng::ui::DecodeUtf8(s))
        if (c < 0x4E00 || c > 0x9FA5)
            kept.push_back(c);
    return eng::ui::EncodeUtf8(kept);
}

namespace {
// Reads a decimal int that must fill the whole part once outer blanks are gone: " +12 " gives 12,
// while "12a", an empty part and a number too large for int give 0. Callers therefore cannot tell
// a bad part from a real 0.
int ParseInt(std::string_view part) {
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.front())))
        part.remove_prefix(1);
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back())))
        part.remove_suffix(1);
    // std::from_chars accepts a minus sign but not a plus sign, so the plus is dropped here.
    if (!part.empty() && part.front() == '+')
        part.remove_prefix(1);
    int v = 0;
    auto r = std::from_chars(part.data(), part.data() + part.size(), v);
    if (r.ec != std::errc() || r.ptr != part.data() + part.size())
        return 0;
    return v;
}

// Returns views into s, which must outlive them. There is always one part more than there are
// separators: "1,,2" gives "1", "" and "2", and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        std::size_t at = s.find(sep, start);
        out.push_back(
            s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return out;
        start = at + 1;
    }
}
}  // namespace

std::vector<int> SplitToIntArray(std::string_view s, char separator) {
    std::vector<int> out;
    // Without this test Split would hand back one empty part and the result would be a single 0
    // instead of no numbers.
    if (s.empty())
        return out;
    for (auto part : Split(s, separator))
        out.push_back(ParseInt(part));
    return out;
}

std::vector<std::vector<int>> SplitTo2IntArray(std::string_view s, char first, char second) {
    std::vector<std::vector<int>> out;
    if (s.empty())
        return out;
    // An empty group keeps its place as an empty row: "1,2;;3" split by ';' and ',' gives {1,2},
    // {} and {3}.
    for (auto part : Split(s, first))
        out.push_back(SplitToIntArray(part, second));
    return out;
}

bool CreateAsDirectory(const std::string& path, bool isFile) {
    std::filesystem::path p(path);
    if (isFile)
        p = p.parent_path();
    // A bare file name has no parent folder, so there is nothing to create and the call succeeds.
    if (p.empty())
        return true;
    std::error_code ec;
    // The return value is ignored because it is false for a folder that already exists. Success is
    // judged by the error code and by the folder being there afterwards.
    std::filesystem::create_directories(p, ec);
    return !ec && std::filesystem::is_directory(p, ec);
}

// Start with position 0 and pass the same variable again until nothing is returned. For "a\r\n\nb"
// the first call returns "a" and sets position to 3; the second skips the empty line, returns "b"
// and sets it to 5, the end.
std::optional<std::string> ReadLine(std::string_view text, int& position) {
    if (position < 0 || static_cast<std::size_t>(position) >= text.size())
        return std::nullopt;
    std::size_t start = static_cast<std::size_t>(position);
    for (std::size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        // A line break right at the start means an empty line; moving start along with i also
        // skips both halves of a "\r\n".
        if (i == start) {
            ++start;  // empty lines are skipped
            continue;
        }
        std::string line(text.substr(start, i - start));
        std::size_t next = i + 1;
        // Takes "\r\n" as one break, so position lands on the next line's first character.
        if (c == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        position = static_cast<int>(next);
        return line;
    }
    // The last line needs no line break. Position moves to the end even when only empty lines were
    // left, so the next call stops at once.
    position = static_cast<int>(text.size());
    if (start >= text.size())
        return std::nullopt;
    return std::string(text.substr(start));
}

}  // namespace StringExtension
