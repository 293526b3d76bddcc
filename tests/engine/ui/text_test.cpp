/*
 * Checks text measuring, line wrapping, font loading and glyph caching against the real default
 * font. Label widths are compared with a separate walk through FreeType, so both sides must agree
 * on font, pixel size and unhinted advances. Wrapping is tested on UTF-32 text by joining the
 * lines again. The font path is shared by the process, so the test that breaks it has to restore
 * it.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "tests/engine/ui/ui_fixture.h"

using namespace eng::ui;
using TextMetrics = UiTest;

namespace {

// Width measured straight from FreeType, independent of the label code.
float DirectWidth(const std::u32string& text, int size) {
    FT_Library lib;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Face(lib, kDefaultFontPath, 0, &face), 0);
    // A width of 0 tells FreeType to use the same value as the height.
    FT_Set_Pixel_Sizes(face, 0, size);
    float w = 0;
    FT_UInt prev = 0;
    for (char32_t c : text) {
        FT_UInt g = FT_Get_Char_Index(face, c);
        // There is no pair to kern before the first glyph, when prev is still 0.
        if (prev && FT_HAS_KERNING(face)) {
            FT_Vector k;
            FT_Get_Kerning(face, prev, g, FT_KERNING_UNFITTED, &k);
            // FreeType reports 26.6 fixed point, so 64 units are one pixel: a kerning of -32
            // narrows the text by 0.5.
            w += k.x / 64.f;
        }
        // Hinting could round advances to whole pixels, and the sum would then drift from the
        // label's width.
        FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        w += face->glyph->advance.x / 64.f;
        prev = g;
    }
    // The face must go first, since closing the library also destroys the faces it owns.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return w;
}

}  // namespace

TEST_F(TextMetrics, PreferredWidthIsTheSumOfFreeTypeAdvancesAndKerning) {
    Canvas& canvas = MakeCanvas("Canvas");
    auto& label = MakeBox(canvas.GetObject(), "L", {0, 0}, {100, 40}).AddComponent<Label>();
    label.SetFontSize(32);
    struct Case {
        std::string text;
        std::u32string codes;
    };
    const Case cases[] = {{"碎片不足", U"碎片不足"}, {"Victory", U"Victory"}};
    for (const auto& c : cases) {
        label.SetText(c.text);
        float direct = DirectWidth(c.codes, 32);
        EXPECT_GT(direct, 0.f);
        EXPECT_FLOAT_EQ(label.PreferredWidth(), direct) << c.text;
    }
    label.SetText("");
    EXPECT_EQ(label.PreferredWidth(), 0.f);
    EXPECT_EQ(label.PreferredHeightFor(100), 0.f);
}

TEST_F(TextMetrics, WrappingNeverStartsALineWithClosingPunctuation) {
    Font& font = Font::Default();
    const std::u32string texts[] = {
        U"碎片不足，无法升级。请稍后再试！确定要离开吗？",
        U"你好，世界。你好，世界。你好，世界。",
        U"（注意）「提示」『说明』：完成；继续、结束",
    };
    const float widths[] = {40.f, 64.f, 70.f, 100.f, 130.f};
    for (const auto& t : texts) {
        for (float w : widths) {
            auto lines = WrapLines(font, t, 32, w);
            ASSERT_GT(lines.size(), 1u);
            std::u32string joined;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                // Calling front() on an empty line is undefined, so an empty line ends the test
                // here.
                ASSERT_FALSE(lines[i].empty());
                EXPECT_FALSE(IsClosingPunctuation(lines[i].front()))
                    << EncodeUtf8(t) << " at width " << w << " line " << i;
                joined += lines[i];
            }
            EXPECT_EQ(joined, t);  // nothing lost between CJK characters
        }
    }
}

TEST_F(TextMetrics, WrapsLatinTextAtSpacesAndGrowsThePreferredHeight) {
    Canvas& canvas = MakeCanvas("Canvas");
    auto& label = MakeBox(canvas.GetObject(), "L", {0, 0}, {100, 40}).AddComponent<Label>();
    label.SetFontSize(20);
    label.SetText("alpha beta gamma delta");
    float one = label.PreferredHeightFor(10000);
    float oneLine = Font::Default().LineHeight(20);
    EXPECT_FLOAT_EQ(one, oneLine);
    // The limit is one pixel more than "gamma delta" needs, so that pair fits on the second line.
    // The space at the break belongs to neither line.
    auto lines = WrapLines(Font::Default(), U"alpha beta gamma delta", 20,
                           LineWidth(Font::Default(), U"gamma delta", 20) + 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(EncodeUtf8(lines[0]), "alpha beta");
    EXPECT_EQ(EncodeUtf8(lines[1]), "gamma delta");
    EXPECT_GT(label.PreferredHeightFor(60), one);
}

TEST(FontFile, MissingFontNamesThePathAndThePackage) {
    try {
        Font font("/nonexistent/fonts/missing.ttc");
        FAIL() << "no error";
    } catch (const FontError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("/nonexistent/fonts/missing.ttc"), std::string::npos);
        EXPECT_NE(what.find("fonts-wqy-microhei"), std::string::npos);
    }
    // A failed load must not stick: once the path is restored, EnsureReady succeeds again, which
    // later tests also need.
    SetFontPath("/nonexistent/fonts/missing.ttc");
    EXPECT_THROW(Font::EnsureReady(), FontError);
    SetFontPath(kDefaultFontPath);
    EXPECT_NO_THROW(Font::EnsureReady());
}

TEST(FontFile, GlyphAdvancesAreCachedPerSizeAndCodePoint) {
    Font font(kDefaultFontPath);
    float a = font.Advance(U'字', 24);
    EXPECT_EQ(font.CachedGlyphs(), 1u);
    EXPECT_EQ(font.Advance(U'字', 24), a);
    EXPECT_EQ(font.CachedGlyphs(), 1u);
    // The size is part of the cache key, so 48 adds a second entry for the same character.
    EXPECT_NE(font.Advance(U'字', 48), a);
    EXPECT_EQ(font.CachedGlyphs(), 2u);
}
