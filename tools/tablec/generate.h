#pragma once

#include <map>
#include <string>

#include "schema.h"

namespace tablec {

// The game's row, table and enumeration code and the root, generated from the schema; keys are
// paths relative to the repository root.
std::map<std::string, std::string> GenerateCode(const Schema& schema);

// Compares texts ignoring all whitespace (the committed files are clang-formatted).
bool SameIgnoringWhitespace(const std::string& a, const std::string& b);

}  // namespace tablec
