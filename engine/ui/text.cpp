/*
 * Measures, draws and wraps text through FreeType, and gives labels their preferred sizes and
 * lines. Label text is decoded from UTF-8 to code points, split at newlines, wrapped by widths
 * summed from advances and kerning, and encoded again for Lines. The labels share one default
 * font, loaded on first use from the path setting. SetFontPath destroys that font, so a reference
 * from Font::Default() must not be kept across the call.
 */
#include "engine/ui/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/ui/rect_box.h"

namespace eng::ui {

namespace {
// A function-local static is built on first call, so the path can be read or set during the
// start-up of other statics.
std::string& PathSetting() {
    static std::string path = kDefaultFontPath;
    return path;
}
std::unique_ptr<Font>& DefaultSlot() {
    static std::unique_ptr<Font> font;
    return font;
}
}  // namespace

const std::string& FontPath() {
    return PathSetting();
}
void SetFontPath(std::string path) {
    PathSetting() = std::move(path);
    DefaultSlot().reset();
}

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int size = 0;
};

Font::Font(const std::string& path, int faceIndex) : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0)
        throw FontError("UI font: FreeType could not start");
    if (FT_New_Face(impl_->library, path.c_str(), faceIndex, &impl_->face) != 0) {
        // The destructor does not run when a constructor throws, so the library must be released
        // here by hand.
        FT_Done_FreeType(impl_->library);
        throw FontError(fmt::format(
            "UI font: cannot open or read \"{}\" (the default font comes with the Debian "
            "package fonts-wqy-microhei)",
            path));
    }
}

Font::~Font() {
    // The face goes first, because closing the library also destroys the faces it still owns.
    if (impl_->face)
        FT_Done_Face(impl_->face);
    if (impl_->library)
        FT_Done_FreeType(impl_->library);
}

// The face holds one current size, shared by the methods that measure and draw. Each must call
// this before it reads scaled values, or it gets those of the last size used. The remembered size
// skips repeated FreeType calls.
void Font::UseSize(int size) {
    if (impl_->size != size) {
        FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(std::max(size, 1)));
        impl_->size = size;
    }
}

