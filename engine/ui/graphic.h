#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/asset_handle.h"
#include "engine/core/color.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/texture.h"
#include "engine/ui/ui_material.h"

namespace eng {
class TypeRegistry;
}

namespace eng::ui {

void RegisterUiTypes(TypeRegistry& types);

class Camera;

// Something drawn in a rectangle. Enabled is the component's own flag (separate from the
// object's active flag); only hit targets take pointer hits.
class Graphic : public Component {
public:
    friend void RegisterUiTypes(TypeRegistry& types);
    Color GetColor() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool HitTarget() const { return hitTarget_; }
    void SetHitTarget(bool on) { hitTarget_ = on; }
    RectBox& Box();
    // Colour alpha times the alpha of the enclosing groups.
    float DrawnAlpha() const;
    // None by default; set only from code (a copy made for this graphic is its owner's to drop).
    const std::shared_ptr<UiMaterial>& GetMaterial() const { return material_; }
    void SetMaterial(std::shared_ptr<UiMaterial> material) { material_ = std::move(material); }

    void OnWake() override;

private:
    Color color_ = Color::White();
    bool hitTarget_ = true;
    std::shared_ptr<UiMaterial> material_;
};

// Components beside a graphic that can refuse a hit at a screen point.
class HitFilter {
public:
    virtual ~HitFilter() = default;
    virtual bool AcceptsHit(glm::vec2 screenPoint, Camera* camera) = 0;
};

class Image : public Graphic {
public:
    friend void RegisterUiTypes(TypeRegistry& types);
    enum class Kind { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    const std::shared_ptr<Sprite>& GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    // Sprite name, empty without one.
    std::string SpriteName() const { return sprite_ ? sprite_->name : std::string(); }
    Kind GetKind() const { return kind_; }
    void SetKind(Kind k) { kind_ = k; }
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    int FillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }
    bool FillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool cw) { fillClockwise_ = cw; }
    float FillAmount() const { return fillAmount_; }
    // Clamped to 0..1 (NaN gives 0).
    void SetFillAmount(float amount);
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on) { preserveAspect_ = on; }
    // A template names a loose sprite asset, or an atlas and a sprite in it ("" for none).
    const std::string& AtlasName() const { return atlas_; }
    const std::string& AtlasSpriteName() const { return atlasSprite_; }

    // Takes the template's sprite; an atlas sprite is asked for through the atlas requests.
    void OnWake() override;

private:
    AssetObject spriteAsset_;
    std::string atlas_;
    std::string atlasSprite_;
    std::shared_ptr<Sprite> sprite_;
    Kind kind_ = Kind::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    float fillAmount_ = 1.f;
    bool preserveAspect_ = false;
};

// A whole texture (or a UV part of it) with no sprite.
class RawImage : public Graphic {
public:
    friend void RegisterUiTypes(TypeRegistry& types);
    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
    Rect UvRect() const { return uv_; }
    void SetUvRect(Rect uv) { uv_ = uv; }

    // Takes the template's texture asset ("texture") unless a texture was set before.
    void OnWake() override;

private:
    AssetObject textureAsset_;
    std::shared_ptr<Texture> texture_;
    Rect uv_{0.f, 0.f, 1.f, 1.f};
};

// Drop shadow or outline drawn under the graphic beside it.
class Shadow : public Component {
public:
    Color effectColor{0.f, 0.f, 0.f, 0.5f};
    glm::vec2 effectDistance{1.f, -1.f};
};
class Outline : public Shadow {};

// Every graphic under a node, the node included; inactive ones too when asked.
std::vector<Graphic*> GraphicsUnder(GameObject& node, bool includeInactive = true);

}  // namespace eng::ui
