#include "Hotfix/GameLogic/Paint/TexturePaintRun.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace Marrowfen::Quillory::TexturePaint {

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

void ShapeRanges(const Draw& d, const Line& l, Range& outer, Range& inner) {
    if (!d.s.circle) {
        outer = ShapeRange(d, l, 1.0);
        inner = ShapeRange(d, l, -1.0);
        return;
    }
    // As ShapeRange(): the terms both radii share, once.
    outer = inner = Range{};
    const double reach = std::sqrt(static_cast<double>(d.reach2));
    const double m = 1e-5 * (l.size + reach);
    const double A = l.sx * l.sx + l.sz * l.sz;
    const double E = l.ex * l.ex + l.ez * l.ez;
    const double B = 2.0 * (l.sx * l.ex + l.sz * l.ez);
    auto solve = [&](double radius, Range& r) {
        if (radius <= 0.0) {
            r.none = true;
            return;
        }
        const double C = E - radius * radius;
        if (A < 1e-30) {
            r.none = C > 0.0;
            return;
        }
        const double disc = B * B - 4.0 * A * C;
        if (disc < 0.0) {
            r.none = true;
        } else {
            const double q = std::sqrt(disc);
            r.t0 = (-B - q) / (2.0 * A);
            r.t1 = (-B + q) / (2.0 * A);
        }
    };
    solve(reach + m, outer);
    solve(reach - m, inner);
}

BrushLine BrushLineOf(const Draw& d, const Line& l) {
    const Stamp& s = d.s;
    BrushLine b{};
    const double uScale = s.circle ? d.twoR : s.width;
    const double vScale = s.circle ? d.twoR : s.lengthP;
    const double w = d.bw, h = d.bh;
    b.x0 = (0.5 + l.s0 / uScale) * w + 0.5;
    b.xs = l.ss / uScale * w;
    b.y0 = ((s.circle ? 0.5 : 0.0) + l.f0 / vScale) * h + 0.5;
    b.ys = l.fs / vScale * h;
    b.dx = (1e-5 * (l.size + uScale) / uScale + 1e-6) * w;
    b.dy = (1e-5 * (l.size + vScale) / vScale + 1e-6) * h;
    return b;
}

namespace {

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
    // The grown range already holds every texel whose floats can fall inside: the columns
    // ceil(t0) .. floor(t1).
    if (r.t0 > lo)
        lo = r.t0 >= hi ? hi : static_cast<int>(std::ceil(r.t0));
    if (r.t1 + 1.0 < hi)
        hi = r.t1 + 1.0 <= lo ? lo : static_cast<int>(std::floor(r.t1)) + 1;
    hi = std::max(hi, lo);
}

// Columns of [lo, hi) whose texels are certainly inside the shape (`r` its range shrunk).
void Interior(const Range& r, int lo, int hi, int& ia, int& ib) {
    ia = ib = lo;
    if (r.none || !(r.t0 == r.t0 && r.t1 == r.t1))
        return;
    const double a = std::max(std::ceil(r.t0), static_cast<double>(lo));
    const double b = std::min(std::floor(r.t1) + 1.0, static_cast<double>(hi));
    if (a < b) {
        ia = static_cast<int>(a);
        ib = static_cast<int>(b);
    }
}

// Brush texels [c0, c1] that samples between brush columns lo and hi (in BrushLine's units) can
// read: the first texel of each sample, clamped, and the one after it.
inline void BrushTexels(double lo, double hi, int n, int& c0, int& c1) {
    auto first = [n](double x) {
        // Clamped to the brush, x lies in 0.5 .. n + 0.5: truncation less one is the floor.
        return std::max(static_cast<int>(std::min(std::max(x, 0.5), n + 0.5)) - 1, 0);
    };
    c0 = first(lo);
    c1 = std::min(first(hi) + 1, n - 1);
}

}  // namespace

