/*
 * Turns a brush's alpha channel into tables that answer questions about single samples and whole
 * rectangles without rescanning texels, and keeps those tables in a small cache. A lookup matches
 * on the brush's identity, content version and size; a hit moves to the front, a miss builds a new
 * map there. The returned reference lasts until its entry is evicted or replaced by a later
 * lookup.
 */
#include "Hotfix/GameLogic/Paint/PaintBrushMap.h"

#include <algorithm>
#include <utility>

namespace Marrowfen::Quillory {

PaintBrushMap::PaintBrushMap(const eng::RenderTarget& brush)
    : w_(brush.Width()), h_(brush.Height()) {
    const std::uint8_t* px = brush.Bytes();
    auto alpha = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * w_ + x) * 4 + 3]; };
    sample_.resize(static_cast<std::size_t>(w_) * h_);
    for (int y = 0; y < h_; ++y) {
        const int y1 = std::min(y + 1, h_ - 1);
        for (int x = 0; x < w_; ++x) {
            const int x1 = std::min(x + 1, w_ - 1);
            const int a = alpha(x, y);
            // At the last column or row the neighbour is the texel itself, so an edge sample
            // compares fewer distinct texels.
            const bool one = alpha(x1, y) == a && alpha(x, y1) == a && alpha(x1, y1) == a;
            sample_[static_cast<std::size_t>(y) * w_ + x] = static_cast<std::int16_t>(one ? a : -1);
        }
    }
    const std::size_t stride = static_cast<std::size_t>(w_) + 1;
    sums_.assign(stride * (static_cast<std::size_t>(h_) + 1), 0u);
    for (int y = 0; y < h_; ++y) {
        std::uint32_t run = 0;
        for (int x = 0; x < w_; ++x) {
            const int a = alpha(x, y);
            // A row of alphas 255, 0, 7, 255 gives runs of 1, 65537, 65537 and 65538: two opaque
            // in the low half, one clear in the high half.
            run +=
                static_cast<std::uint32_t>(a == 255) | (static_cast<std::uint32_t>(a == 0) << 16);
            // Adding the sum one row up makes this the total from the corner; row 0 and column 0
            // stay zero, so rectangles at the edge need no special case.
            sums_[(y + 1) * stride + x + 1] = sums_[y * stride + x + 1] + run;
        }
    }
    whole_ = w_ > 0 && h_ > 0 ? Uniform(0, w_ - 1, 0, h_ - 1) : -1;
}

const PaintBrushMap& PaintBrushMaps::For(const eng::TargetPtr& brush) {
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        Entry& e = entries_[k];
        if (e.raw != brush.get() || e.brush.expired() || e.version != brush->ContentVersion() ||
            e.map->Width() != brush->Width() || e.map->Height() != brush->Height())
            continue;
        // Rotating just the first k + 1 entries brings the hit forward and keeps the others in
        // order of use.
        std::rotate(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(k),
                    entries_.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        return *entries_.front().map;
    }
    // A gone brush's entry may carry its address for a new one: drop the stale ones first.
    std::erase_if(entries_,
                  [&](const Entry& e) { return e.brush.expired() || e.raw == brush.get(); });
    // Making room before the insertion keeps the cache within its capacity; the last entry is the
    // one unused for longest.
    if (entries_.size() >= capacity_)
        entries_.pop_back();
    Entry e;
    e.brush = brush;
    e.raw = brush.get();
    e.version = brush->ContentVersion();
    e.map = std::make_unique<PaintBrushMap>(std::as_const(*brush));
    entries_.insert(entries_.begin(), std::move(e));
    return *entries_.front().map;
}

}  // namespace Marrowfen::Quillory
