/*
 * Draws the poison ring on the CPU as a compute kernel writing RGBA bytes. Each texel's distance
 * from the centre decides its colour: clear inside the safe radius, blended across a soft band,
 * solid beyond it and clear again past the outer radius. Run works in groups of 8 by 8 texels,
 * skips those that cannot have changed since the previous dispatch, fills uniform ones directly
 * and shades the rest texel by texel. PoisonTexel gives one texel through the same shading
 * functions.
 */
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircleKernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/paint/material.h"

namespace Marrowfen::Quillory {

namespace {

constexpr int kGroup = 8;

// Property ids are looked up once, when the program is made, rather than on every dispatch.
struct Ids {
    int result = eng::PropertyId("Result");
    int inner = eng::PropertyId("_InnerRadius");
    int outer = eng::PropertyId("_OuterRadius");
    int main = eng::PropertyId("_MainColor");
    int edge = eng::PropertyId("_EdgeColor");
    int softness = eng::PropertyId("_EdgeSoftness");
};

PoisonPicture Read(const Ids& ids, const eng::KernelBindings& b) {
    return {b.Float(ids.inner), b.Float(ids.outer), b.Float(ids.softness), b.Vector(ids.main),
            b.Vector(ids.edge)};
}

// Half the width of the soft band in metres, from a softness counted in texels. Softness 5, outer
// radius 300 and width 4096 give 5 * 600 / 4096, about 0.73 m. The floor of one texel keeps it
// above 0 for a positive outer radius, and ShadeBand divides by it.
float Band(const PoisonPicture& p, int width) {
    return std::max(p.softness, 1.f) * 2.f * p.outer / static_cast<float>(width);
}

// Texel centre offset from the centre along one axis.
float Offset(int i, int n, float outer) {
    // The picture spans -outer to +outer. With n = 4096 and outer = 300, texel 0 lies at about
    // -299.93 and texel 4095 at +299.93.
    return ((static_cast<float>(i) + 0.5f) / static_cast<float>(n) - 0.5f) * 2.f * outer;
}

// A texel inside the outer radius and not inside the band's inner side, at d from the radius.
void ShadeBand(const PoisonPicture& p, float d, float h, std::uint8_t out[4]) {
    // The edge weight e is 1 on the radius and falls to 0 at h on both sides, while s rises
    // smoothly from 0 at -h to 1 at +h. On the radius with main alpha 0.9 and edge alpha 0.5, the
    // result is max(0.45, 0.5) = 0.5.
    const float e = std::max(0.f, 1.f - std::fabs(d) / h);
    const float t = std::clamp((d + h) / (2.f * h), 0.f, 1.f);
    const float s = t * t * (3.f - 2.f * t);
    for (int c = 0; c < 3; ++c)
        out[c] = eng::ToByte(p.main[c] + (p.edge[c] - p.main[c]) * e);
    out[3] = eng::ToByte(std::max(p.main.a * s, p.edge.a * e));
}

void Shade(const PoisonPicture& p, float r, float h, std::uint8_t out[4]) {
    const float d = r - p.inner;
    if (d < -h || r > p.outer) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    ShadeBand(p, d, h, out);
}

// The target is compared too, because a different texture does not hold the previous picture to
// build on.
bool SameButInner(const Ids& ids, const eng::KernelBindings& a, const eng::KernelBindings& b) {
    return a.Float(ids.outer) == b.Float(ids.outer) &&
           a.Float(ids.softness) == b.Float(ids.softness) &&
           a.Vector(ids.main) == b.Vector(ids.main) && a.Vector(ids.edge) == b.Vector(ids.edge) &&
           a.Texture(ids.result) == b.Texture(ids.result);
}

// Smallest and largest |offset| over texels [i0, i1) of an axis.
void AxisRange(int i0, int i1, int n, float outer, double& lo, double& hi) {
    const double a = Offset(i0, n, outer), b = Offset(i1 - 1, n, outer);
    // A span that straddles the centre has 0 as its smallest distance: offsets -1 to 3 give 0 and
    // 3, while 2 to 5 give 2 and 5.
    lo = (a <= 0.0 && b >= 0.0) ? 0.0 : std::min(std::fabs(a), std::fabs(b));
    hi = std::max(std::fabs(a), std::fabs(b));
}

void Run(const Ids& ids, eng::RenderTarget& out, const eng::KernelBindings& bindings,
         const eng::KernelBindings* previous, int gx, int gy) {
    // The loops below write four bytes per texel, so a target of another format or one not yet
    // created is left untouched.
    if (out.Format() != eng::TargetFormat::Rgba8 || !out.IsCreated())
        return;
    const int w = out.Width(), ht = out.Height();
    const PoisonPicture p = Read(ids, bindings);
    const float h = Band(p, w);
    // Rounded up so that a partial last group is drawn: a width of 20 needs 3 groups, the last
    // covering 4 texels.
    const int groupsX = std::min(gx, (w + kGroup - 1) / kGroup);
    const int groupsY = std::min(gy, (ht + kGroup - 1) / kGroup);
    // Only the ring between the old and the new radius can change.
    bool incremental = previous != nullptr && SameButInner(ids, bindings, *previous);
    double ringLo = 0.0, ringHi = 0.0;
    if (incremental) {
        const float old = previous->Float(ids.inner);
        // Closer in, texels are clear for both radii; farther out they look the same for both.
        // Shrinking from 150 to 149.98 with h = 0.73 leaves only distances from about 149.25 to
        // 150.73 to redraw.
        ringLo = static_cast<double>(std::min(old, p.inner)) - h;
        ringHi = static_cast<double>(std::max(old, p.inner)) + h;
    }
    // Group distance ranges are worked out in double from the texels' own offsets; the margin
    // keeps the float texel tests on the same side.
    const double eps = 1e-4 * (std::fabs(static_cast<double>(p.outer)) + 1.0);
    std::uint8_t zero[4] = {0, 0, 0, 0};
    std::uint8_t solid[4];
    ShadeBand(p, 2.f * h + 1.f, h, solid);  // past the band: the same for every d above h
    // The skip tests on squared distances; a bound below 0 never (or always) holds.
    const auto below = [](double v) { return v > 0.0 ? v * v : -1.0; };
    const auto above = [](double v) { return v >= 0.0 ? v * v : -1.0; };
    const double ringLoSq = below(ringLo - eps), ringHiSq = above(ringHi + eps);
    const double outerSq = above(static_cast<double>(p.outer) + eps);
    // The column ranges do not depend on the row, so they are computed once; adding a row's zLo
    // and zHi squares gives each group's nearest and farthest distance.
    std::vector<double> xLoSq(static_cast<std::size_t>(groupsX));
    std::vector<double> xHiSq(static_cast<std::size_t>(groupsX));
    for (int gi = 0; gi < groupsX; ++gi) {
        double lo, hi;
        AxisRange(gi * kGroup, std::min(gi * kGroup + kGroup, w), w, p.outer, lo, hi);
        xLoSq[static_cast<std::size_t>(gi)] = lo * lo;
        xHiSq[static_cast<std::size_t>(gi)] = hi * hi;
    }
    std::uint8_t* px = out.Bytes();
    for (int gj = 0; gj < groupsY; ++gj) {
        const int j0 = gj * kGroup, j1 = std::min(j0 + kGroup, ht);
        double zLo, zHi;
        AxisRange(j0, j1, ht, p.outer, zLo, zHi);
        // Every group of the row lies at least zLo out.
        if (incremental && (zLo * zLo > ringHiSq || zLo * zLo > outerSq))
            continue;
        int first = -1, last = -1;
        for (int gi = 0; gi < groupsX; ++gi) {
            const int i0 = gi * kGroup, i1 = std::min(i0 + kGroup, w);
            const double minSq = xLoSq[static_cast<std::size_t>(gi)] + zLo * zLo;
            const double maxSq = xHiSq[static_cast<std::size_t>(gi)] + zHi * zHi;
            // Skipped when wholly inside the changed ring, wholly beyond it, or wholly past the
            // outer radius, where texels are clear at either radius.
            if (incremental && (maxSq < ringLoSq || minSq > ringHiSq || minSq > outerSq))
                continue;
            const double rMin = std::sqrt(minSq);
            const double rMax = std::sqrt(maxSq);
            if (first < 0)
                first = i0;
            last = i1;
            const std::uint8_t* fill = nullptr;
            // A group gets one fill only if its whole distance range, widened by eps, lies on one
            // side of the band and of the outer edge. Otherwise fill stays null and each texel is
            // shaded.
            if (rMax + eps < static_cast<double>(p.inner) - h || rMin - eps > p.outer)
                fill = zero;
            else if (rMin - eps > static_cast<double>(p.inner) + h && rMax + eps < p.outer)
                fill = solid;
            for (int j = j0; j < j1; ++j) {
                std::uint8_t* row = px + (static_cast<std::size_t>(j) * w + i0) * 4;
                if (fill != nullptr) {
                    for (int i = i0; i < i1; ++i, row += 4)
                        std::memcpy(row, fill, 4);
                    continue;
                }
                const float z = Offset(j, ht, p.outer);
                for (int i = i0; i < i1; ++i, row += 4) {
                    const float x = Offset(i, w, p.outer);
                    Shade(p, std::sqrt(x * x + z * z), h, row);
                }
            }
        }
        // One rectangle per group row, from the first redrawn group to the last. It may cover
        // skipped groups in between, whose bytes are still valid; last and j1 are one past the
        // end.
        if (first >= 0)
            out.MarkDirty({first, j0, last, j1});
    }
}

}  // namespace

void PoisonTexel(const PoisonPicture& picture, int width, int height, int i, int j,
                 std::uint8_t out[4]) {
    const float x = Offset(i, width, picture.outer);
    const float z = Offset(j, height, picture.outer);
    Shade(picture, std::sqrt(x * x + z * z), Band(picture, width), out);
}

eng::ProgramPtr MakePoisonCircleProgram() {
    auto program = std::make_shared<eng::ComputeProgram>("PoisonCircle");
    const Ids ids;
    // The lambda holds its own copy of ids, since the local one is gone once this function
    // returns. The picture is flat, so the final group count goes unused.
    program->AddPureKernel("CSMain", ids.result,
                           [ids](eng::RenderTarget& out, const eng::KernelBindings& bindings,
                                 const eng::KernelBindings* previous, int gx, int gy,
                                 int) { Run(ids, out, bindings, previous, gx, gy); });
    return program;
}

}  // namespace Marrowfen::Quillory