// Returns the texels looked at.
std::uint64_t RunPainter::Paint() {
    const eng::PaintSpan whole{spans_.front()->row, spans_.front()->i0, spans_.back()->i1,
                               spans_.front()->base, spans_.front()->step};
    int lo, hi;
    Clip(model_.outer, whole, lo, hi);
    if (hi <= lo)
        return 0;
    first = hi;
    last = lo - 1;
    if (nextRow_) {
        // A stamp's next row covers about the same columns.
        for (int i = lo; i < hi; i += 16) {
            __builtin_prefetch(nextRow_ + static_cast<std::size_t>(i) * 4, 1);
            if (nextSrc_ != nextRow_)
                __builtin_prefetch(nextSrc_ + static_cast<std::size_t>(i) * 4);
        }
    }
    const bool plain = model_.line.size < 1e30;  // no texel float can overflow
    if (plain)
        Interior(model_.inner, lo, hi, ia_, ib_);
    else
        ia_ = ib_ = lo;
    if (!d_.brush && d_.hard) {
        // A hard stamp without a brush covers all of its inside alike.
        Exact(lo, ia_);
        Flat(ia_, ib_, std::clamp(1.0f * 1.0f * d_.s.strength, 0.0f, 1.0f));
        Exact(ib_, hi);
    } else if (!d_.brush || !plain) {
        Exact(lo, hi);
    } else if (d_.hard && d_.map->Whole() >= 0) {
        // A brush of one alpha throughout: every block of the row would find it.
        const float cover = std::clamp(
            kUnit[static_cast<std::size_t>(d_.map->Whole())] * 1.0f * d_.s.strength, 0.0f, 1.0f);
        if (cover > 0.0f) {
            Edge(lo, ia_, cover);
            Flat(ia_, ib_, cover);
            Edge(ib_, hi, cover);
        }
    } else {
        // Blocks start at a size whose brush footprint is a small part of the brush: a
        // larger one would hold the brush's edge too often to pay.
        const double reach = std::fabs(model_.brush.xs) + std::fabs(model_.brush.ys);
        const int size = static_cast<int>(std::clamp(24.0 / reach, 8.0, 64.0));
        for (int a = lo; a < hi;) {
            // Blocks end where the inside begins and ends, so a block is inside or not.
            int b = std::min(a + size, hi);
            if (a < ia_)
                b = std::min(b, ia_);
            else if (a < ib_)
                b = std::min(b, ib_);
            if (b < hi) {
                // The next block's brush texels, roughly, while this one is worked.
                const BrushLine& bl = model_.brush;
                const int e = std::min(b + size, hi) - 1;
                const double xa = bl.x0 + bl.xs * b, xb = bl.x0 + bl.xs * e;
                const double ya = bl.y0 + bl.ys * b, yb = bl.y0 + bl.ys * e;
                auto cell = [](double v) {
                    return static_cast<int>(v > -1.0 ? (v < 1e6 ? v : 1e6) : -1.0) - 1;
                };
                d_.map->Prefetch(cell(std::min(xa, xb)), cell(std::max(xa, xb)) + 1,
                                 cell(std::min(ya, yb)), cell(std::max(ya, yb)) + 1);
            }
            Stretch(a, b);
            a = b;
        }
        FlushFlat();
        FlushExact();
    }
    return static_cast<std::uint64_t>(hi - lo);
}

// A block whose brush footprint holds one alpha is painted (or left) whole; one that holds
// more is halved down to a lane block, which is tested texel by texel.
void RunPainter::Stretch(int a, int b) {
    const BrushLine& bl = model_.brush;
    const double xa = bl.x0 + bl.xs * a, xb = bl.x0 + bl.xs * (b - 1);
    const double ya = bl.y0 + bl.ys * a, yb = bl.y0 + bl.ys * (b - 1);
    int c0, c1, r0, r1;
    BrushTexels(std::min(xa, xb) - bl.dx, std::max(xa, xb) + bl.dx, d_.bw, c0, c1);
    BrushTexels(std::min(ya, yb) - bl.dy, std::max(ya, yb) + bl.dy, d_.bh, r0, r1);
    const int alpha = d_.map->Uniform(c0, c1, r0, r1);
    if (alpha == 0)
        return;  // nothing of the brush here: no texel of the block changes
    if (alpha > 0 && d_.hard) {
        const float cover =
            std::clamp(kUnit[static_cast<std::size_t>(alpha)] * 1.0f * d_.s.strength, 0.0f, 1.0f);
        if (!(cover > 0.0f))
            return;
        if (a >= ia_ && b <= ib_)
            AddFlat(a, b, cover);
        else
            Edge(a, b, cover);
        return;
    }
    if (b - a > kLanes) {
        const int mid = a + (b - a) / 2;
        Stretch(a, mid);
        Stretch(mid, b);
        return;
    }
    Defer(a, b);
}

