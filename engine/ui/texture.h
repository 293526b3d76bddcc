#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/ui/rect_box.h"

namespace eng {
class RenderTarget;
}

namespace eng::ui {

// A texture the UI can show: an asset texture (pixels may be absent when only its size is
// known), a CPU texture, or a render target of the paint device.
class Texture {
public:
    enum class Kind { Asset, Cpu, RenderTarget };

    Texture(std::string name, int width, int height, Kind kind = Kind::Asset);
    virtual ~Texture() = default;

    const std::string& Name() const { return name_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Kind GetKind() const { return kind_; }
    // Process-unique id (what the driver reports).
    std::uint64_t Id() const { return id_; }
    // Sampled nearest-texel instead of filtered (a presenter reads it when it uploads).
    bool PointFilter() const { return pointFilter_; }
    void SetPointFilter(bool on) { pointFilter_ = on; }

private:
    std::string name_;
    int width_;
    int height_;
    Kind kind_;
    std::uint64_t id_;
    bool pointFilter_ = false;
};

// RGBA8, readable and writable on the CPU; Apply marks the pixels uploaded.
class CpuTexture : public Texture {
public:
    CpuTexture(std::string name, int width, int height);

    // Out-of-range reads give clear, writes are ignored.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    // The RGBA bytes in place (row-major, width * height * 4), for writers that edit many
    // pixels; Apply when done.
    std::uint8_t* PixelData() { return pixels_.data(); }
    void SetPixels(std::vector<std::uint8_t> rgba);  // size must be width*height*4
    void Apply() { ++applied_; }
    int ApplyCount() const { return applied_; }

private:
    std::vector<std::uint8_t> pixels_;
    int applied_ = 0;
};

// A render target of the paint device shown by a raw image; the presenter samples the target.
class RenderTargetTexture : public Texture {
public:
    explicit RenderTargetTexture(std::shared_ptr<RenderTarget> target);
    const std::shared_ptr<RenderTarget>& Target() const { return target_; }

private:
    std::shared_ptr<RenderTarget> target_;
};

// A named region of a texture with a pivot and nine-slice borders (left, bottom, right, top).
struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect rect;
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec4 border{0.f};
};

}  // namespace eng::ui
