#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

using OrderedJson = nlohmann::ordered_json;

// Parses JSON text; on failure writes "line L, column C: <reason>" to *error.
std::optional<OrderedJson> ParseJsonText(std::string_view text, std::string* error);

// Whole file as bytes, or none when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);

// Writes through a temporary file and a rename, and only when the bytes differ, so unchanged
// outputs keep their times. Returns false when the file could not be written.
bool WriteFileIfChanged(const std::filesystem::path& file, std::string_view bytes);
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace eng
