/*
 * Gives textures their ids and pixel storage, and fills in what graphics show when they wake.
 * Waking an Image clamps its fill, then looks for a sprite: one already set, then the loose asset,
 * then an atlas request whose answer may arrive later. RawImage takes its texture asset in the
 * same way but shares it, while Image copies its sprite.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/paint/render_target.h"
#include "engine/ui/canvas.h"
#include "engine/ui/sprite_atlas.h"

namespace eng::ui {

namespace {
// Atomic, so textures built on different threads still get distinct ids; counting starts at 1.
std::atomic<std::uint64_t> g_nextTextureId{1};
}

Texture::Texture(std::string name, int width, int height, Kind kind)
    : name_(std::move(name)), width_(width), height_(height), kind_(kind), id_(g_nextTextureId++) {}

// The base is initialised before target_, so the name and size are read before the pointer is
// moved away.
RenderTargetTexture::RenderTargetTexture(std::shared_ptr<RenderTarget> target)
    : Texture(target ? target->Name() : std::string(), target ? target->Width() : 0,
              target ? target->Height() : 0, Kind::RenderTarget),
      target_(std::move(target)) {}

// Four bytes a pixel, all starting at 0: 3 by 2 gives 24 bytes. A negative side counts as 0 and
// leaves the buffer empty.
CpuTexture::CpuTexture(std::string name, int width, int height)
    : Texture(std::move(name), width, height, Kind::Cpu),
      pixels_(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 4, 0) {}

Color CpuTexture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return Color::Clear();
    // Rows follow one another without padding: in a texture 3 wide, pixel (1, 1) starts at byte (1
    // * 3 + 1) * 4 = 16.
    std::size_t i = (static_cast<std::size_t>(y) * Width() + x) * 4;
    return {pixels_[i] / 255.f, pixels_[i + 1] / 255.f, pixels_[i + 2] / 255.f,
            pixels_[i + 3] / 255.f};
}

void CpuTexture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    // Clamps before scaling so the byte cannot wrap, then rounds: 0.5 becomes 127.5 and is stored
    // as 128.
    auto q = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
    };
    std::size_t i = (static_cast<std::size_t>(y) * Width() + x) * 4;
    pixels_[i] = q(c.r);
    pixels_[i + 1] = q(c.g);
    pixels_[i + 2] = q(c.b);
    pixels_[i + 3] = q(c.a);
}

// A buffer of another size is ignored and the old pixels stay, because GetPixel and SetPixel index
// by width and height alone.
void CpuTexture::SetPixels(std::vector<std::uint8_t> rgba) {
    if (rgba.size() == pixels_.size())
        pixels_ = std::move(rgba);
}

RectBox& Graphic::Box() {
    return BoxOf(GetObject());
}

float Graphic::DrawnAlpha() const {
    return color_.a * GroupAlpha(GetObject());
}

void Graphic::OnWake() {
    BoxOf(GetObject());
}

void Image::OnWake() {
    Graphic::OnWake();
    // Passes the stored amount through the setter, so a value written straight to the field is
    // clamped too.
    SetFillAmount(fillAmount_);
    if (!sprite_) {
        // A copy: the image's sprite may be replaced or edited, the asset stays as loaded.
        if (auto loose = spriteAsset_.As<Sprite>())
            sprite_ = std::make_shared<Sprite>(*loose);
    }
    if (sprite_ || atlas_.empty() || atlasSprite_.empty())
        return;
    // The answer may come frames later, after this image is gone.
    Ref<Image> self(this);
    std::string spriteName = atlasSprite_;
    AtlasRequests::Raise(atlas_, [self, spriteName](std::shared_ptr<const SpriteAtlas> atlas) {
        Image* image = self.Get();
        // A sprite set while the request was pending wins over the atlas's answer.
        if (image == nullptr || !atlas || image->sprite_)
            return;
        if (auto sprite = atlas->GetSprite(spriteName))
            image->sprite_ = std::make_shared<Sprite>(*sprite);
    });
}

void RawImage::OnWake() {
    Graphic::OnWake();
    // Asset textures are shared and only read by the UI (a card that edits pixels copies them).
    if (!texture_)
        if (auto loaded = textureAsset_.As<Texture>())
            texture_ = std::const_pointer_cast<Texture>(loaded);
}

void Image::SetFillAmount(float amount) {
    // NaN is tested first because clamp would hand it back unchanged.
    fillAmount_ = std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f);
}

std::vector<Graphic*> GraphicsUnder(GameObject& node, bool includeInactive) {
    return node.GetComponentsInChildren<Graphic>(includeInactive);
}

}  // namespace eng::ui
