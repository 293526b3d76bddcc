/*
 * Checks a word filter that replaces each listed word in a text with asterisks, one for each
 * UTF-16 unit. The list is given either as text through AddWords or as an asset loaded over
 * several frames by LoadWordListAsync. Replace first reduces the text to its significant
 * characters, lower-cased, finds the words there, and maps each match back to the original
 * positions, so separators inside a match are masked too. The filter is static and shared by the
 * process, so the fixture clears it around each test.
 */
#include "Hotfix/SensitiveWordFilter/SensitiveWordFilter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Hotfix/SensitiveWordFilter/FilterText.h"
#include "tests/engine/assets/package_fixture.h"

namespace {

using Marrowfen::Quillory::SensitiveWordFilter;

// Each case loads its own list into a fresh filter.
class FilterTest : public PackageTest {
protected:
    FilterTest() { SensitiveWordFilter::ResetForTests(); }
    // This runs before the base fixture is torn down, so the next test cannot inherit a word list.
    ~FilterTest() override { SensitiveWordFilter::ResetForTests(); }

    // The list as the asset of a scratch package, loaded the way the settings screen loads it.
    void LoadList(const std::string& text) {
        content.Write("Bundles/Text/sensitive_words.txt", text);
        BuildContent();
        auto& package = InitOffline();
        eng::Engine::Current()->Assets().SetDefaultPackage(package);
        SensitiveWordFilter::LoadWordListAsync("sensitive_words");
        // Loading completes over later frames. The limit lets a failed load end as a failed check
        // instead of an endless loop.
        for (int i = 0; i < 100 && !SensitiveWordFilter::IsInited(); ++i)
            Step();
    }

    int CountLogs(eng::LogType type, const std::string& text) {
        int n = 0;
        for (const auto& m : logs().messages)
            n += m.type == type && m.text.find(text) != std::string::npos;
        return n;
    }
};

struct Case {
    const char* list;
    const char* text;
    const char* expected;
};

TEST_F(FilterTest, MasksEachMatchWithWhatItSkippedAndKeepsEverythingElse) {
    // Matching ignores case and skips separators, but a mask covers the whole stretch: "a.b c" has
    // three letters and becomes five asterisks. With both "ab" and "abc" listed, the shorter word
    // wins and "cd" stays. Text outside a match keeps its case and punctuation.
    const Case cases[] = {
        {"abc", "xAbCy", "x***y"},
        {"abc", "a.b c", "*****"},
        {"ab\nabc", "abcd", "**cd"},
        {"abc", " .,!*", " .,!*"},
        {"abc", "", ""},
        {"abc", "nothing here", "nothing here"},
        // Words of the list are trimmed and lower-cased as well.
        {"  ABC \t", "xabcx", "x***x"},
        {"官方", "我是官方人员", "我是**人员"},
        {"官方", "官。方", "***"},
        // A pair of code units is kept whole beside a mask.
        {"abc",
         "\xF0\x9F\x98\x80"
         "abc",
         "\xF0\x9F\x98\x80***"},
        // Full-width and accented capitals lower-case without the locale.
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "***"},
        {"\xEF\xBD\x81\xEF\xBD\x82", "\xEF\xBC\xA1\xEF\xBC\xA2", "**"},
    };
    for (const Case& c : cases) {
        SensitiveWordFilter::ResetForTests();
        SensitiveWordFilter::AddWords(c.list);
        EXPECT_EQ(SensitiveWordFilter::Replace(std::string(c.text)), c.expected)
            << c.list << " / " << c.text;
    }
}

TEST_F(FilterTest, MaskingCanJoinLettersIntoANewMatchUntilTheTextIsStable) {
    SensitiveWordFilter::AddWords("b\nac");
    std::string text = "abc";
    text = SensitiveWordFilter::Replace(text);
    // One pass masks "b". The asterisk is itself a skipped character, so the next pass sees "ac"
    // across it and masks all three positions. One call to Replace does not repeat until the text
    // is stable.
    EXPECT_EQ(text, "a*c");
    text = SensitiveWordFilter::Replace(text);
    EXPECT_EQ(text, "***");
    EXPECT_EQ(SensitiveWordFilter::Replace(text), "***");
}

TEST_F(FilterTest, WindowsLineEndsAndBlankLinesGiveTheSameWords) {
    EXPECT_EQ(SensitiveWordFilter::AddWords("abc\r\n\r\n  \r\nxyz\r\n"), 2);
    SensitiveWordFilter::ResetForTests();
    EXPECT_EQ(SensitiveWordFilter::AddWords("abc\nxyz"), 2);
}

TEST_F(FilterTest, PurifyMapsEachKeptUnitToItsInputPosition) {
    SensitiveWordFilter::AddWords("");
    std::u16string cleaned;
    std::vector<int> map;
    EXPECT_TRUE(SensitiveWordFilter::Purify(u"a. b!c", cleaned, map));
    EXPECT_EQ(cleaned, u"abc");
    // The units sit at 0, 3 and 5 because the dot, the space and the exclamation mark between them
    // are skipped. Purify returns false when nothing is left.
    EXPECT_EQ(map, (std::vector<int>{0, 3, 5}));
    EXPECT_FALSE(SensitiveWordFilter::Purify(u" ,.", cleaned, map));
}

