#pragma once

#include <string_view>

namespace eng {

// FNV-1a 32-bit over the UTF-8 bytes, reinterpreted as int. Stable across runs and builds;
// the animator uses it for parameter ids.
int StringToHash(std::string_view text);

}  // namespace eng
