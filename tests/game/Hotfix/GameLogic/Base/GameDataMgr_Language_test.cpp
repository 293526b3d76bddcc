/*
 * Checks how the profile manager turns a text key into display text and how it picks the language.
 * A fixture writes a small language table, Language() rebuilds the engine with a device locale,
 * and Load() then returns a manager reading both. The texts run from whole-row matches through
 * piecewise ones to the fallback row, and a separate table of locale names tests the static
 * classifiers without a manager.
 */
#include <gtest/gtest.h>

#include "ProfileFixture.h"

namespace profile_test {
namespace {

using namespace Marrowfen::Quillory;

// Keys 甲乙, 甲乙丙, 丙丁 (A B, A B C, C D for four characters), 金币, 数量 and the fallback row.
class GameDataMgrLanguage : public ProfileTest {
protected:
    GameDataMgrLanguage() {
        tables.Put("ferrowick_tblanguage",
                   std::vector<F::Language>{
                       LangRow("甲乙", "甲乙", "AB"), LangRow("甲乙丙", "甲乙丙", "ABC"),
                       LangRow("丙丁", "丙丁", "CD"), LangRow("金币", "金币", "Gold"),
                       LangRow("数量", "数量", "Count"), LangRow("出错了", "出错了", "Error"),
                       LangRow("Hello", "你好", "Hello!")});
    }
    // Call this before Load(): the locale goes into the options the engine is rebuilt from, so a
    // manager reference from an earlier Load() should not be used across it.
    void Language(const std::string& lang) {
        auto options = DefaultOptions();
        options.device.language = lang;
        Rebuild(options);
    }
};

TEST_F(GameDataMgrLanguage, PiecewiseTranslationIsGreedyAndCoversEveryCharacter) {
    Language("en_US.UTF-8");
    auto& mgr = Load();
    struct Case {
        const char* text;
        bool ok;
        const char* result;
    };
    // A split succeeds only when keys cover the whole text, and a failed split leaves the output
    // empty. In 金币3 the first key matches, but the 3 has none, so the partial "Gold" is not
    // returned.
    const Case cases[] = {
        {"甲乙丙丁", false, ""},  // ABC wins and D is left over, though AB + CD would cover it
        {"金币数量", true, "GoldCount"},
        {"金币3", false, ""},
        {"Latin", false, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(mgr.TryGetSplitTranslatedText(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.result) << c.text;
    }
    // Latin has neither a row nor a split, so the plain lookup answers with the 出错了 row, while the
    // self-default variant hands back its input.
    EXPECT_EQ(mgr.GetCurLanguageText("Latin"), "Error");
    EXPECT_EQ(mgr.GetCurLanguageTextWithSelfDefault("Latin"), "Latin");
    EXPECT_EQ(mgr.GetCurLanguageTextWithSelfDefault("甲乙丙丁"), "甲乙丙丁");
    EXPECT_EQ(mgr.GetCurLanguageText(""), "");
    EXPECT_EQ(mgr.GetCurLanguageText("Hello"), "Hello!");
}

TEST_F(GameDataMgrLanguage, ADigitCoveredByAKeyTranslates) {
    // Replaces the fixture's table, which also drops the 出错了 row.
    tables.Put("ferrowick_tblanguage", std::vector<F::Language>{LangRow("金币", "金币", "Gold"),
                                                                LangRow("3", "3", "three")});
    Language("en_US.UTF-8");
    auto& mgr = Load();
    EXPECT_EQ(mgr.GetCurLanguageText("金币3"), "Goldthree");
    EXPECT_EQ(mgr.GetCurLanguageText("未知"), "");  // no fallback row either
}

TEST_F(GameDataMgrLanguage, TheDeviceLanguageChoosesTheFieldAndTheCacheSurvivesAChange) {
    Language("zh_CN.UTF-8");
    auto& mgr = Load();
    EXPECT_EQ(mgr.GetCurLanguageText("金币数量"), "金币数量");
    EXPECT_EQ(mgr.GetCurLanguageText("Hello"), "你好");
    // The cached piecewise text stays; a row is read again with the new language.
    engine().Device();
    std::string cached;
    ASSERT_TRUE(mgr.TryGetSplitTranslatedText("金币数量", cached));
    EXPECT_EQ(cached, "金币数量");
}

TEST(GameDataMgrLanguageNames, SimplifiedChineseIsRecognisedFromLocaleNames) {
    struct Case {
        const char* name;
        bool simplified;
    };
    // Region and script both decide: CN, SG and Hans count, while TW, HK and Hant do not.
    const Case cases[] = {{"zh_CN.UTF-8", true}, {"zh_SG", true},        {"zh_Hans_CN", true},
                          {"zh-Hans", true},     {"zh_TW.UTF-8", false}, {"zh_HK", false},
                          {"zh_Hant", false},    {"en_US.UTF-8", false}, {"", false},
                          {"zh_CN:en", true}};
    for (const auto& c : cases)
        EXPECT_EQ(GameDataMgr::IsSimplifiedChineseLanguage(c.name), c.simplified) << c.name;
    EXPECT_TRUE(GameDataMgr::ContainsCjkCharacter("a中b"));
    // The ideographic full stop is outside the range that counts as a character.
    EXPECT_FALSE(GameDataMgr::ContainsCjkCharacter("abc。"));
}

}  // namespace
}  // namespace profile_test
