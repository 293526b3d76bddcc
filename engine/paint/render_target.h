#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/paint/texel_storage.h"

namespace eng {

// R8 keeps one channel on the GPU (sampled as red); its CPU store is RGBA8 like Rgba8's.
enum class TargetFormat { Rgba8, Rgba32F, R8 };
// Depth buffer of a target's GPU copy: none, 16 bits, 24 bits, 24 bits with 8 of stencil.
enum class TargetDepth { None, Depth16, Depth24, Depth24Stencil8 };
enum class TargetFilter { Bilinear, Point };
enum class TargetWrap { Clamp, Repeat };

// Texel rectangle [x0, x1) x [y0, y1).
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    TexelRect Union(const TexelRect& o) const;
    TexelRect Intersect(const TexelRect& o) const;
    bool operator==(const TexelRect&) const = default;
};

struct TargetDesc {
    int width = 0;
    int height = 0;
    TargetFormat format = TargetFormat::Rgba8;
    TargetFilter filter = TargetFilter::Bilinear;
    bool randomWrite = false;  // kept for callers; the software device ignores it
    std::string name;
    // Recorded for the windowed presenter: draws here are in UV space, so neither addressing
    // nor a depth buffer changes a texel on this device.
    TargetWrap wrap = TargetWrap::Clamp;
    TargetDepth depth = TargetDepth::None;
    // The depth a caller asked for, in bits: 0, 16, 24 or 32, kept as asked. `depth` is the
    // format the device makes of it; Create refuses any other request.
    int depthBits = 0;
};

// Whether `bits` is a depth request a target accepts (0, 16, 24, 32).
bool IsValidDepthRequest(int bits);
// The depth format made for a request when the caller picks none: 16 -> Depth16, 24 and 32 ->
// Depth24Stencil8 (the widest this device keeps), anything else -> None.
TargetDepth DepthForRequest(int bits);

// Whether a target of `format` can be drawn into: yes for every format, headless and windowed,
// so a caller's choice does not depend on the mode.
bool CanRenderToFormat(TargetFormat format);

class RenderTarget;
class HostImage;

// What brings the CPU store of a target up to date once the GPU drew into it (the windowed
// presenter reads it back).
class TargetResidency {
public:
    virtual ~TargetResidency() = default;
    virtual void ReadBack(RenderTarget& target) = 0;
};

// Work queued on a target to run when anything next reads or writes its texels (a kernel that
// writes every texel from its numbers alone). Queued work of the same source replaces it.
class PendingWrite {
public:
    virtual ~PendingWrite() = default;
    virtual const void* Source() const = 0;
    virtual void Run(RenderTarget& target) = 0;
};

// A render target of the software device. Texel (i, j) is column i, row j; row 0 lies at
// v = 0. Owned through shared_ptr; callers keep TargetRef (weak) so a destroyed target reads
// as none.
class RenderTarget : public std::enable_shared_from_this<RenderTarget> {
public:
    static std::shared_ptr<RenderTarget> Make(const TargetDesc& desc);
    ~RenderTarget();
    // Targets alive in the process now, created or not: what a screen's close must bring back.
    static std::size_t LiveCount();

    const TargetDesc& Desc() const { return desc_; }
    int Width() const { return desc_.width; }
    int Height() const { return desc_.height; }
    TargetFormat Format() const { return desc_.format; }
    const std::string& Name() const { return desc_.name; }

    // Allocates cleared storage (0,0,0,0); false when the size is not positive or the depth
    // request is not one of 0, 16, 24, 32. Drops pending work.
    bool Create();
    // Frees the storage only; the object stays. Drops pending work.
    void Release();

    // Queues work to run at the next access of the texels: work of another source runs first,
    // work of the same source is replaced. Nothing is queued on a target not created.
    void SetPending(std::unique_ptr<PendingWrite> work);
    bool HasPending() const { return pending_ != nullptr; }
    // Runs pending work now. Every texel accessor below calls it, so no reader sees stale texels.
    void Flush() const {
        if (pending_) [[unlikely]]
            RunPending();
    }
    bool IsCreated() const { return created_; }

    // RGBA8 storage, 4 bytes per texel row after row; empty unless created as RGBA8. The
    // writable form counts as a change (see ContentVersion).
    std::uint8_t* Bytes() {
        MakeResident();
        Flush();
        ++version_;
        return bytes_.data();
    }
    const std::uint8_t* Bytes() const {
        MakeResident();
        Flush();
        return bytes_.data();
    }
    // RGBA32F storage, 4 floats per texel.
    float* Floats() {
        MakeResident();
        Flush();
        ++version_;
        return floats_.data();
    }
    const float* Floats() const {
        MakeResident();
        Flush();
        return floats_.data();
    }
    // Whether the store holds bytes (Rgba8, R8) or floats (Rgba32F).
    bool HoldsBytes() const { return desc_.format != TargetFormat::Rgba32F; }
    // The store's address, without bringing it up to date (a presenter's bookkeeping).
    const void* StoreAddress() const {
        return HoldsBytes() ? static_cast<const void*>(bytes_.data())
                            : static_cast<const void*>(floats_.data());
    }

    // The GPU drew into the target last: every CPU access (texels, store, copies, files)
    // first has `residency` read it back, once.
    void MarkGpuNewer(std::weak_ptr<TargetResidency> residency);
    bool GpuNewer() const { return gpuNewer_; }
    void MakeResident() const {
        if (gpuNewer_)
            ReadBackNow();
    }
    // Moves on every call that may change texels (Create, Release, WriteTexel, Fill and each
    // writable Bytes or Floats), so what is worked out from the texels can be kept until it
    // moves. Writes through a pointer kept from an earlier call are not seen: take it anew.
    std::uint64_t ContentVersion() const {
        Flush();
        return version_;
    }
    std::size_t ByteSize() const;

