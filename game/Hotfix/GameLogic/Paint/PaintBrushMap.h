#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/paint/render_target.h"

namespace Marrowfen::Quillory {

// What the paint kernel needs to know of a brush's alpha, worked out once per brush: for each
// sample position (the 2 x 2 texels a bilinear sample at texel (x0, y0) reads, clamped at the
// edges) whether all four hold one alpha, and summed counts of the texels of alpha 255 and of
// alpha 0 so that any rectangle can be asked at once whether it holds only one of them.
class PaintBrushMap {
public:
    // `brush` must be a created RGBA8 target.
    explicit PaintBrushMap(const eng::RenderTarget& brush);

    int Width() const { return w_; }
    int Height() const { return h_; }

    // The alpha all four texels of the sample at (x0, y0) hold, or -1.
    int Sample(int x0, int y0) const { return sample_[static_cast<std::size_t>(y0) * w_ + x0]; }
    const std::int16_t* Samples() const { return sample_.data(); }

    // 255 or 0 when every texel of columns [c0, c1] and rows [r0, r1] holds that alpha, else -1.
    int Uniform(int c0, int c1, int r0, int r1) const {
        const std::size_t stride = static_cast<std::size_t>(w_) + 1;
        auto at = [&](int r, int c) { return sums_[static_cast<std::size_t>(r) * stride + c]; };
        const std::uint32_t v = at(r1 + 1, c1 + 1) - at(r0, c1 + 1) - at(r1 + 1, c0) + at(r0, c0);
        const auto area = static_cast<std::uint32_t>((c1 - c0 + 1) * (r1 - r0 + 1));
        if ((v & 0xFFFFu) == area)
            return 255;
        if ((v >> 16) == area)
            return 0;
        return -1;
    }

    // Uniform() of the whole brush: 255 or 0 when every texel holds it, else -1.
    int Whole() const { return whole_; }

    // Asks for the lines Uniform() reads for about that rectangle (any ints; clamped here).
    void Prefetch(int c0, int c1, int r0, int r1) const {
        const std::size_t stride = static_cast<std::size_t>(w_) + 1;
        auto clamp = [](int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
        c0 = clamp(c0, w_);
        c1 = clamp(c1 + 1, w_);
        r0 = clamp(r0, h_);
        r1 = clamp(r1 + 1, h_);
        for (const int r : {r0, r1})
            for (const int c : {c0, c1})
                __builtin_prefetch(&sums_[static_cast<std::size_t>(r) * stride + c]);
    }

private:
    int w_, h_;
    int whole_ = -1;
    std::vector<std::int16_t> sample_;
    // Per corner (c, r): texels of alpha 255 in [0, c) x [0, r) in the low half, of alpha 0 in
    // the high half; both stay below 65536, so packed sums add and subtract whole.
    std::vector<std::uint32_t> sums_;
};

// The maps of the brushes a kernel has met, kept while each brush lives and its texels stay as
// they were (RenderTarget::ContentVersion); the least recently used go past `capacity`.
class PaintBrushMaps {
public:
    explicit PaintBrushMaps(std::size_t capacity = 64) : capacity_(capacity) {}

    // The map of a created RGBA8 brush, made when there is none or the brush changed.
    const PaintBrushMap& For(const eng::TargetPtr& brush);

private:
    struct Entry {
        std::weak_ptr<eng::RenderTarget> brush;
        const eng::RenderTarget* raw = nullptr;
        std::uint64_t version = 0;
        std::unique_ptr<PaintBrushMap> map;
    };
    std::size_t capacity_;
    std::vector<Entry> entries_;  // most recently used first
};

}  // namespace Marrowfen::Quillory
