#include "Hotfix/GameLogic/Paint/ExtendIslandsShader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Marrowfen::Quillory {

namespace {

// For one row of the area: per column, the highest alpha within the rows [y0, y1] and the
// first row that holds it (scanning rows downward, a later row must be strictly higher).
struct ColumnBest {
    std::vector<std::uint8_t> alpha;
    std::vector<std::int32_t> row;
    int c0 = 0;

    void Fill(const std::uint8_t* s, int w, int c0_, int c1, int y0, int y1) {
        c0 = c0_;
        const auto n = static_cast<std::size_t>(c1 - c0);
        alpha.assign(n, 0);
        row.assign(n, 0);
        for (int y = y0; y <= y1; ++y) {
            const std::uint8_t* r = s + (static_cast<std::size_t>(y) * w + c0) * 4 + 3;
            for (std::size_t c = 0; c < n; ++c)
                if (r[c * 4] > alpha[c]) {
                    alpha[c] = r[c * 4];
                    row[c] = y;
                }
        }
    }
};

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
    const std::optional<eng::TexelRect> dirty = src->TakeDirtyRect();
    if (!dirty || dirty->Empty())
        return 0;
    const float off = m.GetFloat(offsetUv, 0.0f);
    const int n =
        std::isfinite(off) && off > 0.0f ? static_cast<int>(std::min(std::ceil(off), 64.0f)) : 0;
    const int w = target.Width(), h = target.Height();
    const eng::TexelRect area =
        eng::TexelRect{dirty->x0 - n, dirty->y0 - n, dirty->x1 + n, dirty->y1 + n}.Intersect(
            {0, 0, w, h});
    const std::uint8_t* s = src->Bytes();
    std::uint8_t* d = target.Bytes();
    const auto rowBytes = static_cast<std::size_t>(area.x1 - area.x0) * 4;
    // The columns a clear texel of the area can draw from.
    const int c0 = std::max(0, area.x0 - n), c1 = std::min(w, area.x1 + n);
    ColumnBest best;
    for (int j = area.y0; j < area.y1; ++j) {
        const std::size_t rowAt = static_cast<std::size_t>(j) * w;
        const std::uint8_t* srow = s + rowAt * 4;
        std::uint8_t* drow = d + rowAt * 4;
        if (n == 0) {
            std::memcpy(drow + area.x0 * 4, srow + area.x0 * 4, rowBytes);
            continue;
        }
        bool haveBest = false;
        for (int i = area.x0; i < area.x1;) {
            // A run of painted texels is copied as it is.
            int e = i;
            while (e < area.x1 && srow[e * 4 + 3] > 0)
                ++e;
            if (e > i) {
                std::memcpy(drow + i * 4, srow + i * 4, static_cast<std::size_t>(e - i) * 4);
                i = e;
                continue;
            }
            // A run of clear texels takes the colour of the highest alpha within n (the first
            // in row-then-column order on ties), or stays clear.
            while (e < area.x1 && srow[e * 4 + 3] == 0)
                ++e;
            if (!haveBest) {
                best.Fill(s, w, c0, c1, std::max(0, j - n), std::min(h - 1, j + n));
                haveBest = true;
            }
            for (int t = i; t < e; ++t) {
                int bestAlpha = 0, bestRow = 0, bestColumn = 0;
                for (int c = std::max(0, t - n); c <= std::min(w - 1, t + n); ++c) {
                    const int a = best.alpha[static_cast<std::size_t>(c - best.c0)];
                    const int y = best.row[static_cast<std::size_t>(c - best.c0)];
                    if (a > bestAlpha || (a == bestAlpha && a > 0 && y < bestRow)) {
                        bestAlpha = a;
                        bestRow = y;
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
    target.MarkDirty(area);
    return static_cast<std::uint64_t>(area.x1 - area.x0) *
           static_cast<std::uint64_t>(area.y1 - area.y0);
}

}  // namespace Marrowfen::Quillory