    // Copies `image` into this created Rgba8 target of the same size and marks it all dirty;
    // false (nothing changed) for any other format, size or a target not created.
    bool CopyFrom(const HostImage& image);

    // Texel as floats 0..1 (RGBA8 scaled by 1/255); (0,0,0,0) outside or when not created.
    void ReadTexel(int i, int j, float out[4]) const;
    void WriteTexel(int i, int j, const float rgba[4]);
    // Every texel to one colour.
    void Fill(const float rgba[4]);

    // What changed since the dirty state was last taken: the bounding rectangle, and for each
    // row the columns from its first to its last changed texel.
    void MarkDirty(const TexelRect& r);
    // Columns [x0, x1) of row j. Inline: the paint loops mark every row they change.
    void MarkDirtyRow(int j, int x0, int x1) {
        Flush();
        x0 = std::max(x0, 0);
        x1 = std::min(x1, desc_.width);
        if (j < 0 || j >= desc_.height || x1 <= x0)
            return;
        if (dirtyRows_.empty())
            dirtyRows_.assign(static_cast<std::size_t>(desc_.height), {0, 0});
        MarkDisplayTiles(j, x0, x1);
        auto& row = dirtyRows_[static_cast<std::size_t>(j)];
        row = row.first < row.second ? std::pair{std::min(row.first, x0), std::max(row.second, x1)}
                                     : std::pair{x0, x1};
        if (!dirty_) {
            dirty_ = TexelRect{x0, j, x1, j + 1};
            return;
        }
        TexelRect& d = *dirty_;
        d.x0 = std::min(d.x0, x0);
        d.y0 = std::min(d.y0, j);
        d.x1 = std::max(d.x1, x1);
        d.y1 = std::max(d.y1, j + 1);
    }
    void MarkAllDirty() { MarkDirty({0, 0, desc_.width, desc_.height}); }
    // Row j's changed columns [first, second); first >= second when none changed.
    std::pair<int, int> DirtyColumns(int j) const;
    // The union of changed rectangles since the last call, then forgets it (and the rows).
    std::optional<TexelRect> TakeDirtyRect();
    std::optional<TexelRect> PeekDirtyRect() const {
        Flush();
        return dirty_;
    }

    // The display record: which 64 x 64-texel tiles changed since it was last taken, kept apart
    // from the dirty rectangle so a presenter uploads two far-apart stamps as two small sets,
    // not their union. Each run of changed tiles in a tile row comes back as one rectangle,
    // clipped to the target, tile rows bottom first; taking it empties the record.
    static constexpr int kDisplayTile = 64;
    std::vector<TexelRect> TakeDisplayTiles();
    bool HasDisplayTiles() const { return displayMarked_; }
    // Marks every tile (a fresh or refilled store).
    void MarkAllDisplayTiles();

private:
    void ReadBackNow() const;
    void MarkDisplayTiles(int j, int x0, int x1) {
        if (displayTiles_.empty())
            ResetDisplayTiles();
        const int t0 = x0 / kDisplayTile;
        const int t1 = (x1 - 1) / kDisplayTile;
        std::uint64_t* row =
            &displayTiles_[static_cast<std::size_t>(j / kDisplayTile) * tileWords_];
        for (int w = t0 / 64; w <= t1 / 64; ++w) {
            const int lo = std::max(t0, w * 64) - w * 64;
            const int hi = std::min(t1, w * 64 + 63) - w * 64;
            row[w] |= (~std::uint64_t{0} >> (63 - (hi - lo))) << lo;
        }
        displayMarked_ = true;
    }
    void ResetDisplayTiles();

    explicit RenderTarget(const TargetDesc& d) : desc_(d) {}
    TargetDesc desc_;
    bool created_ = false;
    TexelVector<std::uint8_t> bytes_;
    TexelVector<float> floats_;
    std::optional<TexelRect> dirty_;
    std::vector<std::pair<int, int>> dirtyRows_;  // per row, once anything was marked
    // One bit per display tile, `tileWords_` words per tile row, once anything was marked.
    std::vector<std::uint64_t> displayTiles_;
    std::size_t tileWords_ = 1;
    bool displayMarked_ = false;
    mutable bool gpuNewer_ = false;
    mutable std::weak_ptr<TargetResidency> residency_;
    std::uint64_t version_ = 0;
    // Runs from const accessors: the texels it writes are what every reader must see.
    mutable std::unique_ptr<PendingWrite> pending_;
    void RunPending() const;
};

using TargetPtr = std::shared_ptr<RenderTarget>;
using TargetRef = std::weak_ptr<RenderTarget>;

// A small CPU-readable RGBA8 image (the probe's 1x1 and 3x3, the 128x128 read image, brushes).
class HostImage {
public:
    HostImage() = default;
    HostImage(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }

    void SetPixel(int i, int j, const float rgba[4]);
    void SetPixelBytes(int i, int j, const std::uint8_t rgba[4]);
    void GetPixel(int i, int j, float out[4]) const;
    // Nothing to upload on this device; kept so callers read like GPU code.
    void Apply() {}
    // Copies `src` of a created target into this image at (dx, dy), clipped to both; false
    // when the target is missing or not created.
    bool ReadPixels(const RenderTarget& target, const TexelRect& src, int dx, int dy);
    // All texels as floats (byte / 255), row after row from row 0, RGBA per texel.
    std::vector<float> GetPixels() const;

    std::uint8_t* Bytes() { return bytes_.data(); }
    const std::uint8_t* Bytes() const { return bytes_.data(); }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// Byte of a float channel 0..1, rounding halves up.
std::uint8_t ToByte(float v);

}  // namespace eng
