#pragma once

#include <string>
#include <string_view>

// The name filter's character rules: text as UTF-16 code units, one lower-casing and one white
// space set that never depend on the process's locale.
namespace Marrowfen::Quillory::FilterText {

// Strict UTF-8 decoding; each byte that does not start a well-formed sequence (overlong forms,
// surrogates and values past U+10FFFF included) becomes one U+FFFD.
std::u16string ToUtf16(std::string_view text);
// A lone surrogate is written as U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Simple lower-casing of one code unit: Latin (ASCII, Latin-1, Latin Extended-A), Greek, Cyrillic
// and full-width Latin capitals; every other unit, surrogates included, is returned as it is.
char16_t Lower(char16_t c);
// Unicode white space: U+0009-000D, U+0020, U+0085, U+00A0, U+1680, U+2000-200A, U+2028, U+2029,
// U+202F, U+205F, U+3000.
bool IsSpace(char16_t c);
std::u16string_view Trim(std::u16string_view text);

}  // namespace Marrowfen::Quillory::FilterText
