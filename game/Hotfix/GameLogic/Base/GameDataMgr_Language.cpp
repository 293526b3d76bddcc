// Language texts: the device's language, table lookups and piecewise translation.
#include <algorithm>
#include <cctype>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "engine/platform/device.h"

namespace Marrowfen::Quillory {

namespace {

// UTF-8 to UTF-16 code units; an invalid byte becomes U+FFFD.
std::u16string ToUtf16(const std::string& s) {
    std::u16string out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // These values stand for a byte that fits no branch below, including a lead byte cut off
        // by the end of the string: one replacement character, then on by a single byte.
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
            cp = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
            // For the bytes E4 B8 AD the three parts are 0x4000, 0x0E00 and 0x2D, which gives
            // U+4E2D.
            cp = (c & 0x0Fu) << 12 | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6 |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            len = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
            cp = (c & 0x07u) << 18 | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12 |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6 |
                 (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            len = 4;
        }
        i += len;
        // Code points above 0xFFFF take two units: U+1F600 leaves 0xF600 after the subtraction and
        // becomes D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Turns a piece cut from UTF-16 back into the UTF-8 form in which the language table is searched.
std::string ToUtf8(const std::u16string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // A high unit followed by a low one is joined into one code point, and the extra increment
        // skips the second unit.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | cp >> 6));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | cp >> 12));
            out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | cp >> 18));
            out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Covers just the main ideograph block; kana and full-width punctuation do not count.
bool IsCjk(char16_t c) {
    return c >= 0x4E00 && c <= 0x9FFF;
}

}  // namespace

// "zh_CN", "zh_SG" and "zh_Hans…" (either separator) are Simplified Chinese; Traditional
// Chinese and every other language are not. LANGUAGE may list several: the first counts.
bool GameDataMgr::IsSimplifiedChineseLanguage(std::string language) {
    language = language.substr(0, language.find(':'));
    std::string lower;
    // tolower is undefined for negative values, hence the cast to unsigned char.
    for (char c : language)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    std::replace(lower.begin(), lower.end(), '-', '_');
    // rfind with position 0 tests the prefix only, so a value such as zh_CN.UTF-8 still matches.
    auto starts = [&](const char* p) { return lower.rfind(p, 0) == 0; };
    return starts("zh_cn") || starts("zh_sg") || starts("zh_hans") || lower == "chinesesimplified";
}

// Has to run once ConfigTables is set, and again if the tables change; until then
// TryGetSplitTranslatedText can't split anything. The cache is cleared too, because its texts were
// built from the former rows.
void GameDataMgr::InitLanguageSplitIndex() {
    _languageKeySet.clear();
    _maxLanguageKeyLength = 0;
    _splitTranslateCache.clear();
    languageKeySetBuilt_ = ConfigTables != nullptr;
    if (!ConfigTables)
        return;
    for (const auto* row : ConfigTables->TbLanguage().DataList()) {
        std::u16string key = ToUtf16(row->Id);
        // Length is counted in UTF-16 units, the same measure used to cut pieces during the split.
        _maxLanguageKeyLength = std::max(_maxLanguageKeyLength, static_cast<int>(key.size()));
        _languageKeySet.insert(std::move(key));
    }
}

// Without an engine the language is empty, which is not Simplified Chinese, so the En text is
// chosen.
std::string GameDataMgr::GetLanguageField(const cfg::Ferrowick::Language& row) const {
    eng::Engine* engine = eng::Engine::Current();
    std::string language = engine ? engine->Device().SystemLanguage() : std::string();
    return IsSimplifiedChineseLanguage(language) ? row.Cn : row.En;
}

bool GameDataMgr::ContainsCjkCharacter(const std::string& text) {
    std::u16string u = ToUtf16(text);
    return std::any_of(u.begin(), u.end(), IsCjk);
}

// Cuts the text greedily into known keys and joins their translations. With letters for
// characters, keys A, AB and C split ABC into AB and C. There is no backtracking: with A, AB and
// BC it takes AB, finds nothing for C and fails.
bool GameDataMgr::TryGetSplitTranslatedText(const std::string& text, std::string& result) {
    result.clear();
    if (!ContainsCjkCharacter(text))
        return false;
    if (auto it = _splitTranslateCache.find(text); it != _splitTranslateCache.end()) {
        result = it->second;
        return true;
    }
    if (!languageKeySetBuilt_ || _maxLanguageKeyLength <= 0 || !ConfigTables)
        return false;
    std::u16string u = ToUtf16(text);
    std::string out;
    std::size_t p = 0;
    while (p < u.size()) {
        std::size_t longest =
            std::min(static_cast<std::size_t>(_maxLanguageKeyLength), u.size() - p);
        const cfg::Ferrowick::Language* row = nullptr;
        std::size_t taken = 0;
        for (std::size_t len = longest; len >= 1; --len) {
            std::u16string piece = u.substr(p, len);
            // The set lookup filters out unknown pieces before the costlier conversion and table
            // search.
            if (_languageKeySet.count(piece) == 0)
                continue;
            row = ConfigTables->TbLanguage().GetOrDefault(ToUtf8(piece));
            if (row != nullptr) {
                taken = len;
                break;
            }
        }
        // One position without a key fails the whole text: the partial output is dropped, result
        // stays empty and nothing is cached.
        if (row == nullptr)
            return false;
        out += GetLanguageField(*row);
        p += taken;
    }
    // The cache takes its copy first, since out is moved away on the next line.
    _splitTranslateCache[text] = out;
    result = std::move(out);
    return true;
}

// Tries an exact row, then the split, then the row for the general error text, and finally returns
// an empty string. Unknown text is therefore not shown as it is; GetCurLanguageTextWithSelfDefault
// does that.
std::string GameDataMgr::GetCurLanguageText(const std::string& text) {
    if (text.empty() || !ConfigTables)
        return text;
    if (const auto* row = ConfigTables->TbLanguage().GetOrDefault(text))
        return GetLanguageField(*row);
    std::string split;
    if (TryGetSplitTranslatedText(text, split))
        return split;
    if (const auto* row = ConfigTables->TbLanguage().GetOrDefault("出错了"))
        return GetLanguageField(*row);
    return "";
}

// Shares the exact and split steps with GetCurLanguageText but hands back the input itself when
// both fail.
std::string GameDataMgr::GetCurLanguageTextWithSelfDefault(const std::string& text) {
    if (text.empty() || !ConfigTables)
        return text;
    if (const auto* row = ConfigTables->TbLanguage().GetOrDefault(text))
        return GetLanguageField(*row);
    std::string split;
    if (TryGetSplitTranslatedText(text, split))
        return split;
    return text;
}

}  // namespace Marrowfen::Quillory