TEST_F(FilterTest, MatchAllGivesTheShortestWordFromEachStartAndOverlaps) {
    SensitiveWordFilter::AddWords("ab\nabc\nbc");
    const auto matches = SensitiveWordFilter::MatchAll(u"abcd");
    // Each pair holds the first and last index, both included. From 0 the shortest word is "ab",
    // so "abc" is not listed, and "bc" from 1 is reported although it overlaps.
    EXPECT_EQ(matches, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
}

TEST_F(FilterTest, TheProcessLocaleChangesNoResult) {
    SensitiveWordFilter::AddWords("title");
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    const std::string saved = old ? old : "C";
    // Under a Turkish locale a locale-aware lower-casing would turn "I" into a dotless i.
    const bool turkish = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
    EXPECT_EQ(SensitiveWordFilter::Replace(std::string("TITLE")), "*****");
    std::setlocale(LC_ALL, saved.c_str());
    if (!turkish)
        GTEST_LOG_(INFO) << "no Turkish locale installed: checked under the current one";
}

TEST_F(FilterTest, BadBytesBecomeReplacementCharactersOnlyWhenSomethingIsMasked) {
    SensitiveWordFilter::AddWords("abc");
    // Without a match the input comes back byte for byte, even if it is not valid UTF-8. With a
    // match the text is rebuilt, and the bad byte becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(SensitiveWordFilter::Replace(std::string("x\xFFy")), "x\xFFy");
    EXPECT_EQ(SensitiveWordFilter::Replace(std::string("abc\xFF")), "***\xEF\xBF\xBD");
}

TEST_F(FilterTest, LoadsTheTextAssetOnceAndLogsTheWordCount) {
    LoadList("admin\n\n官方\r\n");
    ASSERT_TRUE(SensitiveWordFilter::IsInited());
    EXPECT_EQ(CountLogs(eng::LogType::Log, "✅ 敏感词加载完成：2 个"), 1);
    // Five letters and two Chinese characters give seven asterisks, so the mask counts characters
    // and not the eleven bytes.
    EXPECT_EQ(SensitiveWordFilter::Replace(std::string("Admin官方")), "*******");
    SensitiveWordFilter::LoadWordListAsync("sensitive_words");
    Step();
    // The count is still 1, so a second request after a successful load does not load the list
    // again.
    EXPECT_EQ(CountLogs(eng::LogType::Log, "敏感词加载完成"), 1);
}

TEST_F(FilterTest, AFailedLoadLeavesTextsUnchangedAndIsRetriedAtTheNextCall) {
    // The package contains only "other", so the first request names an asset that does not exist.
    content.Write("Bundles/Text/other.txt", "abc");
    BuildContent();
    auto& package = InitOffline();
    eng::Engine::Current()->Assets().SetDefaultPackage(package);
    SensitiveWordFilter::LoadWordListAsync("sensitive_words");
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_FALSE(SensitiveWordFilter::IsInited());
    EXPECT_EQ(CountLogs(eng::LogType::Error, "敏感词加载失败: sensitive_words"), 1);
    EXPECT_EQ(SensitiveWordFilter::Replace(std::string("abc")), "abc");
    // The failure left the filter uninitialised, so this call starts a new load, and it may name a
    // different asset.
    SensitiveWordFilter::LoadWordListAsync("other");
    for (int i = 0; i < 20 && !SensitiveWordFilter::IsInited(); ++i)
        Step();
    EXPECT_TRUE(SensitiveWordFilter::IsInited());
    EXPECT_EQ(SensitiveWordFilter::Replace(std::string("abc")), "***");
}

}  // namespace

namespace {

TEST_F(FilterTest, TheShippedListMasksStaffNamesAndLeavesOrdinaryNames) {
    std::ifstream in(std::filesystem::path(FERROWICK_SOURCE_DIR) /
                     "content/Bundles/Text/sensitive_words.txt");
    ASSERT_TRUE(in);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(SensitiveWordFilter::AddWords(text), 10);
    // No entry so short that it would mask ordinary names.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Lengths are measured in UTF-16 units, so a two-character Chinese word counts as 2 and
        // not as its six bytes.
        const std::u16string word = Marrowfen::Quillory::FilterText::ToUtf16(line);
        // Words that start at U+3000 or above may have two characters, others need three. A blank
        // line in the list fails too, since its length is 0.
        const bool cjk = !word.empty() && word[0] >= 0x3000;
        EXPECT_GE(word.size(), cjk ? 2u : 3u) << line;
    }
    EXPECT_EQ(SensitiveWordFilter::Replace(std::string("Varn Shooter")), "Varn Shooter");
    EXPECT_EQ(SensitiveWordFilter::Replace(std::string("Varn Shooter官方")), "Varn Shooter**");
    // Five letters and four dots make nine asterisks, so dots between the letters do not hide the
    // name.
    EXPECT_EQ(SensitiveWordFilter::Replace(std::string("A.d.M.i.N")), "*********");
}

}  // namespace
