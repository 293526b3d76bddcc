#include "Hotfix/GameLogic/Paint/ExtendIslandsShader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace Marrowfen::Quillory {

namespace {

// For one row of the area: per column, the highest alpha within the rows [y0, y1] and the
// first row that holds it (scanning rows downward, a later row must be strictly higher).
// Worked out only for the columns a clear texel draws from, left to right.
class ColumnBest {
public:
    ColumnBest(const std::uint8_t* s, int w) : s_(s), w_(w) {}

    void StartRow(int y0, int y1) {
        y0_ = y0;
        y1_ = y1;
        done_ = 0;
    }
    // Columns [c0, c1) become known; c0 never goes back within a row.
    void Need(int c0, int c1) {
        if (alpha_.empty()) {
            alpha_.resize(static_cast<std::size_t>(w_));
            row_.resize(static_cast<std::size_t>(w_));
        }
        for (int c = std::max(c0, done_); c < c1; ++c) {
            int best = 0, at = 0;
            for (int y = y0_; y <= y1_; ++y) {
                const int a = s_[(static_cast<std::size_t>(y) * w_ + c) * 4 + 3];
                if (a > best) {
                    best = a;
                    at = y;
                }
            }
            alpha_[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(best);
            row_[static_cast<std::size_t>(c)] = at;
        }
        done_ = std::max(done_, c1);
    }
    int Alpha(int c) const { return alpha_[static_cast<std::size_t>(c)]; }
    int Row(int c) const { return row_[static_cast<std::size_t>(c)]; }

private:
    const std::uint8_t* s_;
    int w_;
    std::vector<std::uint8_t> alpha_;
    std::vector<std::int32_t> row_;
    int y0_ = 0, y1_ = 0, done_ = 0;
};

// The end of the run of texels from i on (before `end`) whose alpha is above 0 (kPainted) or
// is 0: four texels at a time while they all agree, their alpha bytes masked out of eight.
template <bool kPainted>
int RunEndOf(const std::uint8_t* row, int i, int end) {
    // Sixteen texels at a time first while all agree, in a loop the compiler turns into vector
    // code; each kind of run works out only what it asks.
    for (; i + 16 <= end; i += 16) {
        std::uint32_t t[16];
        std::memcpy(t, row + static_cast<std::size_t>(i) * 4, sizeof t);
        std::uint32_t seen = 0;
        for (int k = 0; k < 16; ++k) {
            if constexpr (kPainted)
                seen |= (t[k] >> 24) - 1u;  // the top bit is set exactly where alpha is 0
            else
                seen |= t[k] >> 24;
        }
        if (kPainted ? (seen >> 31) != 0 : seen != 0)
            break;
    }
    constexpr std::uint64_t kLow = 0x00000000FF000000ull, kHigh = 0xFF00000000000000ull;
    auto agrees = [](std::uint64_t v) {
        return ((v & kLow) != 0) == kPainted && ((v & kHigh) != 0) == kPainted;
    };
    for (; i + 4 <= end; i += 4) {
        std::uint64_t a, b;
        std::memcpy(&a, row + static_cast<std::size_t>(i) * 4, 8);
        std::memcpy(&b, row + static_cast<std::size_t>(i) * 4 + 8, 8);
        if (!agrees(a) || !agrees(b))
            break;
    }
    for (; i < end; ++i)
        if ((row[static_cast<std::size_t>(i) * 4 + 3] != 0) != kPainted)
            return i;
    return i;
}

int RunEnd(const std::uint8_t* row, int i, int end, bool painted) {
    return painted ? RunEndOf<true>(row, i, end) : RunEndOf<false>(row, i, end);
}

}  // namespace

ExtendIslandsShader::ExtendIslandsShader() : eng::FragmentShader("ExtendIslands") {}

std::uint64_t ExtendIslandsShader::Shade(const eng::Material& m, eng::RenderTarget& target,
                                         const std::vector<eng::PaintSpan>& /*spans*/) const {
    static const int mainTex = eng::PropertyId("_MainTex");
    static const int offsetUv = eng::PropertyId("_OffsetUV");
    const eng::TargetPtr src = m.GetTexture(mainTex);
    if (!src || !src->IsCreated() || !target.IsCreated() || src->Width() != target.Width() ||
        src->Height() != target.Height() || src->Format() != eng::TargetFormat::Rgba8 ||
        target.Format() != eng::TargetFormat::Rgba8)
        return 0;
    const std::optional<eng::TexelRect> dirty = src->PeekDirtyRect();
    if (!dirty || dirty->Empty())
        return 0;
    const float off = m.GetFloat(offsetUv, 0.0f);
    const int n =
        std::isfinite(off) && off > 0.0f ? static_cast<int>(std::min(std::ceil(off), 64.0f)) : 0;
    const int w = target.Width(), h = target.Height();
    const eng::TexelRect area =
        eng::TexelRect{dirty->x0 - n, dirty->y0 - n, dirty->x1 + n, dirty->y1 + n}.Intersect(
            {0, 0, w, h});
    const std::uint8_t* s = std::as_const(*src).Bytes();
    std::uint8_t* d = target.Bytes();
    ColumnBest best(s, w);
    std::uint64_t visited = 0;
    for (int j = area.y0; j < area.y1; ++j) {
        // Only texels within n of a changed one can change: the changed columns of the rows
        // within n, grown by n.
        int x0 = w, x1 = 0;
        for (int y = std::max(dirty->y0, j - n); y <= std::min(dirty->y1 - 1, j + n); ++y) {
            const auto [c0, c1] = src->DirtyColumns(y);
            if (c0 < c1) {
                x0 = std::min(x0, c0 - n);
                x1 = std::max(x1, c1 + n);
            }
        }
        x0 = std::max(x0, 0);
        x1 = std::min(x1, w);
        if (x1 <= x0)
            continue;
        visited += static_cast<std::uint64_t>(x1 - x0);
        target.MarkDirtyRow(j, x0, x1);
        const std::size_t rowAt = static_cast<std::size_t>(j) * w;
        const std::uint8_t* srow = s + rowAt * 4;
        std::uint8_t* drow = d + rowAt * 4;
        if (n == 0) {
            std::memcpy(drow + x0 * 4, srow + x0 * 4, static_cast<std::size_t>(x1 - x0) * 4);
            continue;
        }
        best.StartRow(std::max(0, j - n), std::min(h - 1, j + n));
        for (int i = x0; i < x1;) {
            // A run of painted texels is copied as it is.
            int e = RunEnd(srow, i, x1, true);
            if (e > i) {
                std::memcpy(drow + i * 4, srow + i * 4, static_cast<std::size_t>(e - i) * 4);
                i = e;
                continue;
            }
            // A run of clear texels takes the colour of the highest alpha within n (the first
            // in row-then-column order on ties), or stays clear.
            e = RunEnd(srow, i, x1, false);
            best.Need(std::max(0, i - n), std::min(w, e + n));
            for (int t = i; t < e; ++t) {
                int bestAlpha = 0, bestRow = 0, bestColumn = 0;
                for (int c = std::max(0, t - n); c <= std::min(w - 1, t + n); ++c) {
                    const int a = best.Alpha(c);
                    if (a > bestAlpha || (a == bestAlpha && a > 0 && best.Row(c) < bestRow)) {
                        bestAlpha = a;
                        bestRow = best.Row(c);
                        bestColumn = c;
                    }
                }
                if (bestAlpha > 0)
                    std::memcpy(drow + t * 4,
                                s + (static_cast<std::size_t>(bestRow) * w + bestColumn) * 4, 4);
                else
                    std::memset(drow + t * 4, 0, 4);
            }
            i = e;
        }
    }
    src->TakeDirtyRect();
    return visited;
}

}  // namespace Marrowfen::Quillory
