#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/graphic.h"

namespace eng {
class TypeRegistry;
}

namespace eng::ui {

void RegisterUiTypes(TypeRegistry& types);

// The font file could not be opened or read.
class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The font file of the UI (the CJK face of fonts-wqy-microhei unless set otherwise).
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const std::string& FontPath();
// Takes effect at the next Font::Default(); the loaded face is dropped.
void SetFontPath(std::string path);

// Glyph metrics of one face at pixel sizes, cached per size and code point.
class Font {
public:
    // Throws FontError naming the path (and the package that carries the default font).
    explicit Font(const std::string& path, int faceIndex = 0);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    float Advance(char32_t codePoint, int size);
    float Kerning(char32_t left, char32_t right, int size);
    float LineHeight(int size);
    float Ascender(int size);
    std::size_t CachedGlyphs() const { return advances_.size(); }

    // One code point drawn at a pixel size: 8-bit coverage rows (top row first), unhinted, with
    // the bitmap's offset from the pen on the baseline (left, and top upwards). A code point the
    // face lacks gives its missing-glyph shape.
    struct GlyphBitmap {
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
        std::vector<std::uint8_t> coverage;
    };
    GlyphBitmap Rasterize(char32_t codePoint, int pixelSize);
    void ClearCache() { advances_.clear(); }

    // The face at FontPath(); throws FontError when it cannot be loaded.
    static Font& Default();
    // Checks the default face loads (the UI's start-up check).
    static void EnsureReady() { Default(); }

private:
    void UseSize(int size);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unordered_map<std::uint64_t, float> advances_;
};

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

// Characters that never start a line.
bool IsClosingPunctuation(char32_t c);
bool IsCjk(char32_t c);

// Lines of text at a size within a width: breaks at spaces and between CJK characters, at
// explicit newlines, and moves closing punctuation back onto the previous line.
std::vector<std::u32string> WrapLines(Font& font, std::u32string_view text, int size, float width);
// Width of one line with kerning.
float LineWidth(Font& font, std::u32string_view line, int size);

// A text graphic.
class Label : public Graphic {
public:
    friend void RegisterUiTypes(TypeRegistry& types);
    enum class Overflow { Wrap, Overflow };

    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size);
    Align Alignment() const { return alignment_; }
    void SetAlignment(Align a) { alignment_ = a; }
    Overflow HorizontalOverflow() const { return overflow_; }
    void SetHorizontalOverflow(Overflow o);
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s);

    // One line, no wrapping.
    float PreferredWidth() const;
    float PreferredHeightFor(float width) const;
    float PreferredHeight() const;
    // The lines as laid out in the current rectangle.
    std::vector<std::string> Lines() const;

private:
    std::string text_;
    int fontSize_ = 14;
    Align alignment_ = Align::UpperLeft;
    Overflow overflow_ = Overflow::Wrap;
    float lineSpacing_ = 1.f;
};

}  // namespace eng::ui
