/*
 * Keeps a render target's CPU texels in step with two kinds of late change: writes queued on the
 * target and drawing done by the GPU. Texel access settles both first, Flush by running the queued
 * write and MakeResident by reading the GPU copy back. Changes are recorded as a version counter,
 * a dirty rectangle with columns per row, and a bitmap of display tiles; the last two are taken
 * and emptied independently. Create has to succeed before texels can be written. HostImage is the
 * plain byte image that texels are copied to and from.
 */
#include "engine/paint/render_target.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace eng {

std::uint8_t ToByte(float v) {
    // Written as a negated comparison so that NaN, which fails every ordering test, also gives 0.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    // 0.5 becomes 127.5 + 0.5 = 128. The early returns keep the value inside a byte's range, so
    // the cast cannot overflow.
    return static_cast<std::uint8_t>(std::floor(v * 255.0f + 0.5f));
}

// The bounding box of both, which may cover texels in neither. An empty rectangle is skipped, or
// its corner coordinates would stretch the result.
TexelRect TexelRect::Union(const TexelRect& o) const {
    if (Empty())
        return o;
    if (o.Empty())
        return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

TexelRect TexelRect::Intersect(const TexelRect& o) const {
    TexelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    // Rectangles that don't meet would give crossed edges; they become all zeros, so every empty
    // result compares equal.
    if (r.Empty())
        return {};
    return r;
}

bool CanRenderToFormat(TargetFormat format) {
    // There is no default case, so a compiler that checks enum switches can point out a format
    // added later.
    switch (format) {
        case TargetFormat::Rgba8:
        case TargetFormat::Rgba32F:
        case TargetFormat::R8:
            return true;
    }
    return false;
}

void RenderTarget::MarkGpuNewer(std::weak_ptr<TargetResidency> residency) {
    residency_ = std::move(residency);
    gpuNewer_ = true;
}

// Called through MakeResident when the GPU copy is newer. If the residency object is gone, the
// flag is still cleared and the store keeps the texels it had.
void RenderTarget::ReadBackNow() const {
    // Cleared first: the read-back writes the store through the accessors.
    gpuNewer_ = false;
    if (auto residency = residency_.lock())
        residency->ReadBack(const_cast<RenderTarget&>(*this));
}

namespace {
std::atomic<std::size_t> gLiveTargets{0};
}

std::shared_ptr<RenderTarget> RenderTarget::Make(const TargetDesc& desc) {
    // The constructor is private, so std::make_shared could not reach it. The count goes up only
    // once the object exists, matching the decrement in the destructor.
    auto target = std::shared_ptr<RenderTarget>(new RenderTarget(desc));
    gLiveTargets.fetch_add(1, std::memory_order_relaxed);
    return target;
}

RenderTarget::~RenderTarget() {
    gLiveTargets.fetch_sub(1, std::memory_order_relaxed);
}

std::size_t RenderTarget::LiveCount() {
    // Relaxed order is enough because the number stands alone and no other data is published
    // through it.
    return gLiveTargets.load(std::memory_order_relaxed);
}

bool IsValidDepthRequest(int bits) {
    return bits == 0 || bits == 16 || bits == 24 || bits == 32;
}

// Accepts any number, unlike Create: 20 maps to None here, but a target whose depthBits is 20 is
// refused.
TargetDepth DepthForRequest(int bits) {
    switch (bits) {
        case 16:
            return TargetDepth::Depth16;
        case 24:
        case 32:
            return TargetDepth::Depth24Stencil8;
        default:
            return TargetDepth::None;
    }
}

bool RenderTarget::Create() {
    // Checked before anything is touched, so a refused call leaves existing storage and pending
    // work as they were.
    if (desc_.width <= 0 || desc_.height <= 0 || !IsValidDepthRequest(desc_.depthBits))
        return false;
    pending_.reset();
    const std::size_t n = static_cast<std::size_t>(desc_.width) * desc_.height * 4;
    gpuNewer_ = false;
    if (HoldsBytes()) {
        bytes_.assign(n, 0);
        floats_.clear();
    } else {
        floats_.assign(n, 0.0f);
        bytes_.clear();
    }
    created_ = true;
    dirty_.reset();
    dirtyRows_.clear();
    // A new store starts with no dirty rectangle but with every display tile marked. The reset
    // comes first because it sizes the bitmap and clears its bits.
    ResetDisplayTiles();
    MarkAllDisplayTiles();
    ++version_;
    return true;
}

void RenderTarget::Release() {
    pending_.reset();
    gpuNewer_ = false;
    bytes_.clear();
    bytes_.shrink_to_fit();
    floats_.clear();
    floats_.shrink_to_fit();
    created_ = false;
    dirty_.reset();
    dirtyRows_.clear();
    ++version_;
}

void RenderTarget::SetPending(std::unique_ptr<PendingWrite> work) {
    if (!work || !created_)
        return;
    // Work from another source may have written texels the new work leaves alone, so it runs
    // before being displaced. Work from the same source is dropped without running.
    if (pending_ && pending_->Source() != work->Source())
        RunPending();
    pending_ = std::move(work);
}

// Needs pending_ to be set, as both callers check. Moving it out leaves the member null, so a
// Flush made inside Run finds nothing and does not recurse.
void RenderTarget::RunPending() const {
    // Taken out first: the work itself reaches the texels through these accessors.
    std::unique_ptr<PendingWrite> work = std::move(pending_);
    work->Run(const_cast<RenderTarget&>(*this));
}

// Counts the CPU store as it stands, without settling anything: a created 2 x 2 target gives 16
// bytes, or 64 for Rgba32F, and a released one 0.
std::size_t RenderTarget::ByteSize() const {
    return HoldsBytes() ? bytes_.size() : floats_.size() * sizeof(float);
}

void RenderTarget::ReadTexel(int i, int j, float out[4]) const {
    Flush();
    if (!created_ || i < 0 || j < 0 || i >= desc_.width || j >= desc_.height) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    MakeResident();
    // Four channels per texel: in a target 4 wide, texel (1, 2) starts at (2 * 4 + 1) * 4 = 36.
    const std::size_t o = (static_cast<std::size_t>(j) * desc_.width + i) * 4;
    for (int c = 0; c < 4; ++c)
        out[c] = HoldsBytes() ? bytes_[o + c] / 255.0f : floats_[o + c];
}

void RenderTarget::WriteTexel(int i, int j, const float rgba[4]) {
    Flush();
    if (!created_ || i < 0 || j < 0 || i >= desc_.width || j >= desc_.height)
        return;
    MakeResident();
    // The store is written directly here, not through Bytes or Floats, so the version has to be
    // moved by hand.
    ++version_;
    const std::size_t o = (static_cast<std::size_t>(j) * desc_.width + i) * 4;
    for (int c = 0; c < 4; ++c) {
        if (HoldsBytes())
            bytes_[o + c] = ToByte(rgba[c]);
        else
            floats_[o + c] = rgba[c];
    }
    MarkDirty({i, j, i + 1, j + 1});
}

void RenderTarget::Fill(const float rgba[4]) {
    // Queued work must be gone before the fill, or the next access would run it over the new
    // colour.
    Flush();
    if (!created_)
        return;
    // Every texel is overwritten: what the GPU drew is dropped, not read back.
    gpuNewer_ = false;
    ++version_;
    const std::size_t n = static_cast<std::size_t>(desc_.width) * desc_.height;
    if (HoldsBytes()) {
        const std::uint8_t b[4] = {ToByte(rgba[0]), ToByte(rgba[1]), ToByte(rgba[2]),
                                   ToByte(rgba[3])};
        for (std::size_t t = 0; t < n; ++t)
            std::memcpy(&bytes_[t * 4], b, 4);
    } else {
        for (std::size_t t = 0; t < n; ++t)
            std::memcpy(&floats_[t * 4], rgba, 4 * sizeof(float));
    }
    MarkAllDirty();
}

void RenderTarget::MarkDirty(const TexelRect& r) {
    // Clipped first so that the loop visits only rows of the target, however large the rectangle
    // passed in.
    const TexelRect c = r.Intersect({0, 0, desc_.width, desc_.height});
    if (c.Empty())
        return;
    for (int j = c.y0; j < c.y1; ++j)
        MarkDirtyRow(j, c.x0, c.x1);
}

std::pair<int, int> RenderTarget::DirtyColumns(int j) const {
    Flush();
    // This test also guards the index below, since dirtyRows_ stays empty until something is
    // marked. A row inside the bounding rectangle may still be unchanged and give {0, 0}.
    if (!dirty_ || j < dirty_->y0 || j >= dirty_->y1)
        return {0, 0};
    return dirtyRows_[static_cast<std::size_t>(j)];
}

void RenderTarget::ResetDisplayTiles() {
    // Rounds up so that a partial tile counts: a width of 100 gives 2 tiles in one word, and 4160
    // gives 65 tiles in two. tileWords_ is at least 1 because TakeDisplayTiles divides by it.
    const int tilesX = (desc_.width + kDisplayTile - 1) / kDisplayTile;
    const int tilesY = (desc_.height + kDisplayTile - 1) / kDisplayTile;
    tileWords_ = static_cast<std::size_t>(std::max((tilesX + 63) / 64, 1));
    displayTiles_.assign(tileWords_ * static_cast<std::size_t>(std::max(tilesY, 0)), 0);
    displayMarked_ = false;
}

void RenderTarget::MarkAllDisplayTiles() {
    if (desc_.width <= 0 || desc_.height <= 0)
        return;
    // One texel row per tile row is enough, since MarkDisplayTiles turns j into a tile row by
    // division.
    for (int j = 0; j < desc_.height; j += kDisplayTile)
        MarkDisplayTiles(j, 0, desc_.width);
}

std::vector<TexelRect> RenderTarget::TakeDisplayTiles() {
    std::vector<TexelRect> runs;
    if (!displayMarked_)
        return runs;
    const int tilesX = (desc_.width + kDisplayTile - 1) / kDisplayTile;
    const std::size_t tileRows = displayTiles_.size() / tileWords_;
    auto marked = [&](std::size_t ty, int tx) {
        return (displayTiles_[ty * tileWords_ + static_cast<std::size_t>(tx / 64)] >> (tx % 64)) &
               1u;
    };
    for (std::size_t ty = 0; ty < tileRows; ++ty) {
        const int y0 = static_cast<int>(ty) * kDisplayTile;
        const int y1 = std::min(y0 + kDisplayTile, desc_.height);
        for (int tx = 0; tx < tilesX;) {
            if (!marked(ty, tx)) {
                ++tx;
                continue;
            }
            const int start = tx;
            // Joins neighbouring marked tiles. In a target 200 wide with tiles 0, 1 and 3 marked,
            // the runs cover columns 0 to 128 and 192 to 200, the last cut from 256 to the width.
            while (tx < tilesX && marked(ty, tx))
                ++tx;
            runs.push_back(
                {start * kDisplayTile, y0, std::min(tx * kDisplayTile, desc_.width), y1});
        }
    }
    std::fill(displayTiles_.begin(), displayTiles_.end(), 0);
    displayMarked_ = false;
    return runs;
}

std::optional<TexelRect> RenderTarget::TakeDirtyRect() {
    Flush();
    auto r = dirty_;
    // Every marked row lies within the rectangle, so clearing only these rows empties the whole
    // record. It has to happen before the rectangle is forgotten.
    if (r)
        for (int j = r->y0; j < r->y1; ++j)
            dirtyRows_[static_cast<std::size_t>(j)] = {0, 0};
    dirty_.reset();
    return r;
}

bool RenderTarget::CopyFrom(const HostImage& image) {
    // R8 is refused although it holds bytes too. The exact size match is what lets one memcpy
    // cover the whole image.
    if (!created_ || desc_.format != TargetFormat::Rgba8 || image.Width() != desc_.width ||
        image.Height() != desc_.height)
        return false;
    // The writable Bytes settles pending work and GPU drawing and moves the version, so nothing
    // further is needed for that here.
    std::uint8_t* dst = Bytes();
    std::memcpy(dst, image.Bytes(), static_cast<std::size_t>(desc_.width) * desc_.height * 4);
    MarkAllDirty();
    return true;
}

// Negative sizes become 0. bytes_ is sized from the clamped members, which works because they are
// declared, and so initialised, before it.
HostImage::HostImage(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bytes_(static_cast<std::size_t>(width_) * height_ * 4, 0) {}

void HostImage::SetPixel(int i, int j, const float rgba[4]) {
    const std::uint8_t b[4] = {ToByte(rgba[0]), ToByte(rgba[1]), ToByte(rgba[2]), ToByte(rgba[3])};
    SetPixelBytes(i, j, b);
}

void HostImage::SetPixelBytes(int i, int j, const std::uint8_t rgba[4]) {
    if (i < 0 || j < 0 || i >= width_ || j >= height_)
        return;
    std::memcpy(&bytes_[(static_cast<std::size_t>(j) * width_ + i) * 4], rgba, 4);
}

void HostImage::GetPixel(int i, int j, float out[4]) const {
    if (i < 0 || j < 0 || i >= width_ || j >= height_) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return;
    }
    const std::size_t o = (static_cast<std::size_t>(j) * width_ + i) * 4;
    for (int c = 0; c < 4; ++c)
        out[c] = bytes_[o + c] / 255.0f;
}

bool HostImage::ReadPixels(const RenderTarget& target, const TexelRect& src, int dx, int dy) {
    if (!target.IsCreated())
        return false;
    for (int j = src.y0; j < src.y1; ++j) {
        // Clipping skips texels without shifting the rest: with src.x0 = -1 and dx = 0, column -1
        // is dropped and column 0 still lands at 1. Destination pixels that receive nothing keep
        // their value, and the result is true even if nothing overlaps.
        const int ty = dy + (j - src.y0);
        if (j < 0 || j >= target.Height() || ty < 0 || ty >= height_)
            continue;
        for (int i = src.x0; i < src.x1; ++i) {
            const int tx = dx + (i - src.x0);
            if (i < 0 || i >= target.Width() || tx < 0 || tx >= width_)
                continue;
            std::uint8_t* d = &bytes_[(static_cast<std::size_t>(ty) * width_ + tx) * 4];
            const std::size_t so = (static_cast<std::size_t>(j) * target.Width() + i) * 4;
            if (target.HoldsBytes()) {
                std::memcpy(d, target.Bytes() + so, 4);
            } else {
                for (int c = 0; c < 4; ++c)
                    d[c] = ToByte(target.Floats()[so + c]);
            }
        }
    }
    return true;
}

std::vector<float> HostImage::GetPixels() const {
    std::vector<float> out(bytes_.size());
    for (std::size_t k = 0; k < bytes_.size(); ++k)
        out[k] = bytes_[k] / 255.0f;
    return out;
}

}  // namespace eng
