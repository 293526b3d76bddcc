/*
 * Finds listed words in a text with a trie and overwrites them with "*". Loading waits for the
 * text asset and hands it to AddWords, which cuts it into lower-cased words for Insert. Replace
 * then has Purify drop the ignored characters and note where each kept unit came from, has
 * MatchAll walk the trie over the cleaned text, and uses the noted positions to mask the original.
 * The trie, the ignored set and the loaded flag are static and have no lock, so loading and
 * replacing must not overlap on different threads.
 */
#include "Hotfix/SensitiveWordFilter/SensitiveWordFilter.h"

#include <fmt/format.h>

#include <functional>

#include "Hotfix/SensitiveWordFilter/FilterText.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

SensitiveWordFilter::Node SensitiveWordFilter::_root;
std::set<char16_t> SensitiveWordFilter::_ignoreChars;
bool SensitiveWordFilter::_isInited = false;

namespace {

// The characters matching skips, in their stored order.
constexpr char16_t kIgnored[] = {
    u' ',      u'@',      u'#',      u'$',      u'%',      u'^',      u'&',      u'*',
    u'(',      u')',      u'-',      u'_',      u'=',      u'+',      u'[',      u']',
    u'{',      u'}',      u'|',      u'\\',     u';',      u':',      u'\'',     u'"',
    u',',      u'<',      u'>',      u'.',      u'/',      u'?',      u'!',      u'~',
    u'`',      u'\uFFE5', u'\uFF08', u'\uFF09', u'\u3002', u'\uFF0C', u'\uFF1F', u'\uFF01',
    u'\uFF1A', u'\u201D', u'\u3011', u'\u3010',
};

}  // namespace

bool SensitiveWordFilter::IsInited() {
    return _isInited;
}

// Changes the flag alone, not the words: true makes LoadWordListAsync return without loading,
// false lets it load again on top of the present trie.
void SensitiveWordFilter::SetIsInited(bool value) {
    _isInited = value;
}

void SensitiveWordFilter::ResetForTests() {
    _root.Children.clear();
    _root.IsEnd = false;
    _ignoreChars.clear();
    _isInited = false;
}

// Runs on each load and each AddWords call; the set drops repeats.
void SensitiveWordFilter::AddIgnoredChars() {
    for (char16_t c : kIgnored)
        _ignoreChars.insert(c);
}

// Words with a common start share nodes, and IsEnd marks where one ends, so "bad" and "badge" use
// one path with two marks. The word must already be lower-cased, because MatchAll looks up
// lower-cased units.
void SensitiveWordFilter::Insert(const std::u16string& word) {
    Node* node = &_root;
    for (char16_t c : word) {
        auto& child = node->Children[c];
        if (!child)
            child = std::make_unique<Node>();
        node = child.get();
    }
    node->IsEnd = true;
}

int SensitiveWordFilter::AddWords(std::string_view text) {
    AddIgnoredChars();
    const std::u16string all = FilterText::ToUtf16(text);
    int count = 0;
    std::size_t start = 0;
    // start may equal the size, which gives one last empty piece. "Foo\r\nbar" yields "foo", an
    // empty piece between CR and LF, and "bar"; start is then 9, past the size of 8, and the count
    // is 2.
    while (start <= all.size()) {
        std::size_t end = all.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos)
            end = all.size();
        std::u16string word(FilterText::Trim(std::u16string_view(all).substr(start, end - start)));
        for (char16_t& c : word)
            c = FilterText::Lower(c);
        if (!word.empty()) {
            // A repeated word leaves the trie as it is but is still counted.
            Insert(word);
            ++count;
        }
        start = end + 1;
    }
    return count;
}

void SensitiveWordFilter::LoadWordListAsync(const std::string& assetName) {
    // The flag is set only once a load has finished, so calls made during a load start further
    // ones.
    if (_isInited)
        return;
    LoadWordList(assetName).Forget();
}

