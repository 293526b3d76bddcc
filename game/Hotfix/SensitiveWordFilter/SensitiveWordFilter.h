#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

// Masks banned words of a player's text with "*". One filter per run: its state is static and
// filled once from a text asset of one word per line. Matching works on UTF-16 code units,
// lower-cased one at a time, and skips the ignored characters (punctuation, spaces, "*") lying
// between a word's letters; a match is masked together with what it skipped, and the text keeps
// its length in code units.
class SensitiveWordFilter {
public:
    struct Node {
        std::map<char16_t, std::unique_ptr<Node>> Children;
        bool IsEnd = false;
    };

    // Starts loading the list from the default package's text asset `assetName` and returns at
    // once; nothing when a list is loaded. A failed load is logged and tried again next call.
    static void LoadWordListAsync(const std::string& assetName);

    // The UTF-8 text with every match masked; the same bytes when nothing matched.
    static std::string Replace(const std::string& text);
    static std::u16string Replace(const std::u16string& text);

    // The input without ignored characters, and for each kept unit its input position; true when
    // something is left.
    static bool Purify(const std::u16string& input, std::u16string& cleaned,
                       std::vector<int>& indexMap);
    // From every start, the shortest listed word: (start, end) in the cleaned text, end included.
    static std::vector<std::pair<int, int>> MatchAll(const std::u16string& cleaned);

    static bool IsInited();
    static void SetIsInited(bool value);

    // Splits a list's text into its words (CR and LF, trimmed, lower-cased, blanks skipped) and
    // adds them, with the ignored set; returns how many lines gave a word.
    static int AddWords(std::string_view text);

    // Empties the list and the ignored set (tests only: a run loads one list).
    static void ResetForTests();

private:
    static eng::Task<> LoadWordList(std::string assetName);
    static void AddIgnoredChars();
    static void Insert(const std::u16string& word);

    static Node _root;
    static std::set<char16_t> _ignoreChars;
    static bool _isInited;
};

}  // namespace Marrowfen::Quillory
