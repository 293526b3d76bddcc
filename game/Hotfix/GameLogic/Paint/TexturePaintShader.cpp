#include "Hotfix/GameLogic/Paint/TexturePaintShader.h"

#include "Hotfix/GameLogic/Paint/PaintBrushMap.h"
#include "Hotfix/GameLogic/Paint/PaintPropertyIds.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace Marrowfen::Quillory {

namespace {

using Ids = PaintPropertyIds;

const Ids& PropIds() {
    return PaintPropIds();
}

// One stamp's inputs, read once per draw.
struct Stamp {
    float px, pz, sinA, cosA;
    bool circle;
    float radius, lengthP, halfWidth, width;
    float hardness, strength;
    bool valid;
};

Stamp ReadStamp(const eng::Material& m) {
    const Ids& id = PropIds();
    Stamp s{};
    const glm::vec4 p = m.GetVector(id.position);
    const double a = static_cast<double>(m.GetFloat(id.angle)) * 3.14159265358979323846 / 180.0;
    s.px = p.x;
    s.pz = p.z;
    s.sinA = static_cast<float>(std::sin(a));
    s.cosA = static_cast<float>(std::cos(a));
    s.circle = m.GetInt(id.graphType) == 0;
    s.radius = m.GetFloat(id.radius);
    s.width = m.GetFloat(id.width);
    s.lengthP = m.GetFloat(id.length) * m.GetFloat(id.lengthRatio);
    s.halfWidth = s.width * 0.5f;
    s.hardness = m.GetFloat(id.hardness);
    s.strength = m.GetFloat(id.strength);
    const bool finite = std::isfinite(s.px) && std::isfinite(s.pz) && std::isfinite(s.sinA) &&
                        std::isfinite(s.cosA) && std::isfinite(s.radius) &&
                        std::isfinite(s.lengthP) && std::isfinite(s.width) &&
                        std::isfinite(s.hardness) && std::isfinite(s.strength);
    s.valid = finite && (s.circle ? s.radius > 0.0f : (s.lengthP > 0.0f && s.width > 0.0f));
    return s;
}

// The largest squared distance a circle of `radius` covers: sqrt(d2) / radius > 1 exactly
// when d2 exceeds it, both steps rounded as floats. Both steps are monotonic in d2, so the
// bound is found by stepping through neighbouring floats from radius squared, and no texel
// needs the root.
float CircleReachSquared(float radius) {
    auto outside = [radius](std::uint32_t bits) {
        float t;
        std::memcpy(&t, &bits, 4);
        return std::sqrt(t) / radius > 1.0f;
    };
    constexpr std::uint32_t kInf = 0x7f800000u;  // the bits of +inf; +0 is 0
    const float guess = radius * radius;
    std::uint32_t lo;
    if (guess > 0.0f && guess < std::numeric_limits<float>::infinity()) {
        std::memcpy(&lo, &guess, 4);
        while (lo > 0 && outside(lo))
            --lo;
        while (lo + 1 < kInf && !outside(lo + 1))
            ++lo;
    } else {
        // Far from the usual sizes: search all the non-negative floats.
        std::uint32_t a = 0, b = kInf;
        while (b - a > 1) {
            const std::uint32_t mid = a + (b - a) / 2;
            (outside(mid) ? b : a) = mid;
        }
        lo = a;
    }
    float t;
    std::memcpy(&t, &lo, 4);
    return t;
}

// Texels are worked on in blocks of this many lanes; a block's geometry is plain arithmetic
// over arrays, which the compiler turns into vector code.
constexpr int kLanes = 8;

// The alpha bytes as the floats 0..1 the brush sample gives for four equal texels.
constexpr std::array<float, 256> kUnit = [] {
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

// A block's geometry, lane by lane.
struct Block {
    std::int32_t in[kLanes];              // inside the shape (and a sample that is a number)
    float a[kLanes], b[kLanes];           // circle: d2; rectangle: f and side
    float fx[kLanes], fy[kLanes];         // the brush sample's weights
    std::int32_t x0[kLanes], y0[kLanes];  // and its first texel
};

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

// Texels first .. first + kLanes - 1 of a span: whether each is inside the shape and where
// its brush sample falls. Lanes past the span's end are computed too, and ignored.
template <bool kCircle>
void Geometry(const Draw& d, const eng::PaintSpan& span, int first, Block& out) {
    const Stamp& s = d.s;
    const float bx = span.base.x, sx = span.step.x, bz = span.base.z, sz = span.step.z;
    float bu[kLanes], bv[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        const float fi = static_cast<float>(first + k);
        const float dx = bx + sx * fi - s.px;
        const float dz = bz + sz * fi - s.pz;
        const float f = dx * s.sinA + dz * s.cosA;
        const float side = dx * s.cosA - dz * s.sinA;
        if constexpr (kCircle) {
            const float d2 = dx * dx + dz * dz;
            out.in[k] = !(d2 > d.reach2);
            out.a[k] = d2;
            bu[k] = 0.5f + side / d.twoR;
            bv[k] = 0.5f + f / d.twoR;
        } else {
            out.in[k] = !((f < 0.0f) | (f > s.lengthP) | (std::fabs(side) > s.halfWidth));
            out.a[k] = f;
            out.b[k] = side;
            bu[k] = 0.5f + side / s.width;
            bv[k] = f / s.lengthP;
        }
    }
    if (!d.brush)
        return;
    for (int k = 0; k < kLanes; ++k) {
        // A sample that is not a number paints nothing; its lane samples at 0 harmlessly.
        const bool number = (bu[k] == bu[k]) & (bv[k] == bv[k]);
        out.in[k] &= static_cast<std::int32_t>(number);
        const float x = Clamp01(Pick(number, bu[k], 0.0f)) * d.bwf - 0.5f;
        const float y = Clamp01(Pick(number, bv[k], 0.0f)) * d.bhf - 0.5f;
        const std::int32_t ix = FloorSmall(x), iy = FloorSmall(y);
        out.fx[k] = x - static_cast<float>(ix);
        out.fy[k] = y - static_cast<float>(iy);
        out.x0[k] = ClampIndex(ix, d.bw - 1);
        out.y0[k] = ClampIndex(iy, d.bh - 1);
    }
}

// The soft edge's weight at a lane.
float SoftEdge(const Draw& d, const Block& b, int k) {
    const Stamp& s = d.s;
    float q;
    if (s.circle)
        q = std::sqrt(b.a[k]) / s.radius;
    else
        q = std::max(std::fabs(b.b[k]) / s.halfWidth, std::fabs(2.0f * b.a[k] / s.lengthP - 1.0f));
    return std::clamp((1.0f - q) / d.softSpan, 0.0f, 1.0f);
}

// The bilinear sample of the brush's alpha (0..1) between four texels, clamped at its edges.
inline float BrushAlpha(const Draw& d, const Block& b, int k) {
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

// How much of the stamp's colour each of the first n lanes takes, 0..1 (0 outside the shape).
void Covers(const Draw& d, const Block& b, int n, float cover[kLanes]) {
    const float strength = d.s.strength;
    for (int k = 0; k < n; ++k) {
        if (!b.in[k]) {
            cover[k] = 0.0f;
            continue;
        }
        const float beta = d.brush ? BrushAlpha(d, b, k) : 1.0f;
        const float e = d.hard ? 1.0f : SoftEdge(d, b, k);
        cover[k] = std::clamp(beta * e * strength, 0.0f, 1.0f);
    }
}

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

// A span's texels in double: the offsets from the stamp and the shape's own coordinates are
// affine in the column i. Solving them for the shape's edges and the brush's texels tells which
// stretches of a span need no per-texel test; the floats of each texel round to within a margin
// far below what is allowed for here, and a texel each side more.
struct Line {
    double ex, sx, ez, sz;  // dx = ex + sx * i, dz = ez + sz * i
    double f0, fs, s0, ss;  // forward and side
    double size;            // the magnitudes the texel's floats are rounded against
    double far;             // no column of the row lies farther from 0
};

Line LineOf(const Draw& d, const eng::PaintSpan& span, int width) {
    const Stamp& s = d.s;
    Line l{};
    const double bx = span.base.x, bz = span.base.z;
    l.sx = span.step.x;
    l.sz = span.step.z;
    l.ex = bx - s.px;
    l.ez = bz - s.pz;
    const double sa = s.sinA, ca = s.cosA;
    l.f0 = l.ex * sa + l.ez * ca;
    l.fs = l.sx * sa + l.sz * ca;
    l.s0 = l.ex * ca - l.ez * sa;
    l.ss = l.sx * ca - l.sz * sa;
    const double far = width;
    l.far = far;
    l.size = std::fabs(bx) + std::fabs(bz) + (std::fabs(l.sx) + std::fabs(l.sz)) * far +
             std::fabs(static_cast<double>(s.px)) + std::fabs(static_cast<double>(s.pz));
    return l;
}

// The columns t0 <= i <= t1 where the shape, grown by `grow` margins (shrunk when negative),
// holds the texel.
struct Range {
    double t0 = -std::numeric_limits<double>::infinity();
    double t1 = std::numeric_limits<double>::infinity();
    bool none = false;

    // Keeps the columns where c + slope * i lies within [a, b].
    void Keep(double c, double slope, double a, double b) {
        if (a > b) {
            none = true;
        } else if (std::fabs(slope) < 1e-30) {
            none = none || c < a || c > b;
        } else {
            double u = (a - c) / slope, v = (b - c) / slope;
            if (u > v)
                std::swap(u, v);
            t0 = std::max(t0, u);
            t1 = std::min(t1, v);
        }
        none = none || t0 > t1;
    }
};

Range ShapeRange(const Draw& d, const Line& l, double grow) {
    const Stamp& s = d.s;
    Range r;
    if (s.circle) {
        const double reach = std::sqrt(static_cast<double>(d.reach2));
        const double radius = reach + grow * 1e-5 * (l.size + reach);
        if (radius <= 0.0) {
            r.none = true;
            return r;
        }
        const double A = l.sx * l.sx + l.sz * l.sz;
        const double C = l.ex * l.ex + l.ez * l.ez - radius * radius;
        if (A < 1e-30) {
            r.none = C > 0.0;
            return r;
        }
        const double B = 2.0 * (l.sx * l.ex + l.sz * l.ez);
        const double disc = B * B - 4.0 * A * C;
        if (disc < 0.0) {
            r.none = true;
        } else {
            const double q = std::sqrt(disc);
            r.t0 = (-B - q) / (2.0 * A);
            r.t1 = (-B + q) / (2.0 * A);
        }
        return r;
    }
    const double length = s.lengthP, half = s.halfWidth;
    const double m = grow * 1e-5 * (l.size + length + half);
    r.Keep(l.f0, l.fs, -m, length + m);
    r.Keep(l.s0, l.ss, -half - m, half + m);
    return r;
}

// Columns of a span that can hold texels of the shape (`r` its range grown): [lo, hi).
void Clip(const Range& r, const eng::PaintSpan& span, int& lo, int& hi) {
    lo = span.i0;
    hi = span.i1;
    if (r.none) {
        hi = lo;
        return;
    }
    if (!(r.t0 == r.t0 && r.t1 == r.t1))
        return;  // cannot tell: every texel is tested
    if (r.t0 - 1.0 > lo)
        lo = r.t0 - 1.0 >= hi ? hi : static_cast<int>(std::floor(r.t0)) - 1;
    if (r.t1 + 2.0 < hi)
        hi = r.t1 + 2.0 <= lo ? lo : static_cast<int>(std::ceil(r.t1)) + 2;
    hi = std::max(hi, lo);
}

// Columns of [lo, hi) whose texels are certainly inside the shape (`r` its range shrunk).
void Interior(const Range& r, int lo, int hi, int& ia, int& ib) {
    ia = ib = lo;
    if (r.none || !(r.t0 == r.t0 && r.t1 == r.t1))
        return;
    const double a = std::max(std::ceil(r.t0) + 1.0, static_cast<double>(lo));
    const double b = std::min(std::floor(r.t1), static_cast<double>(hi));
    if (a < b) {
        ia = static_cast<int>(a);
        ib = static_cast<int>(b);
    }
}

// Where along a span the brush is sampled: brush u and v affine in the column, each within its
// margin of the texel's float.
struct BrushLine {
    double u0, us, v0, vs;
    double du, dv;
};

BrushLine BrushLineOf(const Draw& d, const Line& l) {
    const Stamp& s = d.s;
    BrushLine b{};
    const double uScale = s.circle ? d.twoR : s.width;
    const double vScale = s.circle ? d.twoR : s.lengthP;
    b.u0 = 0.5 + l.s0 / uScale;
    b.us = l.ss / uScale;
    b.v0 = (s.circle ? 0.5 : 0.0) + l.f0 / vScale;
    b.vs = l.fs / vScale;
    b.du = 1e-5 * (l.size + uScale) / uScale + 1e-6;
    b.dv = 1e-5 * (l.size + vScale) / vScale + 1e-6;
    return b;
}

// Brush texels [c0, c1] a coordinate range [lo, hi] (0..1 across the brush) can sample.
void BrushTexels(double lo, double hi, int n, int& c0, int& c1) {
    auto texel = [n](double t) {
        const double x = std::clamp(t, 0.0, 1.0) * n - 0.5;  // -0.5 .. n - 0.5
        const int f = static_cast<int>(x) - (x < 0.0 && static_cast<int>(x) != x);
        return std::clamp(f, 0, n - 1);
    };
    c0 = texel(lo);
    c1 = std::min(texel(hi) + 1, n - 1);
}

// What the solving gives for a row's mapping. Spans of one row that map it all but alike (the
// triangles of a grid differ in the last bits) share it: their difference stays a hundred times
// below the margins.
struct RowModel {
    Line line;
    Range outer, inner;
    BrushLine brush;

    void Solve(const Draw& d) {
        outer = ShapeRange(d, line, 1.0);
        inner = ShapeRange(d, line, -1.0);
        brush = BrushLineOf(d, line);
    }
    // Whether `l` stays this close to the model over columns [i0, i1].
    bool Fits(const Line& l, int i0, int i1) const {
        auto off = [&](double i) {
            return std::fabs(l.ex - line.ex + (l.sx - line.sx) * i) +
                   std::fabs(l.ez - line.ez + (l.sz - line.sz) * i);
        };
        return std::max(off(i0), off(i1)) <= 1e-7 * line.size && l.size <= line.size * (1.0 + 1e-6);
    }
};

// `n` texels from `p` on, all the same four bytes; eight at a time in a loop the compiler turns
// into vector stores.
void FillTexels(std::uint8_t* p, int n, std::uint32_t colour) {
    for (; n >= 8; n -= 8, p += 32)
        for (int k = 0; k < 8; ++k)
            std::memcpy(p + k * 4, &colour, 4);
    for (; n > 0; --n, p += 4)
        std::memcpy(p, &colour, 4);
}

}  // namespace

TexturePaintShader::TexturePaintShader() : eng::FragmentShader("TexturePaint") {}

bool TexturePaintShader::WorldBox(const eng::Material& m, eng::WorldBoxXZ& box) const {
    const Stamp s = ReadStamp(m);
    if (!s.valid) {
        // Nothing can change: an empty box far from everything.
        box = {1e30f, 1e30f, -1e30f, -1e30f};
        return true;
    }
    if (s.circle) {
        box = {s.px - s.radius, s.pz - s.radius, s.px + s.radius, s.pz + s.radius};
        return true;
    }
    // Corners of the turned rectangle: offset = (s cos a + f sin a, f cos a - s sin a).
    box = {1e30f, 1e30f, -1e30f, -1e30f};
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
    return true;
}

std::uint64_t TexturePaintShader::Shade(const eng::Material& m, eng::RenderTarget& target,
                                        const std::vector<eng::PaintSpan>& spans) const {
    Draw d;
    d.s = ReadStamp(m);
    const Stamp& s = d.s;
    if (!s.valid || target.Format() != eng::TargetFormat::Rgba8)
        return 0;
    const Ids& id = PropIds();
    const eng::TargetPtr support = m.GetTexture(id.mainTex);
    const bool haveSupport =
        support && support->IsCreated() && support->Width() == target.Width() &&
        support->Height() == target.Height() && support->Format() == eng::TargetFormat::Rgba8;
    const eng::TargetPtr brush = m.GetTexture(id.brush);
    if (brush && brush->IsCreated() && brush->Format() == eng::TargetFormat::Rgba8) {
        d.map = &maps_.For(brush);
        d.brush = std::as_const(*brush).Bytes();
        d.bw = brush->Width();
        d.bh = brush->Height();
        d.bwf = static_cast<float>(d.bw);
        d.bhf = static_cast<float>(d.bh);
    }
    const eng::Color c = m.GetColor(id.color);
    const std::uint8_t col[4] = {eng::ToByte(c.r), eng::ToByte(c.g), eng::ToByte(c.b),
                                 eng::ToByte(c.a)};
    std::memcpy(&d.colour, col, 4);
    for (int k = 0; k < 4; ++k)
        d.colf[k] = static_cast<float>(col[k]);
    d.hard = s.hardness >= 1.0f;
    d.softSpan = d.hard ? 1.0f : 1.0f - s.hardness;
    d.twoR = 2.0f * s.radius;
    if (s.circle)
        d.reach2 = CircleReachSquared(s.radius);

    // A hard stamp without a brush covers all of its inside alike.
    const float flatCover = std::clamp(1.0f * 1.0f * s.strength, 0.0f, 1.0f);
    const int w = target.Width();
    std::uint8_t* out = target.Bytes();
    const std::uint8_t* in = haveSupport ? support->Bytes() : out;
    eng::TexelRect changed{};
    std::uint64_t visited = 0;
    Block block;
    RowModel model;
    int modelRow = -1;
    for (const auto& span : spans) {
        const Line line = LineOf(d, span, w);
        if (span.row != modelRow || !model.Fits(line, span.i0, span.i1)) {
            model.line = line;
            model.Solve(d);
            modelRow = span.row;
        }
        int lo, hi;
        Clip(model.outer, span, lo, hi);
        visited += static_cast<std::uint64_t>(hi - lo);
        if (hi <= lo)
            continue;
        int first = hi, last = lo - 1;
        std::uint8_t* row = out + static_cast<std::size_t>(span.row) * w * 4;
        const std::uint8_t* src = in + static_cast<std::size_t>(span.row) * w * 4;
        auto note = [&](int a, int b) {
            first = std::min(first, a);
            last = std::max(last, b - 1);
        };
        // Every texel of [a, b) tested on its own.
        auto exact = [&](int a, int b) {
            for (int b0 = a; b0 < b; b0 += kLanes) {
                if (s.circle)
                    Geometry<true>(d, span, b0, block);
                else
                    Geometry<false>(d, span, b0, block);
                const int n = std::min(kLanes, b - b0);
                float cover[kLanes];
                Covers(d, block, n, cover);
                for (int k = 0; k < n; ++k) {
                    if (!(cover[k] > 0.0f))
                        continue;
                    const auto at = static_cast<std::size_t>(b0 + k) * 4;
                    Blend(d, cover[k], src + at, row + at);
                    note(b0 + k, b0 + k + 1);
                }
            }
        };
        // Texels [a, b), all inside, taking one cover.
        auto flat = [&](int a, int b, float cover) {
            if (a >= b || !(cover > 0.0f))
                return;
            if (cover >= 1.0f) {
                FillTexels(row + static_cast<std::size_t>(a) * 4, b - a, d.colour);
            } else {
                for (int i = a; i < b; ++i)
                    Blend(d, cover, src + static_cast<std::size_t>(i) * 4,
                          row + static_cast<std::size_t>(i) * 4);
            }
            note(a, b);
        };
        int ia, ib;
        const bool plain = line.size < 1e30;  // no texel float can overflow
        if (plain)
            Interior(model.inner, lo, hi, ia, ib);
        else
            ia = ib = lo;
        // Texels [lo, hi) in blocks; those of [ia, ib) are inside the shape.
        auto Blocks = [&](int lo, int hi, int ia, int ib, auto& exact, auto& flat) {
            const BrushLine& bl = model.brush;
            constexpr int step = 64;
            // A block whose brush footprint holds one alpha is painted (or left) whole; one that
            // holds more is halved down to a lane block, which is tested texel by texel.
            auto block = [&](auto&& self, int a, int b) -> void {
                const double i0 = a, i1 = b - 1;
                const double ua = bl.u0 + bl.us * i0, ub = bl.u0 + bl.us * i1;
                const double va = bl.v0 + bl.vs * i0, vb = bl.v0 + bl.vs * i1;
                int c0, c1, r0, r1;
                BrushTexels(std::min(ua, ub) - bl.du, std::max(ua, ub) + bl.du, d.bw, c0, c1);
                BrushTexels(std::min(va, vb) - bl.dv, std::max(va, vb) + bl.dv, d.bh, r0, r1);
                const int alpha = d.map->Uniform(c0, c1, r0, r1);
                if (alpha == 0)
                    return;  // nothing of the brush here: no texel of the block changes
                if (alpha > 0 && d.hard) {
                    const float cover = std::clamp(
                        kUnit[static_cast<std::size_t>(alpha)] * 1.0f * s.strength, 0.0f, 1.0f);
                    if (!(cover > 0.0f))
                        return;
                    if (a >= ia && b <= ib) {
                        flat(a, b, cover);
                        return;
                    }
                }
                if (b - a > kLanes) {
                    const int mid = a + (b - a) / 2;
                    self(self, a, mid);
                    self(self, mid, b);
                    return;
                }
                exact(a, b);
            };
            for (int a = lo; a < hi;) {
                // Blocks end where the inside begins and ends, so a block is inside or not.
                int b = std::min(a + step, hi);
                if (a < ia)
                    b = std::min(b, ia);
                else if (a < ib)
                    b = std::min(b, ib);
                block(block, a, b);
                a = b;
            }
        };
        if (!d.brush) {
            if (d.hard) {
                exact(lo, ia);
                flat(ia, ib, flatCover);
                exact(ib, hi);
            } else {
                exact(lo, hi);
            }
        } else if (!plain) {
            exact(lo, hi);
        } else {
            Blocks(lo, hi, ia, ib, exact, flat);
        }
        if (last >= first)
            changed = changed.Union({first, span.row, last + 1, span.row + 1});
    }
    target.MarkDirty(changed);
    return visited;
}

}  // namespace Marrowfen::Quillory