// Takes the name by value: the coroutine outlives the call that started it, and a reference could
// dangle after the wait.
eng::Task<> SensitiveWordFilter::LoadWordList(std::string assetName) {
    AddIgnoredChars();
    std::shared_ptr<eng::AssetHandle> handle;
    // Without a default package the handle stays null, and the code runs on to the error log
    // below.
    if (eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage())
        handle = package->LoadAssetAsync(assetName);
    if (handle) {
        // The wait is built apart from the co_await (g++ 12 mishandles a capturing lambda inside
        // a co_await expression).
        const eng::AsyncOperation* load = handle.get();
        // The raw pointer stays valid during the wait because handle, kept in the coroutine's
        // frame, owns the object.
        std::function<bool()> loaded = [load] { return load->IsDone(); };
        auto wait = eng::WaitUntil(std::move(loaded));
        co_await std::move(wait);
    }
    std::shared_ptr<const eng::TextAsset> text;
    if (handle && handle->Succeeded())
        text = handle->GetAsset<eng::TextAsset>();
    if (handle)
        handle->Release();
    if (!text) {
        eng::LogError("敏感词加载失败: " + assetName);
        co_return;
    }
    // A second load started before this one ended adds the same words again, which changes
    // nothing.
    const int count = AddWords(text->Text());
    // Set after the words are in; a failed load has returned above with the flag still false,
    // which is what allows another try.
    _isInited = true;
    eng::LogInfo(fmt::format("✅ 敏感词加载完成：{0} 个", count));
}

// cleaned[k] came from input[indexMap[k]]. The positions only increase, so a range in the cleaned
// text maps to a range in the input.
bool SensitiveWordFilter::Purify(const std::u16string& input, std::u16string& cleaned,
                                 std::vector<int>& indexMap) {
    cleaned.clear();
    indexMap.clear();
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (_ignoreChars.count(input[i]) != 0)
            continue;
        cleaned.push_back(input[i]);
        indexMap.push_back(static_cast<int>(i));
    }
    return !cleaned.empty();
}

// Matches may overlap, since each position is tried as a start even inside an earlier match.
std::vector<std::pair<int, int>> SensitiveWordFilter::MatchAll(const std::u16string& cleaned) {
    std::vector<std::pair<int, int>> matches;
    const int n = static_cast<int>(cleaned.size());
    for (int i = 0; i < n; ++i) {
        const Node* node = &_root;
        for (int j = i; j < n; ++j) {
            auto it = node->Children.find(FilterText::Lower(cleaned[j]));
            if (it == node->Children.end())
                break;
            node = it->second.get();
            if (node->IsEnd) {
                matches.emplace_back(i, j);
                // Stopping at the shortest word means that with "bad" and "badge" listed, "badge"
                // gives (0, 2) and only its first three letters are masked.
                break;
            }
        }
    }
    return matches;
}

std::u16string SensitiveWordFilter::Replace(const std::u16string& text) {
    if (text.empty())
        return text;
    std::u16string cleaned;
    std::vector<int> map;
    if (!Purify(text, cleaned, map))
        return text;
    const auto matches = MatchAll(cleaned);
    if (matches.empty())
        return text;
    std::u16string out = text;
    // With "bad" listed, "b-ad" is cleaned to "bad" with map {0, 2, 3}; the match (0, 2) masks
    // positions 0 to 3, giving "****". Overlapping matches just write "*" twice.
    for (const auto& [start, end] : matches)
        for (int p = map[start]; p <= map[end]; ++p)
            out[p] = u'*';
    return out;
}

std::string SensitiveWordFilter::Replace(const std::string& text) {
    // Until a list is loaded the trie is empty and text passes through unmasked.
    if (text.empty() || _root.Children.empty())
        return text;
    const std::u16string units = FilterText::ToUtf16(text);
    std::u16string masked = Replace(units);
    // Returning the original keeps even malformed bytes as they were; after a match, re-encoding
    // writes them as U+FFFD.
    if (masked == units)
        return text;
    return FilterText::ToUtf8(masked);
}

}  // namespace Marrowfen::Quillory