// The texels an exact block blends from are seldom in cache: their lines are asked for as the
// block is found, and the blocks worked once the row's stretches are known, so the waits overlap.
void RunPainter::Defer(int a, int b) {
    if (pending_ > 0 && exact_[pending_ - 1].second == a) {
        exact_[pending_ - 1].second = b;
    } else {
        if (pending_ == kPending)
            FlushExact();
        exact_[pending_++] = {a, b};
    }
    for (const int i : {a, b - 1}) {
        __builtin_prefetch(src_ + static_cast<std::size_t>(i) * 4);
        __builtin_prefetch(row_ + static_cast<std::size_t>(i) * 4, 1);
    }
}

void RunPainter::FlushExact() {
    for (int k = 0; k < pending_; ++k)
        Exact(exact_[k].first, exact_[k].second);
    pending_ = 0;
}

void RunPainter::AddFlat(int a, int b, float cover) {
    if (a == flatB_ && cover == flatCover_) {
        flatB_ = b;
        return;
    }
    FlushFlat();
    flatA_ = a;
    flatB_ = b;
    flatCover_ = cover;
}

void RunPainter::FlushFlat() {
    Flat(flatA_, flatB_, flatCover_);
    flatA_ = flatB_ = 0;
}

// Texels [a, b), all inside, taking one cover.
void RunPainter::Flat(int a, int b, float cover) {
    if (a >= b || !(cover > 0.0f))
        return;
    if (cover >= 1.0f) {
        FillTexels(row_ + static_cast<std::size_t>(a) * 4, b - a, d_.colour);
    } else {
        for (int i = a; i < b; ++i)
            Blend(d_, cover, src_ + static_cast<std::size_t>(i) * 4,
                  row_ + static_cast<std::size_t>(i) * 4);
    }
    Note(a, b);
}

// Every texel of [a, b) tested on its own, under its span's mapping.
void RunPainter::Exact(int a, int b) {
    for (const eng::PaintSpan* span : spans_) {
        const int sa = std::max(a, span->i0), sb = std::min(b, span->i1);
        if (sa < sb)
            ExactIn(*span, sa, sb);
    }
}

void RunPainter::ExactIn(const eng::PaintSpan& span, int a, int b) {
    for (int b0 = a; b0 < b; b0 += kLanes) {
        Geometry(d_, span, b0, lanes_);
        const int n = std::min(kLanes, b - b0);
        float cover[kLanes];
        if (d_.hard) {
            HardCovers(d_, lanes_, cover);
        } else {
            Covers(d_, lanes_, n, cover);
            for (int k = n; k < kLanes; ++k)
                cover[k] = 0.0f;
        }
        Blended(b0,
                BlendLanes(d_, cover, src_ + b0 * std::size_t{4}, row_ + b0 * std::size_t{4}, n));
    }
}

void RunPainter::Edge(int a, int b, float cover) {
    for (const eng::PaintSpan* span : spans_) {
        const int sa = std::max(a, span->i0), sb = std::min(b, span->i1);
        if (sa < sb)
            EdgeIn(*span, sa, sb, cover);
    }
}

void RunPainter::EdgeIn(const eng::PaintSpan& span, int a, int b, float cover) {
    for (int b0 = a; b0 < b; b0 += kLanes) {
        Inside(d_, span, b0, lanes_);
        float covers[kLanes];
        for (int k = 0; k < kLanes; ++k)
            covers[k] = detail::Pick(lanes_.in[k] != 0, cover, 0.0f);
        const int n = std::min(kLanes, b - b0);
        Blended(b0,
                BlendLanes(d_, covers, src_ + b0 * std::size_t{4}, row_ + b0 * std::size_t{4}, n));
    }
}

}  // namespace Marrowfen::Quillory::TexturePaint