Font::GlyphBitmap Font::Rasterize(char32_t codePoint, int pixelSize) {
    GlyphBitmap out;
    UseSize(pixelSize);
    const FT_UInt index = FT_Get_Char_Index(impl_->face, codePoint);
    if (FT_Load_Glyph(impl_->face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
        return out;
    const FT_GlyphSlot slot = impl_->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The copy below takes one byte per pixel, so any other pixel format returns an empty bitmap,
    // as a failed load does.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return out;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.coverage.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // Pitch is the byte step between rows and can exceed the width. Copying row by row drops
        // that padding, so coverage holds exactly width * height bytes.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::copy_n(row, out.width, out.coverage.data() + static_cast<std::size_t>(y) * out.width);
    }
    return out;
}

float Font::Advance(char32_t codePoint, int size) {
    // The size fills the high 32 bits and the code point the low 32, so size 14 with U+0041 gives
    // 0x0000000E00000041.
    std::uint64_t key = (static_cast<std::uint64_t>(size) << 32) | codePoint;
    if (auto it = advances_.find(key); it != advances_.end())
        return it->second;
    UseSize(size);
    float adv = 0.f;
    FT_UInt index = FT_Get_Char_Index(impl_->face, codePoint);
    // Advances come in 1/64 pixel, so 608 means 9.5. Hinting is off here as in Rasterize, which
    // keeps measured and drawn glyphs in step.
    if (FT_Load_Glyph(impl_->face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
        adv = impl_->face->glyph->advance.x / 64.f;
    // A failed load is stored too, as 0, and is not tried again until ClearCache.
    advances_.emplace(key, adv);
    return adv;
}

float Font::Kerning(char32_t left, char32_t right, int size) {
    if (!FT_HAS_KERNING(impl_->face))
        return 0.f;
    UseSize(size);
    FT_Vector v{};
    // Unfitted kerning keeps fractions of a pixel, to match the unhinted advances.
    FT_Get_Kerning(impl_->face, FT_Get_Char_Index(impl_->face, left),
                   FT_Get_Char_Index(impl_->face, right), FT_KERNING_UNFITTED, &v);
    return v.x / 64.f;
}

float Font::LineHeight(int size) {
    UseSize(size);
    return impl_->face->size->metrics.height / 64.f;
}

float Font::Ascender(int size) {
    UseSize(size);
    return impl_->face->size->metrics.ascender / 64.f;
}

// If loading throws, the slot stays empty and the next call tries again with the path set by then.
Font& Font::Default() {
    auto& slot = DefaultSlot();
    if (!slot)
        slot = std::make_unique<Font>(FontPath(), 0);
    return *slot;
}

// The lead byte gives the sequence length and top bits, and each following byte adds six more. E4
// B8 AD starts at 4, becomes 0x138, then U+4E2D.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra;
        char32_t cp;
        if (c < 0x80) {
            extra = 0;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text fails here, before any byte past the end is
        // read.
        bool ok = i + extra < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto n = static_cast<unsigned char>(s[i + k]);
            ok = (n & 0xC0) == 0x80;
            cp = (cp << 6) | (n & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Only the lead byte is skipped, so decoding resumes at the very next byte. A text
            // ending in E4 B8 gives two U+FFFD.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// The inverse of DecodeUtf8, with one to four bytes by value: U+00E9 becomes C3 A9.
std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool IsClosingPunctuation(char32_t c) {
    static constexpr std::u32string_view kClosing = U"，。！？、；：）」』";
    return kClosing.find(c) != std::u32string_view::npos;
}

// The ranges take in kana, CJK punctuation and full-width forms as well as ideographs. Hangul
// syllables, from U+AC00, are outside them.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

float LineWidth(Font& font, std::u32string_view line, int size) {
    float w = 0.f;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Kerning is added only between neighbours within the line, so the last character adds
        // just its advance.
        w += font.Advance(line[i], size);
        if (i + 1 < line.size())
            w += font.Kerning(line[i], line[i + 1], size);
    }
    return w;
}

namespace {
// Break positions inside one paragraph: index where a new line may start.
bool CanBreakBefore(std::u32string_view p, std::size_t i) {
    if (i == 0 || i >= p.size())
        return false;
    // Tested before the space and CJK rules, so closing punctuation is refused even after a space.
    if (IsClosingPunctuation(p[i]))
        return false;
    if (p[i - 1] == U' ')
        return true;
    // One CJK neighbour is enough, so a line may break on either side of a Latin word set in
    // Chinese text.
    return IsCjk(p[i]) || IsCjk(p[i - 1]);
}

// Greedy wrap: each line grows until the next character would pass the width, then is cut at the
// last allowed break. If "hello wor" is too wide, the break noted before "w" gives "hello", and
// the next line starts at "world".
void WrapParagraph(Font& font, std::u32string_view p, int size, float width,
                   std::vector<std::u32string>& out) {
    std::size_t start = 0;
    while (start < p.size()) {
        std::size_t end = start;
        std::size_t lastBreak = std::u32string::npos;
        while (end < p.size()) {
            if (end > start && CanBreakBefore(p, end))
                lastBreak = end;
            // Spaces hang past the edge: they end a line, they never push a word off it.
            if (p[end] == U' ') {
                ++end;
                continue;
            }
            std::u32string_view candidate = p.substr(start, end + 1 - start);
            // The first character is accepted whatever its width, so each line takes at least one
            // and the loop ends even at width 0.
            if (end > start && LineWidth(font, candidate, size) > width)
                break;
            ++end;
        }
        if (end >= p.size()) {
            out.emplace_back(p.substr(start));
            return;
        }
        // With no break noted, a long word is split at the character that did not fit. A noted
        // break never sits before closing punctuation, so the loop below only moves forced cuts,
        // and may let the line exceed the width.
        std::size_t cut = lastBreak != std::u32string::npos && lastBreak > start ? lastBreak : end;
        // A forced cut must not put closing punctuation first: pull it back onto this line.
        while (cut < p.size() && IsClosingPunctuation(p[cut]))
            ++cut;
        std::u32string line(p.substr(start, cut - start));
        while (!line.empty() && line.back() == U' ')
            line.pop_back();
        out.push_back(std::move(line));
        start = cut;
        // Spaces at the cut belong to neither line. If only spaces remain, start reaches the end
        // and no empty line is added.
        while (start < p.size() && p[start] == U' ')
            ++start;
    }
}
}  // namespace

// Empty text gives no lines, but an empty paragraph gives one empty line, so "a\n" yields "a" and
// "".
std::vector<std::u32string> WrapLines(Font& font, std::u32string_view text, int size, float width) {
    std::vector<std::u32string> out;
    if (text.empty())
        return out;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find(U'\n', start);
        std::u32string_view para =
            text.substr(start, nl == std::u32string_view::npos ? text.size() - start : nl - start);
        if (para.empty())
            out.emplace_back();
        else
            WrapParagraph(font, para, size, width, out);
        if (nl == std::u32string_view::npos)
            break;
        start = nl + 1;
    }
    return out;
}

void Label::SetText(std::string text) {
    // Setting the same text again leaves the layout clean.
    if (text == text_)
        return;
    text_ = std::move(text);
    Box().MarkLayoutDirty();
}
void Label::SetFontSize(int size) {
    fontSize_ = std::max(size, 1);
    Box().MarkLayoutDirty();
}
void Label::SetHorizontalOverflow(Overflow o) {
    overflow_ = o;
    Box().MarkLayoutDirty();
}
void Label::SetLineSpacing(float s) {
    lineSpacing_ = s;
    Box().MarkLayoutDirty();
}

float Label::PreferredWidth() const {
    // Returning early means an empty label never loads the font.
    if (text_.empty())
        return 0.f;
    Font& font = Font::Default();
    float w = 0.f;
    std::u32string all = DecodeUtf8(text_);
    std::size_t start = 0;
    // start may equal the size when the text ends in a newline; that last line is empty and
    // measures 0.
    while (start <= all.size()) {
        std::size_t nl = all.find(U'\n', start);
        std::size_t end = nl == std::u32string::npos ? all.size() : nl;
        w = std::max(
            w, LineWidth(font, std::u32string_view(all).substr(start, end - start), fontSize_));
        if (nl == std::u32string::npos)
            break;
        start = nl + 1;
    }
    return w;
}

float Label::PreferredHeightFor(float width) const {
    if (text_.empty())
        return 0.f;
    Font& font = Font::Default();
    std::u32string all = DecodeUtf8(text_);
    std::size_t lines =
        overflow_ == Overflow::Wrap
            ? WrapLines(font, all, fontSize_, width).size()
            : static_cast<std::size_t>(std::count(all.begin(), all.end(), U'\n') + 1);
    float lh = font.LineHeight(fontSize_);
    // Spacing scales only the lines after the first: three lines at height 20 and spacing 1.5 give
    // 20 + 2 * 30 = 80. Text is not empty here, so lines is at least 1 and the subtraction cannot
    // wrap round.
    return lh + (lines - 1) * lh * lineSpacing_;
}

float Label::PreferredHeight() const {
    auto* self = const_cast<Label*>(this);
    // Depends on the box's current width, so the result can change once layout resizes the box.
    return PreferredHeightFor(self->Box().Size().x);
}

std::vector<std::string> Label::Lines() const {
    std::vector<std::string> out;
    auto* self = const_cast<Label*>(this);
    Font& font = Font::Default();
    std::u32string all = DecodeUtf8(text_);
    // Without wrapping, the huge width leaves newlines as the only breaks.
    float width = overflow_ == Overflow::Wrap ? self->Box().Size().x : 1e30f;
    for (auto& l : WrapLines(font, all, fontSize_, width))
        out.push_back(EncodeUtf8(l));
    return out;
}

}  // namespace eng::ui
