#include "Hotfix/UI/UIAvatarSilhouetteShadow.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/type_registry.h"
#include "engine/fx/lighting.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/paint_device.h"
#include "engine/ui/camera.h"

namespace Marrowfen::Quillory {

UIAvatarSilhouetteShadow::~UIAvatarSilhouetteShadow() = default;

bool UIAvatarSilhouetteShadow::UsesSilhouetteMaskPass() {
    eng::Engine* engine = eng::Engine::Current();
    return engine == nullptr || engine->Device().Platform() != eng::PlatformProfile::Browser;
}

void UIAvatarSilhouetteShadow::SetShadowEnabled(bool enabled) {
    m_ShadowFeatureEnabled = enabled;
}

void UIAvatarSilhouetteShadow::Initialize(const eng::Material*) {}

void UIAvatarSilhouetteShadow::BindCamera(eng::ui::Camera* camera) {
    m_RenderCamera = camera;
}

void UIAvatarSilhouetteShadow::UnbindCamera() {
    m_RenderCamera = nullptr;
}

void UIAvatarSilhouetteShadow::ApplySettings(const eng::Color& color, float scale,
                                             float planeOffset, const glm::vec3& wallAngle,
                                             const glm::vec2& screenOffset, bool enabled) {
    m_ShadowColor = color;
    m_ShadowScale = scale;
    m_PlaneOffset = planeOffset;
    m_ShadowWallAngle = wallAngle;
    m_ShadowScreenOffset = screenOffset;
    SetShadowEnabled(enabled);
}

void UIAvatarSilhouetteShadow::SetShadowColor(const eng::Color& color) {
    m_ShadowColor = color;
}

void UIAvatarSilhouetteShadow::SetShadowScale(float scale) {
    m_ShadowScale = scale;
}

void UIAvatarSilhouetteShadow::SetPlaneOffset(float offset) {
    m_PlaneOffset = offset;
}

void UIAvatarSilhouetteShadow::SetShadowWallAngle(const glm::vec3& angle) {
    m_ShadowWallAngle = angle;
}

void UIAvatarSilhouetteShadow::SetShadowScreenOffset(const glm::vec2& offset) {
    m_ShadowScreenOffset = offset;
}

void UIAvatarSilhouetteShadow::RefreshShadows() {}

void UIAvatarSilhouetteShadow::UpdateSilhouette(eng::ui::Camera*) {}

eng::ui::Camera* UIAvatarSilhouetteShadow::BoundCamera() const {
    return m_RenderCamera.Get();
}

UIAvatarSilhouetteShadow* UIAvatarSilhouetteShadow::ActiveInstance() {
    return nullptr;
}

glm::ivec2 UIAvatarSilhouetteShadow::MaskSizeFor(glm::ivec2 cameraPixels) {
    auto side = [](int pixels) {
        const int half = static_cast<int>(std::nearbyint(pixels * MaskResolutionScale));
        return half < 64 ? 64 : half;
    };
    return {side(cameraPixels.x), side(cameraPixels.y)};
}

void UIAvatarSilhouetteShadow::OnEnabled() {}

void UIAvatarSilhouetteShadow::OnDisabled() {
    UnbindCamera();
}

void UIAvatarSilhouetteShadow::OnDestroyed() {
    UnbindCamera();
}

void RegisterAvatarSilhouetteTypes(eng::TypeRegistry& types) {
    if (types.Of<UIAvatarSilhouetteShadow>() != nullptr)
        return;
    using K = eng::FieldKind;
    types.Register<UIAvatarSilhouetteShadow>("Marrowfen.Quillory.UIAvatarSilhouetteShadow")
        .Field("m_ShadowColor", &UIAvatarSilhouetteShadow::m_ShadowColor, K::Color)
        .Field("m_ShadowScale", &UIAvatarSilhouetteShadow::m_ShadowScale, K::Float)
        .Field("m_PlaneOffset", &UIAvatarSilhouetteShadow::m_PlaneOffset, K::Float)
        .Field("m_ShadowWallAngle", &UIAvatarSilhouetteShadow::m_ShadowWallAngle, K::Vec3)
        .Field("m_ShadowScreenOffset", &UIAvatarSilhouetteShadow::m_ShadowScreenOffset, K::Vec2)
        .Field("m_ShadowFeatureEnabled", &UIAvatarSilhouetteShadow::m_ShadowFeatureEnabled,
               K::Bool);
}

}  // namespace Marrowfen::Quillory
