/*
 * DrawStamp is the entry point for painting: it reads a stamp from the material, bounds it with a
 * world box, cuts the mesh into row spans near that box and blends the colour along them. Painting
 * marks the changed rectangle on the target. Copy just looks at that rectangle while Extend takes
 * it, so a dirty copy of a mask has to come before its extension. Reduce and Count work on whole
 * images. Pixels are handled as four bytes per texel, stored row by row, with alpha last.
 */
#pragma once

// The paint path written the plain way, one texel at a time: rasterising a mesh in UV space,
// the paint kernel, the island extension, same-size copies, the 2048 -> 128 reduction and the
// share count. The device's fast loops must give exactly what this gives, texel for texel, so
// keep it as it is: it is the yardstick, not code to tune.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Paint/PaintPropertyIds.h"
#include "engine/core/color.h"
#include "engine/paint/material.h"
#include "engine/paint/render_target.h"
#include "engine/physics/mesh.h"

namespace Marrowfen::Quillory::ScalarReference {

// One stamp's inputs, read once per draw.
struct Stamp {
    // The stamp lies in the world's XZ plane. Its forward axis is (sinA, cosA) and its side axis
    // is (cosA, -sinA).
    float px, pz, sinA, cosA;
    bool circle;
    float radius, lengthP, halfWidth, width;
    float hardness, strength;
    // When false the other fields may hold NaN or zero sizes and must not be used for drawing.
    bool valid;
};

inline Stamp ReadStamp(const eng::Material& m) {
    const PaintPropertyIds& id = PaintPropIds();
    Stamp s{};
    const glm::vec4 p = m.GetVector(id.position);
    // Degrees to radians in double, with rounding to float after the sine and cosine; a different
    // order could change the last bit and so the texels. At 90 degrees the forward axis points
    // along +X.
    const double a = static_cast<double>(m.GetFloat(id.angle)) * 3.14159265358979323846 / 180.0;
    s.px = p.x;
    s.pz = p.z;
    s.sinA = static_cast<float>(std::sin(a));
    s.cosA = static_cast<float>(std::cos(a));
    // Zero selects the circle and any other value the rectangle.
    s.circle = m.GetInt(id.graphType) == 0;
    s.radius = m.GetFloat(id.radius);
    s.width = m.GetFloat(id.width);
    s.lengthP = m.GetFloat(id.length) * m.GetFloat(id.lengthRatio);
    s.halfWidth = s.width * 0.5f;
    s.hardness = m.GetFloat(id.hardness);
    s.strength = m.GetFloat(id.strength);
    // NaN has to be caught here, because it would slip through later range tests such as q > 1,
    // which are false for NaN.
    const bool finite = std::isfinite(s.px) && std::isfinite(s.pz) && std::isfinite(s.sinA) &&
                        std::isfinite(s.cosA) && std::isfinite(s.radius) &&
                        std::isfinite(s.lengthP) && std::isfinite(s.width) &&
                        std::isfinite(s.hardness) && std::isfinite(s.strength);
    // Checks just the sizes the chosen shape divides by, so a rectangle may have a zero radius and
    // a circle a zero width.
    s.valid = finite && (s.circle ? s.radius > 0.0f : (s.lengthP > 0.0f && s.width > 0.0f));
    return s;
}

inline eng::WorldBoxXZ WorldBox(const Stamp& s) {
    // An inside-out box: every finite triangle lies outside it, so an invalid stamp yields no
    // spans.
    if (!s.valid)
        return {1e30f, 1e30f, -1e30f, -1e30f};
    if (s.circle)
        return {s.px - s.radius, s.pz - s.radius, s.px + s.radius, s.pz + s.radius};
    eng::WorldBoxXZ box{1e30f, 1e30f, -1e30f, -1e30f};
    // The rectangle starts at the stamp's position and runs forward from it. With angle 0, length
    // 4 and width 2 at the origin, the box is X -1 to 1 and Z 0 to 4.
    for (float f : {0.0f, s.lengthP}) {
        for (float side : {-s.halfWidth, s.halfWidth}) {
            const float x = s.px + side * s.cosA + f * s.sinA;
            const float z = s.pz + f * s.cosA - side * s.sinA;
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minZ = std::min(box.minZ, z);
            box.maxZ = std::max(box.maxZ, z);
        }
    }
    return box;
}

// Bilinear sample of a brush's alpha (0..1), clamped at the edges; 1 with no brush.
inline float BrushAlpha(const eng::RenderTarget* brush, float u, float v) {
    if (!brush || !brush->IsCreated() || brush->Format() != eng::TargetFormat::Rgba8)
        return 1.0f;
    const int w = brush->Width(), h = brush->Height();
    // Texel centres sit at half positions, hence the shift by 0.5. On a brush 4 texels wide, u =
    // 0.5 gives x = 1.5, halfway between texels 1 and 2.
    const float x = std::clamp(u, 0.0f, 1.0f) * w - 0.5f;
    const float y = std::clamp(v, 0.0f, 1.0f) * h - 0.5f;
    const float fx0 = std::floor(x), fy0 = std::floor(y);
    const float fx = x - fx0, fy = y - fy0;
    const int x0 = std::clamp(static_cast<int>(fx0), 0, w - 1);
    const int y0 = std::clamp(static_cast<int>(fy0), 0, h - 1);
    // Keeps the second sample inside the image: u = 1 on width 4 gives x = 3.5, and both columns
    // become 3.
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const std::uint8_t* b = brush->Bytes();
    auto at = [&](int i, int j) {
        return static_cast<float>(b[(static_cast<std::size_t>(j) * w + i) * 4 + 3]);
    };
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float bot = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return (top + (bot - top) * fy) / 255.0f;
}

// The paint kernel over the spans of one draw.
inline void Shade(const eng::Material& m, eng::RenderTarget& target,
                  const std::vector<eng::PaintSpan>& spans) {
    const Stamp s = ReadStamp(m);
    if (!s.valid || target.Format() != eng::TargetFormat::Rgba8)
        return;
    const PaintPropertyIds& id = PaintPropIds();
    const eng::TargetPtr support = m.GetTexture(id.mainTex);
    // The same byte offset is used for support and target, so size and format must agree.
    // Otherwise the kernel blends over the target's own content.
    const bool haveSupport =
        support && support->IsCreated() && support->Width() == target.Width() &&
        support->Height() == target.Height() && support->Format() == eng::TargetFormat::Rgba8;
    const eng::TargetPtr brush = m.GetTexture(id.brush);
    const eng::Color c = m.GetColor(id.color);
    // The colour is reduced to bytes before blending, so full cover writes exactly these values.
    const float col[4] = {
        static_cast<float>(eng::ToByte(c.r)), static_cast<float>(eng::ToByte(c.g)),
        static_cast<float>(eng::ToByte(c.b)), static_cast<float>(eng::ToByte(c.a))};
    const bool hard = s.hardness >= 1.0f;
    // The width of the fading rim as a share of the shape. Hardness 0.5 keeps full strength up to
    // q = 0.5 and gives one half at q = 0.75. A hard stamp gets 1 here to avoid a division by
    // zero.
    const float softSpan = hard ? 1.0f : 1.0f - s.hardness;
    const int w = target.Width();
    std::uint8_t* out = target.Bytes();
    // With a support image, a texel met twice in one draw is blended from the same old value both
    // times. Without one, the second blend builds on the first.
    const std::uint8_t* in = haveSupport ? support->Bytes() : out;
    eng::TexelRect changed{};
    for (const auto& span : spans) {
        // Starts as an empty range, with last below first, and grows as texels are written.
        int first = span.i1, last = span.i0 - 1;
        for (int i = span.i0; i < span.i1; ++i) {
            const float fi = static_cast<float>(i);
            // Computed from the column index instead of added up along the row, so the value
            // doesn't depend on where the span starts and no rounding error builds up.
            const float dx = span.base.x + span.step.x * fi - s.px;
            const float dz = span.base.z + span.step.z * fi - s.pz;
            // Turns the world offset into distances along the stamp's forward and side axes,
            // undoing the rotation WorldBox applies.
            const float f = dx * s.sinA + dz * s.cosA;
            const float side = dx * s.cosA - dz * s.sinA;
            float q, bu, bv;
            if (s.circle) {
                // Distance from the centre as a share of the radius; the rim itself, q = 1, still
                // belongs to the stamp.
                q = std::sqrt(dx * dx + dz * dz) / s.radius;
                if (q > 1.0f)
                    continue;
                bu = 0.5f + side / (2.0f * s.radius);
                bv = 0.5f + f / (2.0f * s.radius);
            } else {
                if (f < 0.0f || f > s.lengthP || std::abs(side) > s.halfWidth)
                    continue;
                bu = 0.5f + side / s.width;
                bv = f / s.lengthP;
                // Distance from the rectangle's centre, taking the larger of both axes, so the
                // fade follows the edges. On the centre line with length 4, f = 2 gives 0 and f =
                // 3 gives 0.5.
                q = std::max(std::abs(side) / s.halfWidth, std::abs(2.0f * f / s.lengthP - 1.0f));
            }
            const float beta = BrushAlpha(brush.get(), bu, bv);
            const float e = hard ? 1.0f : std::clamp((1.0f - q) / softSpan, 0.0f, 1.0f);
            const float cover = std::clamp(beta * e * s.strength, 0.0f, 1.0f);
            // Written as a negated test so that a NaN cover is skipped too. Skipped texels don't
            // widen the dirty range.
            if (!(cover > 0.0f))
                continue;
            const std::size_t o = (static_cast<std::size_t>(span.row) * w + i) * 4;
            for (int k = 0; k < 4; ++k) {
                const float x = in[o + k];
                // Rounds to the nearest byte, halves upwards: 100 towards 200 at cover 0.25 gives
                // floor(125.5) = 125. Alpha is blended in the same way as the colour channels.
                const float v =
                    cover >= 1.0f ? col[k] : std::floor(x + (col[k] - x) * cover + 0.5f);
                out[o + k] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
            }
            first = std::min(first, i);
            last = i;
        }
        // Just the written part of the row is added, with last + 1 because rectangles exclude
        // their end.
        if (last >= first)
            changed = changed.Union({first, span.row, last + 1, span.row + 1});
    }
    target.MarkDirty(changed);
}

// One triangle in texel space of a target, with its world mapping.
struct RasterTri {
    // The corners in texel units, derived from the UVs.
    double px[3], py[3];
    glm::dvec3 a, bx, by;  // world = a + bx * x + by * y, x and y in texel units
    // The rows whose centres lie in the triangle's height, with row1 excluded.
    int row0, row1;
    float minX, minZ, maxX, maxZ;
    // False when the triangle has no area seen from above, as with a vertical wall; inv is then
    // left at zero.
    bool invertible;
    // Takes a world XZ offset from a back to texel x and y.
    double inv[2][2];
};

// Crossing of an edge with the row line y, from the canonically ordered endpoints.
inline double EdgeCross(double x0, double y0, double x1, double y1, double y) {
    // Neighbouring triangles name a shared edge in opposite directions. Ordering the ends first
    // gives both the identical crossing, so no texel on the seam is missed or painted twice.
    // Horizontal edges would divide by zero and must be filtered out by the caller.
    if (y0 > y1 || (y0 == y1 && x0 > x1)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    return x0 + (y - y0) * (x1 - x0) / (y1 - y0);
}

inline std::vector<RasterTri> Triangles(const eng::Mesh& m, const glm::mat4& mat, int w, int h) {
    std::vector<RasterTri> tris;
    if (m.SubMeshCount() == 0 || !m.HasUv0())
        return tris;
    const auto& idx = m.SubMesh(0);
    const auto& pos = m.Positions();
    const auto& uv = m.Uv0();
    // An incomplete triple at the end of the index list is ignored.
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        RasterTri tri{};
        glm::dvec3 wp[3];
        for (int k = 0; k < 3; ++k) {
            const auto v = idx[t + static_cast<std::size_t>(k)];
            // UVs are scaled without wrapping, so parts outside 0 to 1 fall off the target and are
            // clipped.
            tri.px[k] = static_cast<double>(uv[v].x) * w;
            tri.py[k] = static_cast<double>(uv[v].y) * h;
            wp[k] = glm::dvec3(mat * glm::vec4(pos[v], 1.0f));
        }
        const double e1x = tri.px[1] - tri.px[0], e1y = tri.py[1] - tri.py[0];
        const double e2x = tri.px[2] - tri.px[0], e2y = tri.py[2] - tri.py[0];
        // Twice the signed area in texels. Both windings are accepted; a triangle with practically
        // no UV area is dropped before the divisions below.
        const double det = e1x * e2y - e1y * e2x;
        if (std::abs(det) < 1e-12)
            continue;
        const glm::dvec3 d1 = wp[1] - wp[0], d2 = wp[2] - wp[0];
        // Solves for the world step per column and per row. With texel edges (4, 0) and (0, 4) the
        // determinant is 16, and a first world edge of (8, 0, 0) gives bx = 8 * 4 / 16 = 2 units
        // per column.
        tri.bx = (d1 * e2y - d2 * e1y) / det;
        tri.by = (d2 * e1x - d1 * e2x) / det;
        // The world position of texel coordinate (0, 0), which may lie outside the triangle.
        tri.a = wp[0] - tri.bx * tri.px[0] - tri.by * tri.py[0];
        const double ymin = std::min({tri.py[0], tri.py[1], tri.py[2]});
        const double ymax = std::max({tri.py[0], tri.py[1], tri.py[2]});
        // A row counts if its centre lies at or above the lower end and below the upper one. A
        // height from 1.5 to 3.5 gives rows 1 and 2, and row 3 goes to the triangle that continues
        // there.
        tri.row0 = std::max(0, static_cast<int>(std::ceil(ymin - 0.5)));
        tri.row1 = std::min(h, static_cast<int>(std::ceil(ymax - 0.5)));
        if (tri.row1 <= tri.row0)
            continue;
        tri.minX = static_cast<float>(std::min({wp[0].x, wp[1].x, wp[2].x}));
        tri.maxX = static_cast<float>(std::max({wp[0].x, wp[1].x, wp[2].x}));
        tri.minZ = static_cast<float>(std::min({wp[0].z, wp[1].z, wp[2].z}));
        tri.maxZ = static_cast<float>(std::max({wp[0].z, wp[1].z, wp[2].z}));
        const double j00 = tri.bx.x, j01 = tri.by.x, j10 = tri.bx.z, j11 = tri.by.z;
        // The XZ part of the mapping decides whether a world box can be carried back into texel
        // space.
        const double jd = j00 * j11 - j01 * j10;
        tri.invertible = std::abs(jd) > 1e-15;
        if (tri.invertible) {
            tri.inv[0][0] = j11 / jd;
            tri.inv[0][1] = -j01 / jd;
            tri.inv[1][0] = -j10 / jd;
            tri.inv[1][1] = j00 / jd;
        }
        tris.push_back(tri);
    }
    return tris;
}

// The spans a draw of `mesh` gives, limited to `box` when there is one: every triangle whose
// world box meets it, in triangle order, each row's columns within one texel of the box.
inline std::vector<eng::PaintSpan> Spans(const eng::Mesh& mesh, const glm::mat4& m, int w, int h,
                                         const eng::WorldBoxXZ* box) {
    std::vector<eng::PaintSpan> spans;
    for (const RasterTri& tri : Triangles(mesh, m, w, h)) {
        // Boxes that merely touch are kept, because the comparisons are strict.
        if (box && (tri.maxX < box->minX || tri.minX > box->maxX || tri.maxZ < box->minZ ||
                    tri.minZ > box->maxZ))
            continue;
        int r0 = tri.row0, r1 = tri.row1;
        // Carries the four box corners back to texel rows and keeps the rows between them, widened
        // by about one against rounding. A triangle that can't be inverted keeps its full row
        // range.
        if (box && tri.invertible) {
            double ymin = 1e300, ymax = -1e300;
            const double cxs[2] = {box->minX, box->maxX}, czs[2] = {box->minZ, box->maxZ};
            for (double cx : cxs) {
                for (double cz : czs) {
                    const double rx = cx - tri.a.x, rz = cz - tri.a.z;
                    const double y = tri.inv[1][0] * rx + tri.inv[1][1] * rz;
                    ymin = std::min(ymin, y);
                    ymax = std::max(ymax, y);
                }
            }
            r0 = std::max(r0, static_cast<int>(std::floor(ymin - 1.0)));
            r1 = std::min(r1, static_cast<int>(std::ceil(ymax + 1.0)));
        }
        for (int j = r0; j < r1; ++j) {
            const double y = j + 0.5;
            double xs[2];
            int n = 0;
            for (int e = 0; e < 3 && n < 2; ++e) {
                const int a = e, b = (e + 1) % 3;
                const double ya = tri.py[a], yb = tri.py[b];
                const double lo = std::min(ya, yb), hi = std::max(ya, yb);
                // Taking the lower end in and the upper end out counts a corner shared by two
                // edges once, so a row gets two crossings and not three. Horizontal edges are
                // skipped here, as EdgeCross requires.
                if (lo == hi || y < lo || y >= hi)
                    continue;
                xs[n++] = EdgeCross(tri.px[a], ya, tri.px[b], yb, y);
            }
            if (n < 2)
                continue;
            const double xl = std::min(xs[0], xs[1]), xr = std::max(xs[0], xs[1]);
            // The same centre rule as for rows, cut to the width of the target.
            int i0 = std::max(0, static_cast<int>(std::ceil(xl - 0.5)));
            int i1 = std::min(w, static_cast<int>(std::ceil(xr - 0.5)));
            // The world position at the centre of column 0 in this row. Shade adds whole column
            // steps to it, which is why the half texel is included here.
            const glm::dvec3 rowBase = tri.a + tri.by * y + tri.bx * 0.5;
            if (box) {
                const double bxs[2] = {tri.bx.x, tri.bx.z};
                const double bases[2] = {rowBase.x, rowBase.z};
                const double los[2] = {box->minX, box->minZ}, his[2] = {box->maxX, box->maxZ};
                for (int k = 0; k < 2 && i0 < i1; ++k) {
                    // The coordinate doesn't change along the row, so the row is either kept whole
                    // or emptied by setting i1 to i0.
                    if (std::abs(bxs[k]) < 1e-15) {
                        if (bases[k] < los[k] - 1e-6 || bases[k] > his[k] + 1e-6)
                            i1 = i0;
                        continue;
                    }
                    // The columns at which the row enters and leaves the box. With base 1, step 2
                    // and a box from 4 to 8 these are 1.5 and 3.5, so the span becomes columns 0
                    // to 5. The extra columns do no harm, since Shade tests every texel against
                    // the shape.
                    double ta = (los[k] - bases[k]) / bxs[k];
                    double tb = (his[k] - bases[k]) / bxs[k];
                    if (ta > tb)
                        std::swap(ta, tb);
                    i0 = std::max(i0, static_cast<int>(std::floor(ta)) - 1);
                    i1 = std::min(i1, static_cast<int>(std::ceil(tb)) + 2);
                }
            }
            if (i1 <= i0)
                continue;
            spans.push_back({j, i0, i1, glm::vec3(rowBase), glm::vec3(tri.bx)});
        }
    }
    return spans;
}

// A stamp drawn with the paint kernel; returns the texels of its spans.
inline std::uint64_t DrawStamp(eng::RenderTarget& target, const eng::Mesh& mesh, const glm::mat4& m,
                               const eng::Material& material) {
    const eng::WorldBoxXZ box = WorldBox(ReadStamp(material));
    const auto spans = Spans(mesh, m, target.Width(), target.Height(), &box);
    std::uint64_t texels = 0;
    // Counts span lengths, so texels that the shape or a zero cover leaves untouched are included.
    for (const auto& s : spans)
        texels += static_cast<std::uint64_t>(s.i1 - s.i0);
    // With no spans the target is not even marked.
    if (!spans.empty())
        Shade(material, target, spans);
    return texels;
}

// Same-size copy of the source's dirty rectangle (or all of it), marking it on the copy.
inline void Copy(const eng::RenderTarget& src, eng::RenderTarget& dst, bool dirtyOnly) {
    eng::TexelRect r{0, 0, src.Width(), src.Height()};
    if (dirtyOnly) {
        // The rectangle is read but left on the source, so a later Extend still finds it. With
        // nothing dirty the copy is skipped.
        const auto d = src.PeekDirtyRect();
        if (!d)
            return;
        r = *d;
    }
    const int w = src.Width();
    for (int j = r.y0; j < r.y1; ++j) {
        // The source's width serves as the row stride for both images, so equal size and four
        // bytes per texel are preconditions.
        const std::size_t o = (static_cast<std::size_t>(j) * w + r.x0) * 4;
        std::memcpy(dst.Bytes() + o, src.Bytes() + o, static_cast<std::size_t>(r.x1 - r.x0) * 4);
    }
    dst.MarkDirty(r);
}

// An even integer reduction: each texel is the rounded mean of the 2 x 2 block at the centre
// of the source texels it covers.
inline void Reduce(const eng::RenderTarget& source, eng::RenderTarget& dest) {
    const int sw = source.Width(), dw = dest.Width(), dh = dest.Height();
    // The factors must be even and at least 2, as the block starts at half the factor minus one.
    // Going from 2048 to 128 the factor is 16, so column 0 reads source columns 7 and 8, and
    // column 1 reads 23 and 24.
    const int kx = sw / dw, ky = source.Height() / dh;
    const std::uint8_t* s = source.Bytes();
    std::uint8_t* d = dest.Bytes();
    for (int j = 0; j < dh; ++j) {
        const std::uint8_t* r0 = s + static_cast<std::size_t>(ky * j + ky / 2 - 1) * sw * 4;
        const std::uint8_t* r1 = r0 + static_cast<std::size_t>(sw) * 4;
        std::uint8_t* out = d + static_cast<std::size_t>(j) * dw * 4;
        for (int i = 0; i < dw; ++i) {
            const std::size_t c = static_cast<std::size_t>(kx * i + kx / 2 - 1) * 4;
            for (int k = 0; k < 4; ++k) {
                // The sum of four bytes is at most 1020. Adding 2 before the division rounds
                // halves up: a sum of 10 gives 3.
                const unsigned sum = r0[c + k] + r0[c + 4 + k] + r1[c + k] + r1[c + 4 + k];
                out[i * 4 + k] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    dest.MarkAllDirty();
}

// The island extension of the mask's dirty rectangle (which it takes) into `target`.
inline void Extend(eng::RenderTarget& src, eng::RenderTarget& target, float off) {
    // Takes the rectangle off the source, so a second call without new paint does nothing.
    const std::optional<eng::TexelRect> dirty = src.TakeDirtyRect();
    if (!dirty || dirty->Empty())
        return;
    // The reach in whole texels, rounded up and at most 64: 1.2 gives 2. Zero, negative and
    // non-finite offsets give 0, which makes this a plain copy.
    const int n =
        std::isfinite(off) && off > 0.0f ? static_cast<int>(std::min(std::ceil(off), 64.0f)) : 0;
    const int w = target.Width(), h = target.Height();
    // A changed texel can affect results up to n texels away, so the rectangle is grown by n and
    // cut to the image. The search below reads up to n texels beyond even this area.
    const eng::TexelRect area =
        eng::TexelRect{dirty->x0 - n, dirty->y0 - n, dirty->x1 + n, dirty->y1 + n}.Intersect(
            {0, 0, w, h});
    const std::uint8_t* s = src.Bytes();
    std::uint8_t* d = target.Bytes();
    for (int j = area.y0; j < area.y1; ++j) {
        for (int i = area.x0; i < area.x1; ++i) {
            const std::size_t at = (static_cast<std::size_t>(j) * w + i) * 4;
            // Painted texels are passed through unchanged, whatever their alpha; extension fills
            // just the empty ones.
            if (s[at + 3] > 0 || n == 0) {
                std::memcpy(d + at, s + at, 4);
                continue;
            }
            int best = 0;
            std::size_t bestAt = 0;
            for (int y = std::max(0, j - n); y <= std::min(h - 1, j + n); ++y)
                for (int x = std::max(0, i - n); x <= std::min(w - 1, i + n); ++x) {
                    const std::size_t k = (static_cast<std::size_t>(y) * w + x) * 4;
                    // The highest alpha in the square wins. The strict comparison lets the first
                    // one found, by row and then by column, win a tie, so the scan order is part
                    // of the result.
                    if (s[k + 3] > best) {
                        best = s[k + 3];
                        bestAt = k;
                    }
                }
            // With no paint in reach the texel is cleared, which also removes what an earlier
            // extension left there.
            if (best > 0)
                std::memcpy(d + at, s + bestAt, 4);
            else
                std::memset(d + at, 0, 4);
        }
    }
    target.MarkDirty(area);
}

// The share rule: alpha below 0.1 skipped, exact black too when `skipBlack`; colour 1 first,
// each of red, green and blue strictly within `tolerance`; alpha never compared.
inline int Classify(const std::uint8_t rgba[4], const eng::Color& c1, const eng::Color& c2,
                    float tol, bool skipBlack) {
    auto near = [&](const eng::Color& c) {
        // With tolerance 0.1 and a channel value of 1, byte 230 (0.902) matches and 229 (0.898)
        // doesn't. A tolerance of 0 matches nothing.
        return std::fabs(rgba[0] / 255.0f - c.r) < tol && std::fabs(rgba[1] / 255.0f - c.g) < tol &&
               std::fabs(rgba[2] / 255.0f - c.b) < tol;
    };
    // In bytes, alpha 25 (0.098) is skipped and 26 (0.102) is counted.
    if (rgba[3] / 255.0f < 0.1f)
        return 0;
    // Black means all three channels are zero; a texel with red 1 still goes on to the comparison.
    if (skipBlack && rgba[0] == 0 && rgba[1] == 0 && rgba[2] == 0)
        return 0;
    // A texel close to both colours goes to the first, so it is never counted twice.
    if (near(c1))
        return 1;
    if (near(c2))
        return 2;
    return 0;
}

// The share count over a whole image: texels of colour 1 and of colour 2.
struct Counts {
    std::uint32_t first = 0, second = 0;
    bool operator==(const Counts&) const = default;
};

inline Counts Count(const eng::RenderTarget& image, const eng::Color& c1, const eng::Color& c2,
                    float tolerance, bool skipBlack) {
    Counts n;
    // The bound stops before an incomplete texel at the end, and an image without bytes gives zero
    // for both counts.
    for (std::size_t k = 0; k + 4 <= image.ByteSize(); k += 4) {
        const int m = Classify(image.Bytes() + k, c1, c2, tolerance, skipBlack);
        // The comparison adds 0 or 1, so a texel of class 0 raises neither count.
        n.first += m == 1;
        n.second += m == 2;
    }
    return n;
}

}  // namespace Marrowfen::Quillory::ScalarReference
