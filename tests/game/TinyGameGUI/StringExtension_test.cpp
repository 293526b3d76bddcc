/*
 * Checks the string and path helpers, mostly through tables of inputs with expected results.
 * Together they pin the rules callers depend on: absent text is accepted by the tests for
 * emptiness and equality, bad numbers turn into 0, and malformed hex or format indexes throw. The
 * path helpers that ask the engine for its folders run under a fixture of their own, while the
 * others need no engine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TinyGameGUI/Runtime/PathHelper.h"
#include "TinyGameGUI/Runtime/StringExtension.h"
#include "engine/core/errors.h"
#include "tests/support/engine_fixture.h"

namespace se = StringExtension;
using KpTinyGameGUI::Runtime::PathHelper;

// The lower-case word "null" counts as blank but not as empty, and the match is case-sensitive, so
// "Null" is ordinary text.
TEST(StringExtension, TextTestsTreatAbsentBlankAndNullWords) {
    struct Case {
        std::optional<std::string_view> text;
        bool nullOrEmpty, nullOrWhite;
    };
    const Case cases[] = {
        {std::nullopt, true, true}, {"", true, true},       {"  \t\n", false, true},
        {"null", false, true},      {"Null", false, false}, {"a", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? std::string(*c.text) : "<absent>");
        EXPECT_EQ(se::IsNullOrEmpty(c.text), c.nullOrEmpty);
        EXPECT_EQ(se::IsNotNullOrEmpty(c.text), !c.nullOrEmpty);
        EXPECT_EQ(se::IsNullOrWhiteSpace(c.text), c.nullOrWhite);
        EXPECT_EQ(se::IsNotNullOrWhiteSpace(c.text), !c.nullOrWhite);
    }
}

// Comparison is by exact bytes. The unequal pairs differ in length, in the last character and in
// the first, so a shortcut that skips one of these checks is caught.
TEST(StringExtension, EqualsFastAndOrdinalAffixes) {
    EXPECT_TRUE(se::EqualsFast(std::nullopt, std::nullopt));
    EXPECT_FALSE(se::EqualsFast("a", std::nullopt));
    EXPECT_FALSE(se::EqualsFast("abc", "abcd"));
    EXPECT_FALSE(se::EqualsFast("abc", "abC"));
    EXPECT_FALSE(se::EqualsFast("xbc", "abc"));
    EXPECT_TRUE(se::EqualsFast("碎片", "碎片"));
    EXPECT_TRUE(se::StartsWithFast("abc", ""));
    EXPECT_TRUE(se::EndsWithFast("abc", "bc"));
    EXPECT_FALSE(se::StartsWithFast("abc", "B"));
}

// The position is passed by reference and moves past each line read, ending at the text's length,
// here 10. Breaks may be \r\n, \n or a lone \r, and a run of them never yields an empty line.
TEST(StringExtension, ReadLineSkipsEmptyLinesAndBothBreakKinds) {
    const std::string text = "a\r\n\r\nb\nc\rd";
    int pos = 0;
    std::vector<std::string> lines;
    while (auto line = se::ReadLine(text, pos))
        lines.push_back(*line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(pos, static_cast<int>(text.size()));
    // A negative position gives no line rather than reading before the text.
    int negative = -1;
    EXPECT_FALSE(se::ReadLine(text, negative));
    int trailing = 0;
    EXPECT_EQ(se::ReadLine("x\n\n", trailing), "x");
    EXPECT_FALSE(se::ReadLine("x\n\n", trailing));
}

TEST(StringExtension, ConversionsFollowTheirRules) {
    EXPECT_EQ(se::SplitToIntArray("1,x,3", ','), (std::vector<int>{1, 0, 3}));
    // Items keep their places: spaces around -4 are ignored, the empty item becomes 0, and
    // 99999999999 becomes 0 because it exceeds the int range. Empty text gives an empty list, not
    // a single 0.
    EXPECT_EQ(se::SplitToIntArray(" -4 ,,99999999999", ','), (std::vector<int>{-4, 0, 0}));
    EXPECT_TRUE(se::SplitToIntArray("", ',').empty());
    // The first separator splits the groups and the second the numbers inside a group.
    EXPECT_EQ(se::SplitTo2IntArray("1_2|3", '|', '_'),
              (std::vector<std::vector<int>>{{1, 2}, {3}}));
    EXPECT_TRUE(se::SplitTo2IntArray("", '|', '_').empty());
    struct Snake {
        const char* in;
        const char* out;
    };
    const Snake snakes[] = {{"HelloWorld", "hello_world"},
                            {"__MyID2Go", "__my_id2_go"},
                            {"already_snake", "already_snake"},
                            {"A", "a"}};
    for (const auto& s : snakes)
        EXPECT_EQ(se::ConvertToSnakeCase(s.in), s.out) << s.in;
    // Removes the Chinese characters but keeps the full-width exclamation mark and the space.
    EXPECT_EQ(se::TrimZhCn("Lv.3 碎片不足！"), "Lv.3 ！");
    EXPECT_EQ(se::TrimEmpty(" a\tb\r\nc "), "abc");
    // Doubled braces stand for one literal brace, and an index may be used more than once.
    EXPECT_EQ(se::Format("{0}/{1} {{x}} {0}", {"3", "12"}), "3/12 {x} 3");
    EXPECT_THROW(se::Format("{2}", {"a"}), eng::ArgumentError);
    EXPECT_EQ(se::ToUtf8("é"), (std::vector<std::uint8_t>{0xC3, 0xA9}));
}

TEST(StringExtension, HexToBytesReadsPairsAndKeepsTheKeyOutOfItsError) {
    EXPECT_EQ(se::HexToBytes("00fFa1"), (std::vector<std::uint8_t>{0x00, 0xFF, 0xA1}));
    EXPECT_TRUE(se::HexToBytes("").empty());
    try {
        se::HexToBytes("abc12");
        FAIL();
    } catch (const eng::ArgumentError& e) {
        // The message gives the number of digits instead of the text, so a key does not end up in
        // logs.
        EXPECT_EQ(std::string(e.what()), "The binary key cannot have an odd number of digits: 5");
    }
    EXPECT_THROW(se::HexToBytes("zz"), eng::ArgumentError);
}

TEST(StringExtension, CreateAsDirectoryMakesParentsFirst) {
    auto base = std::filesystem::temp_directory_path() / "ferrowick-se-test";
    // Clears what an interrupted earlier run may have left, as existing folders would hide a
    // failure to create them.
    std::filesystem::remove_all(base);
    // With true the last part names a file, so just its parent folders are made. With false the
    // whole path becomes a folder.
    EXPECT_TRUE(se::CreateAsDirectory((base / "a/b/file.txt").string(), true));
    EXPECT_TRUE(std::filesystem::is_directory(base / "a/b"));
    EXPECT_FALSE(std::filesystem::exists(base / "a/b/file.txt"));
    EXPECT_TRUE(se::CreateAsDirectory((base / "c/d").string(), false));
    EXPECT_TRUE(std::filesystem::is_directory(base / "c/d"));
    std::filesystem::remove_all(base);
}

TEST(PathHelper, CombineAndNormalise) {
    struct Case {
        std::vector<std::string_view> parts;
        const char* out;
    };
    const Case cases[] = {
        {{"a", "b", "c.txt"}, "a/b/c.txt"},
        {{"a/", "b\\", "c"}, "a/b\\c"},
        {{"/abs", "b"}, "/absb"},  // a part beginning with a separator gets none after it
        {{"a", "/b"}, "a//b"},
        {{"only"}, "only"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        std::string got;
        // The length of a braced list is fixed at compile time, so each number of parts needs its
        // own call. A case with more than three parts would need another branch, since the default
        // passes on the first three.
        switch (c.parts.size()) {
            case 0:
                got = PathHelper::Combine({});
                break;
            case 1:
                got = PathHelper::Combine({c.parts[0]});
                break;
            case 2:
                got = PathHelper::Combine({c.parts[0], c.parts[1]});
                break;
            default:
                got = PathHelper::Combine({c.parts[0], c.parts[1], c.parts[2]});
                break;
        }
        EXPECT_EQ(got, c.out);
    }
    EXPECT_EQ(PathHelper::NormalizePath("a\\b\\c"), "a/b/c");
    EXPECT_EQ(PathHelper::GetPlatformName(), "Android");
}

class PathHelperEngine : public EngineTest {};

TEST_F(PathHelperEngine, HotfixPathIsPersistentFolderAndProductName) {
    // The path ends with a slash, so a file name can be appended directly.
    EXPECT_EQ(PathHelper::AppHotfixResPath(),
              engine().Device().PersistentDataPath() + "/Ferrowick/");
    EXPECT_EQ(PathHelper::AppResPath().find('\\'), std::string::npos);
    EXPECT_EQ(PathHelper::AppResPath4Web(), PathHelper::AppResPath());
}
