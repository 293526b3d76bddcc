#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/paint/material.h"
#include "engine/paint/render_target.h"

namespace eng {
class DrawList;
class Mesh;
class MeshRenderer;
class SkinnedMesh;
class TypeRegistry;
namespace ui {
class Camera;
}
}  // namespace eng

namespace Marrowfen::Quillory {

// A tinted, offset silhouette behind the role model the avatar camera shows. It sits on the
// model's root; every shown mesh of the model gets a proxy renderer drawing the same shape with
// the shadow material, which the shadow program places and tints. Outside browser builds it
// also draws a half-size mask of the model each frame, so the shadow never shows over the
// role's own parts; browser builds bind a white mask and bake skinned meshes every second
// frame. The pivot and the mask are global shader values, so one component is active at a time.
class UIAvatarSilhouetteShadow : public eng::Component {
public:
    static constexpr int MaskRenderQueue = 1940;
    static constexpr int ShadowRenderQueue = 1950;
    static constexpr float MaskResolutionScale = 0.5f;
    static constexpr int WebGLBakeInterval = 2;
    static constexpr std::string_view ShadowNameSuffix = "_SilhouetteShadow";
    static constexpr std::string_view ShadowShaderName = "Quillory/UIAvatarSilhouetteShadow";
    static constexpr std::string_view MaskShaderName = "Quillory/UIAvatarSilhouetteMask";

    // Names of the materials the component makes.
    static constexpr std::string_view ShadowMaterialName = "UIAvatarSilhouetteShadow";
    static constexpr std::string_view SharedProxyMaterialName =
        "UIAvatarSilhouetteShadow (Shared Proxy)";
    static constexpr std::string_view MaskMaterialName = "UIAvatarSilhouetteMask";
    static constexpr std::string_view MaskTargetName = "UIAvatarSilhouetteMaskRT";
    static constexpr std::string_view FallbackMaskName = "UIAvatarSilhouetteMaskFallback";

    // One per source renderer. A skinned source is a renderer whose object holds a skinned mesh:
    // its proxy draws a mesh of its own, baked from the skinned mesh's current pose.
    struct ShadowProxy {
        eng::Ref<eng::SkinnedMesh> SourceSkinned;
        eng::Ref<eng::MeshRenderer> SourceRenderer;
        eng::Ref<eng::MeshRenderer> ShadowRenderer;
        std::shared_ptr<eng::Mesh> BakedMesh;
        bool NeedsBake = false;
    };

    eng::Color m_ShadowColor{0.82f, 0.f, 0.45f, 1.f};
    float m_ShadowScale = 1.f;
    float m_PlaneOffset = 0.f;
    glm::vec3 m_ShadowWallAngle{0.f};
    glm::vec2 m_ShadowScreenOffset{-0.06f, 0.04f};
    bool m_ShadowFeatureEnabled = true;

    ~UIAvatarSilhouetteShadow() override;

    // False only in browser builds (--platform browser).
    static bool UsesSilhouetteMaskPass();

    bool ShadowEnabled() const { return m_ShadowFeatureEnabled; }
    // Stores the flag and enables or disables every proxy renderer.
    void SetShadowEnabled(bool enabled);

    // Takes the shadow program from the material and makes the component's materials; a
    // material with another program logs an error and keeps what the component had.
    void Initialize(const eng::Material* shadowMaterial);
    // Makes this the active component, bound to `camera`; any other active one is unbound.
    void BindCamera(eng::ui::Camera* camera);
    // Forgets the camera; the active component is cleared when it is this one.
    void UnbindCamera();
    void ApplySettings(const eng::Color& color, float scale, float planeOffset,
                       const glm::vec3& wallAngle, const glm::vec2& screenOffset, bool enabled);

    void SetShadowColor(const eng::Color& color);
    const eng::Color& ShadowColor() const { return m_ShadowColor; }
    void SetShadowScale(float scale);
    float ShadowScale() const { return m_ShadowScale; }
    void SetPlaneOffset(float offset);
    float PlaneOffset() const { return m_PlaneOffset; }
    void SetShadowWallAngle(const glm::vec3& angle);
    const glm::vec3& ShadowWallAngle() const { return m_ShadowWallAngle; }
    void SetShadowScreenOffset(const glm::vec2& offset);
    const glm::vec2& ShadowScreenOffset() const { return m_ShadowScreenOffset; }

    // Rebuilds the proxies from the model's renderers; called after every change of its parts.
    void RefreshShadows();
    // The per-frame step while the role is shown: bake, copy poses, pivot and mask.
    void UpdateSilhouette(eng::ui::Camera* camera);

    // What tests and the avatar camera read.
    const std::shared_ptr<eng::Material>& ShadowMaterial() const { return m_ShadowMaterial; }
    const std::shared_ptr<eng::Material>& SharedProxyMaterial() const {
        return m_SharedProxyMaterial;
    }
    const std::shared_ptr<eng::Material>& MaskMaterial() const { return m_MaskMaterial; }
    const std::vector<ShadowProxy>& Proxies() const { return m_Proxies; }
    const eng::TargetPtr& MaskTarget() const { return m_SilhouetteMaskRT; }
    const std::shared_ptr<eng::DrawList>& MaskDrawList() const { return m_MaskCommandBuffer; }
    eng::ui::Camera* BoundCamera() const;
    // The component bound to a camera in the running engine, or null.
    static UIAvatarSilhouetteShadow* ActiveInstance();
    // The mask size for a camera target (or pixel) size: half, rounded half to even, at least 64.
    static glm::ivec2 MaskSizeFor(glm::ivec2 cameraPixels);

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void WriteMaterialValues(eng::Material& material) const;
    void WriteMaterialValues();
    void EnsureSharedProxyMaterial();
    void SetProxyRenderersEnabled(bool enabled);
    std::vector<eng::MeshRenderer*> CollectSources() const;
    bool IsSource(const eng::MeshRenderer& renderer) const;
    void MakeProxy(eng::MeshRenderer& source);
    void RemoveProxyAt(std::size_t index);
    void RemoveAllProxies();
    void SetPivot() const;
    void RenderMask(eng::ui::Camera* camera);
    bool EnsureMaskTarget(const eng::ui::Camera& camera);
    void ReleaseMaskTarget();
    void BindWhiteMask() const;
    void BindWhiteMaskOnce() const;

    std::shared_ptr<const eng::FragmentShader> m_ShadowShader;
    std::shared_ptr<eng::Material> m_ShadowMaterial;
    std::shared_ptr<eng::Material> m_SharedProxyMaterial;
    std::shared_ptr<eng::Material> m_MaskMaterial;
    eng::Ref<eng::ui::Camera> m_RenderCamera;
    eng::TargetPtr m_SilhouetteMaskRT;
    std::shared_ptr<eng::DrawList> m_MaskCommandBuffer;
    int m_MaskWidth = 0;
    int m_MaskHeight = 0;
    std::vector<ShadowProxy> m_Proxies;
    std::vector<eng::Ref<eng::MeshRenderer>> m_SourceRenderers;
    // Handle identities (slot, generation): a destroyed renderer never matches a new one.
    std::set<std::pair<std::uint32_t, std::uint32_t>> m_ShadowRenderers;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> m_ProxyBySource;
    int m_WebGLBakeFrameCounter = 0;
};

// Registers the component's type with its scene fields.
void RegisterAvatarSilhouetteTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
