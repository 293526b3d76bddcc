#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text tests and conversions used across the game. Comparisons are ordinal. An absent text
// (std::nullopt) stands for "no text".
namespace StringExtension {

using Text = std::optional<std::string_view>;

bool IsNullOrEmpty(Text s);
bool IsNotNullOrEmpty(Text s);
// Absent, blank, or the text "null".
bool IsNullOrWhiteSpace(Text s);
bool IsNotNullOrWhiteSpace(Text s);
// Both absent: true; one absent or lengths differ: false; else compared from the last character.
bool EqualsFast(Text a, Text b);
bool StartsWithFast(std::string_view s, std::string_view part);
bool EndsWithFast(std::string_view s, std::string_view part);

// The bytes of the text (texts are UTF-8 throughout, the platform's default encoding).
std::vector<std::uint8_t> ToBytes(std::string_view s);
std::vector<std::uint8_t> ToByteArray(std::string_view s);
std::vector<std::uint8_t> ToUtf8(std::string_view s);
// Two hexadecimal digits per byte; an odd digit count or a non-digit throws eng::ArgumentError.
std::vector<std::uint8_t> HexToBytes(std::string_view hex);
// "{0}", "{1}" ... replaced by the arguments; "{{" and "}}" give braces.
std::string Format(std::string_view pattern, const std::vector<std::string>& args);

// Without line feeds, spaces, tabs and carriage returns.
std::string TrimEmpty(std::string_view s);
std::string ConvertToSnakeCase(std::string_view s);
// Without the characters U+4E00 to U+9FA5.
std::string TrimZhCn(std::string_view s);
// Whole numbers between separators, 0 where a part does not parse; empty input gives none.
std::vector<int> SplitToIntArray(std::string_view s, char separator);
std::vector<std::vector<int>> SplitTo2IntArray(std::string_view s, char first, char second);
// Creates the folder (for a file path its parent folder), parents first. False on failure.
bool CreateAsDirectory(const std::string& path, bool isFile);
// The next non-empty line from position (moved past it); none at or past the end.
std::optional<std::string> ReadLine(std::string_view text, int& position);

}  // namespace StringExtension
