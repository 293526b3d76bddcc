#pragma once

// The paint kernel's work on one draw: the stamp it paints and what follows from it for every
// texel, and the texel-by-texel test of a block of lanes. Used by TexturePaintShader and the
// row painter.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Hotfix/GameLogic/Paint/PaintBrushMap.h"
#include "engine/paint/material.h"

namespace Marrowfen::Quillory::TexturePaint {

// One stamp's inputs, read once per draw.
struct Stamp {
    float px, pz, sinA, cosA;
    bool circle;
    float radius, lengthP, halfWidth, width;
    float hardness, strength;
    bool valid;
};

// The stamp's inputs from the paint material; `valid` when every value is finite and the shape
// has a size.
Stamp ReadStamp(const eng::Material& m);

// The largest squared distance a circle of `radius` covers: sqrt(d2) / radius > 1 exactly
// when d2 exceeds it, both steps rounded as floats. Both steps are monotonic in d2, so the
// bound is found by stepping through neighbouring floats from radius squared, and no texel
// needs the root.
float CircleReachSquared(float radius);

// Texels are worked on in blocks of this many lanes; a block's geometry is plain arithmetic
// over arrays, which the compiler turns into vector code.
inline constexpr int kLanes = 8;

// The alpha bytes as the floats 0..1 the brush sample gives for four equal texels.
inline constexpr std::array<float, 256> kUnit = [] {
    std::array<float, 256> t{};
    for (int a = 0; a < 256; ++a)
        t[static_cast<std::size_t>(a)] = static_cast<float>(a) / 255.0f;
    return t;
}();

// Everything about a draw that does not change from texel to texel.
struct Draw {
    Stamp s{};
    const std::uint8_t* brush = nullptr;  // RGBA8 texels of the brush, or none
    const PaintBrushMap* map = nullptr;   // and what is known of them
    int bw = 0, bh = 0;
    float bwf = 0.0f, bhf = 0.0f;
    bool hard = true;
    float softSpan = 1.0f;
    float twoR = 0.0f;
    float reach2 = 0.0f;  // circles: see CircleReachSquared
    float colf[4] = {};
    std::uint32_t colour = 0;  // the colour's four bytes
};

// A lane block's geometry, lane by lane.
struct Lanes {
    std::int32_t in[kLanes];              // inside the shape (and a sample that is a number)
    float a[kLanes], b[kLanes];           // circle: d2; rectangle: f and side
    float fx[kLanes], fy[kLanes];         // the brush sample's weights
    std::int32_t x0[kLanes], y0[kLanes];  // and its first texel
};

// One texel `cover` of the way from its previous paint `x` to the colour, into `o`.
inline void Blend(const Draw& d, float cover, const std::uint8_t* x, std::uint8_t* o) {
    if (cover >= 1.0f) {
        std::memcpy(o, &d.colour, 4);
        return;
    }
    std::uint8_t v[4];
    for (int ch = 0; ch < 4; ++ch) {
        const float xf = x[ch];
        // Between 0.5 and 255.5, so truncation is the floor and no clamp bites.
        v[ch] = static_cast<std::uint8_t>(static_cast<int>(xf + (d.colf[ch] - xf) * cover + 0.5f));
    }
    std::memcpy(o, v, 4);
}

namespace detail {

// c ? a : b, by bits: no branch for the compiler to grow tails on, so the loop stays vector.
inline float Pick(bool c, float a, float b) {
    const std::uint32_t m = 0u - static_cast<std::uint32_t>(c);
    return std::bit_cast<float>((std::bit_cast<std::uint32_t>(a) & m) |
                                (std::bit_cast<std::uint32_t>(b) & ~m));
}

// std::clamp(v, 0, 1) for a number.
inline float Clamp01(float v) {
    const float low = Pick(v < 0.0f, 0.0f, v);
    return Pick(1.0f < low, 1.0f, low);
}

// std::clamp(v, 0, last).
inline std::int32_t ClampIndex(std::int32_t v, std::int32_t last) {
    const std::int32_t low = v < 0 ? 0 : v;
    return last < low ? last : low;
}

// floor of a float that lies well inside the int range (a brush coordinate, -0.5 .. w), as an
// int: truncation, one less where that went up.
inline std::int32_t FloorSmall(float v) {
    const auto t = static_cast<std::int32_t>(v);
    return t - static_cast<std::int32_t>(static_cast<float>(t) > v);
}

// Geometry for circles (kCircle) or rectangles; the compiler vectorises both loops. Without
// kSample only `in` is worked out, as with the sample (a sample that is not a number still
// leaves its lane out), for blocks whose brush alpha is known.
template <bool kCircle, bool kSample = true>
inline void GeometryOf(const Draw& d, const eng::PaintSpan& span, int first, Lanes& out) {
    // Everything read in the loops, in locals: the lanes written cannot alias them, so the
    // loops stay vector code whatever else the draw holds.
    const float px = d.s.px, pz = d.s.pz, sinA = d.s.sinA, cosA = d.s.cosA;
    const float reach2 = d.reach2, twoR = d.twoR;
    const float lengthP = d.s.lengthP, halfWidth = d.s.halfWidth, width = d.s.width;
    const float bx = span.base.x, sx = span.step.x, bz = span.base.z, sz = span.step.z;
    float bu[kLanes], bv[kLanes];
    std::int32_t in[kLanes];
    float oa[kLanes], ob[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        const float fi = static_cast<float>(first + k);
        const float dx = bx + sx * fi - px;
        const float dz = bz + sz * fi - pz;
        const float f = dx * sinA + dz * cosA;
        const float side = dx * cosA - dz * sinA;
        if constexpr (kCircle) {
            const float d2 = dx * dx + dz * dz;
            in[k] = !(d2 > reach2);
            oa[k] = d2;
            ob[k] = 0.0f;
            bu[k] = 0.5f + side / twoR;
            bv[k] = 0.5f + f / twoR;
        } else {
            in[k] = !((f < 0.0f) | (f > lengthP) | (std::fabs(side) > halfWidth));
            oa[k] = f;
            ob[k] = side;
            bu[k] = 0.5f + side / width;
            bv[k] = f / lengthP;
        }
    }
    if constexpr (!kSample) {
        if (d.brush)
            for (int k = 0; k < kLanes; ++k)
                in[k] &= static_cast<std::int32_t>((bu[k] == bu[k]) & (bv[k] == bv[k]));
        std::memcpy(out.in, in, sizeof in);
        return;
    }
    std::memcpy(out.a, oa, sizeof oa);
    std::memcpy(out.b, ob, sizeof ob);
    if (!d.brush) {
        std::memcpy(out.in, in, sizeof in);
        return;
    }
    const float bwf = d.bwf, bhf = d.bhf;
    const std::int32_t lastX = d.bw - 1, lastY = d.bh - 1;
    float fx[kLanes], fy[kLanes];
    std::int32_t x0[kLanes], y0[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        // A sample that is not a number paints nothing; its lane samples at 0 harmlessly.
        const bool number = (bu[k] == bu[k]) & (bv[k] == bv[k]);
        in[k] &= static_cast<std::int32_t>(number);
        const float x = Clamp01(Pick(number, bu[k], 0.0f)) * bwf - 0.5f;
        const float y = Clamp01(Pick(number, bv[k], 0.0f)) * bhf - 0.5f;
        const std::int32_t ix = FloorSmall(x), iy = FloorSmall(y);
        fx[k] = x - static_cast<float>(ix);
        fy[k] = y - static_cast<float>(iy);
        x0[k] = ClampIndex(ix, lastX);
        y0[k] = ClampIndex(iy, lastY);
    }
    std::memcpy(out.in, in, sizeof in);
    std::memcpy(out.fx, fx, sizeof fx);
    std::memcpy(out.fy, fy, sizeof fy);
    std::memcpy(out.x0, x0, sizeof x0);
    std::memcpy(out.y0, y0, sizeof y0);
}

// The soft edge's weight at a lane.
inline float SoftEdge(const Draw& d, const Lanes& b, int k) {
    const Stamp& s = d.s;
    float q;
    if (s.circle)
        q = std::sqrt(b.a[k]) / s.radius;
    else
        q = std::max(std::fabs(b.b[k]) / s.halfWidth, std::fabs(2.0f * b.a[k] / s.lengthP - 1.0f));
    return std::clamp((1.0f - q) / d.softSpan, 0.0f, 1.0f);
}

// The bilinear sample of the brush's alpha (0..1) between four texels, clamped at its edges.
inline float BrushAlpha(const Draw& d, const Lanes& b, int k) {
    const int x0 = b.x0[k], y0 = b.y0[k];
    const int one = d.map->Sample(x0, y0);
    if (one >= 0)
        return kUnit[static_cast<std::size_t>(one)];  // four equal texels: the weights drop out
    const int bw = d.bw;
    const int x1 = std::min(x0 + 1, bw - 1), y1 = std::min(y0 + 1, d.bh - 1);
    const std::uint8_t* r0 = d.brush + static_cast<std::size_t>(y0) * bw * 4 + 3;
    const std::uint8_t* r1 = d.brush + static_cast<std::size_t>(y1) * bw * 4 + 3;
    const float f00 = r0[x0 * 4], f10 = r0[x1 * 4], f01 = r1[x0 * 4], f11 = r1[x1 * 4];
    const float top = f00 + (f10 - f00) * b.fx[k];
    const float bot = f01 + (f11 - f01) * b.fx[k];
    return (top + (bot - top) * b.fy[k]) / 255.0f;
}

}  // namespace detail

// Texels first .. first + kLanes - 1 of a span: whether each is inside the shape and where its
// brush sample falls. Lanes past the span's end are computed too, and ignored.
inline void Geometry(const Draw& d, const eng::PaintSpan& span, int first, Lanes& out) {
    if (d.s.circle)
        detail::GeometryOf<true>(d, span, first, out);
    else
        detail::GeometryOf<false>(d, span, first, out);
}

// Only whether each lane lies inside the shape: `out.in`, the rest left as it was.
inline void Inside(const Draw& d, const eng::PaintSpan& span, int first, Lanes& out) {
    if (d.s.circle)
        detail::GeometryOf<true, false>(d, span, first, out);
    else
        detail::GeometryOf<false, false>(d, span, first, out);
}

// How much of the stamp's colour each of the first n lanes takes, 0..1 (0 outside the shape).
inline void Covers(const Draw& d, const Lanes& b, int n, float cover[kLanes]) {
    const float strength = d.s.strength;
    for (int k = 0; k < n; ++k) {
        if (!b.in[k]) {
            cover[k] = 0.0f;
            continue;
        }
        const float beta = d.brush ? detail::BrushAlpha(d, b, k) : 1.0f;
        const float e = d.hard ? 1.0f : detail::SoftEdge(d, b, k);
        cover[k] = std::clamp(beta * e * strength, 0.0f, 1.0f);
    }
}

// Covers() for a hard stamp, all kLanes lanes: with a brush, the sample's alpha where its four
// texels agree (the common case) in plain arithmetic, the bilinear sample only in the lanes
// that need it. Lanes past a span's end are worked out too, and ignored.
inline void HardCovers(const Draw& d, const Lanes& b, float cover[kLanes]) {
    const float strength = d.s.strength;
    if (!d.brush) {
        const float c = detail::Clamp01(1.0f * 1.0f * strength);
        for (int k = 0; k < kLanes; ++k)
            cover[k] = detail::Pick(b.in[k] != 0, c, 0.0f);
        return;
    }
    const std::int16_t* samples = d.map->Samples();
    std::int32_t one[kLanes];
    for (int k = 0; k < kLanes; ++k)  // the sample's first texel is clamped into the brush
        one[k] = samples[b.y0[k] * d.bw + b.x0[k]];
    std::int32_t mixed = 0;
    for (int k = 0; k < kLanes; ++k) {
        // a / 255 is kUnit[a]; the edge weight of a hard stamp is 1.
        const float beta = static_cast<float>(one[k]) / 255.0f;
        cover[k] = detail::Pick(b.in[k] != 0, detail::Clamp01(beta * 1.0f * strength), 0.0f);
        mixed |= b.in[k] & static_cast<std::int32_t>(one[k] < 0);
    }
    if (!mixed)
        return;
    for (int k = 0; k < kLanes; ++k)
        if (b.in[k] && one[k] < 0)
            cover[k] = std::clamp(detail::BrushAlpha(d, b, k) * 1.0f * strength, 0.0f, 1.0f);
}

// Blend() over the first n of kLanes texels from `x` into `o` (which may be the same texels),
// each by its cover; a texel whose cover is not above 0 keeps what `o` held, and the lanes from
// n on are neither read nor written. Returns the lanes that changed, one bit each.
inline unsigned BlendLanes(const Draw& d, const float cover[kLanes], const std::uint8_t* x,
                           std::uint8_t* o, int n = kLanes) {
    unsigned changed = 0, full = 0;
    for (int k = 0; k < kLanes; ++k) {
        changed |= static_cast<unsigned>(cover[k] > 0.0f) << k;
        full |= static_cast<unsigned>(cover[k] >= 1.0f) << k;
    }
    const unsigned lanes = (1u << n) - 1;
    changed &= lanes;
    full &= lanes;
    if (full == (1u << kLanes) - 1) {
        for (int k = 0; k < kLanes; ++k)
            std::memcpy(o + k * 4, &d.colour, 4);
        return full;
    }
    for (int k = 0; k < kLanes; ++k)
        if (changed >> k & 1u)
            Blend(d, cover[k], x + k * 4, o + k * 4);
    return changed;
}

// `n` texels from `p` on, all the same four bytes; eight at a time in a loop the compiler
// turns into vector stores.
inline void FillTexels(std::uint8_t* p, int n, std::uint32_t colour) {
    for (; n >= 8; n -= 8, p += 32)
        for (int k = 0; k < 8; ++k)
            std::memcpy(p + k * 4, &colour, 4);
    for (; n > 0; --n, p += 4)
        std::memcpy(p, &colour, 4);
}

}  // namespace Marrowfen::Quillory::TexturePaint
