#pragma once

// A row of a draw solved in double and painted: the stamp's edges and the brush's footprint are
// decided for stretches of a row at once; only texels near an edge are tested one by one.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "Hotfix/GameLogic/Paint/TexturePaintDraw.h"

namespace Marrowfen::Quillory::TexturePaint {

// A span's texels in double: the offsets from the stamp and the shape's own coordinates are
// affine in the column i. Solving them for the shape's edges and the brush's texels tells which
// stretches of a span need no per-texel test; the floats of each texel round to within a margin
// far below what is allowed for here (a few float steps of the row's magnitudes against a
// hundred times that), so only the texels within that margin of an edge are tested.
struct Line {
    double ex, sx, ez, sz;  // dx = ex + sx * i, dz = ez + sz * i
    double f0, fs, s0, ss;  // forward and side
    double size;            // the magnitudes the texel's floats are rounded against
    double far;             // no column of the row lies farther from 0
};

// The model of a span's row; `width` bounds its columns.
Line LineOf(const Draw& d, const eng::PaintSpan& span, int width);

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

// The shape's columns along a row, grown by `grow` margins (shrunk when negative).
Range ShapeRange(const Draw& d, const Line& l, double grow);

// ShapeRange() grown and shrunk by one margin, worked out together.
void ShapeRanges(const Draw& d, const Line& l, Range& outer, Range& inner);

// Where along a span the brush is sampled: brush u and v affine in the column, each within its
// margin of the texel's float.
struct BrushLine {
    // In brush texels plus one: column(i) = x0 + xs * i is the sample's u * width + 0.5, which
    // truncates to its first texel plus one; row(i) alike. dx and dy are the margins.
    double x0, xs, y0, ys;
    double dx, dy;
};

BrushLine BrushLineOf(const Draw& d, const Line& l);

// What the solving gives for a row's mapping. Spans of one row that map it all but alike (the
// triangles of a grid differ in the last bits) share it: their difference stays a hundred times
// below the margins.
struct RowModel {
    Line line;
    Range outer, inner;
    BrushLine brush;

    void Solve(const Draw& d) {
        ShapeRanges(d, line, outer, inner);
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

// Paints one run of a row: spans back to back under one solved model. The shape's edges and
// the brush's footprint are decided for stretches of the run at once; only texels near an edge
// are tested one by one, each with its own span's mapping.
class RunPainter {
public:
    int first = 0, last = -1;  // the changed columns [first, last]

    // `row` and `src` are the row of the painted target and of the previous paint.
    RunPainter(const Draw& d, const RowModel& model, std::uint8_t* row, const std::uint8_t* src,
               const std::vector<const eng::PaintSpan*>& spans)
        : d_(d), model_(model), row_(row), src_(src), spans_(spans) {}

    // The same rows' next ones (or none), whose lines are asked for while this one is painted.
    void Ahead(std::uint8_t* row, const std::uint8_t* src) {
        nextRow_ = row;
        nextSrc_ = src;
    }

    // Paints the run; returns the texels looked at.
    std::uint64_t Paint();

private:
    void Stretch(int a, int b);
    void Flat(int a, int b, float cover);
    // Flat() of texels that follow on with the same cover is put off and done at once.
    void AddFlat(int a, int b, float cover);
    void FlushFlat();
    // Exact() of a block, put off until FlushExact().
    void Defer(int a, int b);
    void FlushExact();
    void Exact(int a, int b);
    void ExactIn(const eng::PaintSpan& span, int a, int b);
    // Texels [a, b) near the shape's edge whose brush alpha is one: each tested for the shape
    // only, the inside ones taking `cover`.
    void Edge(int a, int b, float cover);
    void EdgeIn(const eng::PaintSpan& span, int a, int b, float cover);
    // The lanes from b0 on that changed, one bit each.
    void Blended(int b0, unsigned changed) {
        static_assert(kLanes == 8, "the changed lanes are the low byte");
        if (changed)
            Note(b0 + std::countr_zero(changed), b0 + kLanes - std::countl_zero(changed << 24));
    }
    void Note(int a, int b) {
        first = std::min(first, a);
        last = std::max(last, b - 1);
    }

    const Draw& d_;
    const RowModel& model_;
    std::uint8_t* row_;
    const std::uint8_t* src_;
    const std::vector<const eng::PaintSpan*>& spans_;
    std::uint8_t* nextRow_ = nullptr;
    const std::uint8_t* nextSrc_ = nullptr;
    int ia_ = 0, ib_ = 0;
    int flatA_ = 0, flatB_ = 0;
    float flatCover_ = 0.0f;
    static constexpr int kPending = 16;
    std::pair<int, int> exact_[kPending];
    int pending_ = 0;
    Lanes lanes_;
};

}  // namespace Marrowfen::Quillory::TexturePaint
