// Any bytes as a player's name against a small word list: the masked text keeps its length in
// UTF-16 code units, changes only by turning units into "*", and a second pass never unmasks.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Hotfix/SensitiveWordFilter/FilterText.h"
#include "Hotfix/SensitiveWordFilter/SensitiveWordFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Marrowfen::Quillory;
    if (!SensitiveWordFilter::IsInited()) {
        SensitiveWordFilter::AddWords("abc\nab\nb\nac\n官方\n\xF0\x9F\x98\x80x\nTITLE\n");
        SensitiveWordFilter::SetIsInited(true);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::u16string before = FilterText::ToUtf16(text);
    const std::string once = SensitiveWordFilter::Replace(text);
    const std::u16string after = FilterText::ToUtf16(once);
    if (once == text)
        return 0;
    if (after.size() != before.size()) {
        std::fprintf(stderr, "the masked text changed its length\n");
        std::abort();
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i] && after[i] != u'*') {
            std::fprintf(stderr, "unit %zu changed into something other than *\n", i);
            std::abort();
        }
    }
    const std::u16string twice = FilterText::ToUtf16(SensitiveWordFilter::Replace(once));
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] == u'*' && twice[i] != u'*') {
            std::fprintf(stderr, "a second pass unmasked unit %zu\n", i);
            std::abort();
        }
    }
    return 0;
}
