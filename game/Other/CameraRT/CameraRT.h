#pragma once

#include <map>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/anim/tween.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"
#include "engine/paint/material.h"
#include "engine/paint/render_target.h"
#include "engine/tasks/task.h"
#include "engine/ui/camera.h"
#include "engine/ui/texture.h"

namespace Marrowfen::Quillory {

class UINewSkinRole;

// The avatar camera: keeps the role models dressed in their skins under a stage of its own
// ("AnimRoot/RoleRoot"), shows at most one of them as the current role and renders it with the
// camera of its object into a square texture that the screens show. It also paints one-off
// portraits for callers and drives the silhouette shadow of the shown role. It renders only
// while some cached model is shown. Its object survives scene switches.
class CameraRT : public eng::Component {
public:
    using SkinDic = UIEventDefine::SkinDic;

    // The live camera; reads as none once it is destroyed.
    static inline eng::Ref<CameraRT> Instance;

    static constexpr const char* kShadowShaderName = "Quillory/UIAvatarSilhouetteShadow";
    static constexpr const char* kTargetName = "CameraRT_RoleRT";
    static constexpr int kShadowRenderQueue = 1950;
    static constexpr float kPopSeconds = 0.3f;

    int m_Width = 512;
    int m_Height = 512;
    eng::Ref<eng::GameObject> m_AnimRoot;
    eng::Ref<eng::GameObject> m_RoleRoot;
    glm::vec3 m_CameraOffset{0.f};
    glm::vec3 m_CameraRotation{0.f};
    bool m_EnableAvatarShadow = false;
    std::shared_ptr<const eng::FragmentShader> m_AvatarShadowShader;
    eng::Color m_AvatarShadowColor{0.82f, 0.f, 0.45f, 1.f};
    eng::Color m_AvatarShadowLoseColor{0.42f, 0.42f, 0.42f, 1.f};
    float m_AvatarShadowScale = 1.f;
    float m_AvatarShadowPlaneOffset = 0.05f;
    glm::vec3 m_AvatarShadowWallAngle{0.f};
    glm::vec2 m_AvatarShadowScreenOffset{-0.06f, 0.04f};
    bool m_AppliedEnableAvatarShadow = false;
    eng::Color m_AppliedAvatarShadowColor{0.82f, 0.f, 0.45f, 1.f};
    float m_AppliedAvatarShadowScale = 1.f;
    float m_AppliedAvatarShadowPlaneOffset = 0.05f;
    glm::vec3 m_AppliedAvatarShadowWallAngle{0.f};
    glm::vec2 m_AppliedAvatarShadowScreenOffset{-0.06f, 0.04f};
    eng::Color m_AvatarShadowDefaultColor{0.82f, 0.f, 0.45f, 1.f};
    std::shared_ptr<eng::Material> m_AvatarShadowMaterial;
    // A texture over the camera's target, so every screen's raw image shows the same one.
    std::shared_ptr<eng::ui::Texture> m_RenderTexture;
    eng::Ref<eng::ui::Camera> m_Camera;
    std::unique_ptr<eng::ListenerGroup> m_EventGroup;
    std::map<int, eng::Ref<UINewSkinRole>> m_RoleDic;
    int m_CurrentRoleId = -1;

    void OnWake() override;
    void OnLateFrame() override;
    void OnDestroyed() override;

    std::shared_ptr<eng::ui::Texture> GetRenderTexture() const { return m_RenderTexture; }
    // The camera's target (none while the camera is inert).
    eng::TargetPtr RenderTarget() const { return target_; }
    int GetCurrentRoleId() const { return m_CurrentRoleId; }
    // The cached model of a role, or null.
    UINewSkinRole* CachedRole(int roleId) const;

    eng::Task<> ShowRoleAsync(int roleId, SkinDic skinDic, bool show, bool needScale);
    // A new target (the caller's) with a portrait of that role in those skins; null when the
    // camera is inert or the role could not be shown.
    eng::Task<eng::TargetPtr> RenderRoleToTextureAsync(int roleId, SkinDic skinDic);
    void ClearRenderTexture();
    void ResetAvatarShadowColor();
    eng::Color GetDefaultAvatarShadowColor() const { return m_AvatarShadowDefaultColor; }
    eng::Color GetLoseAvatarShadowColor() const { return m_AvatarShadowLoseColor; }

    void SetAvatarShadowSettings(bool enabled, eng::Color color, float scale, float planeOffset,
                                 glm::vec3 wallAngle, glm::vec2 screenOffset);
    void SetAvatarShadowSettings(bool enabled, eng::Color color, float scale, float planeOffset,
                                 glm::vec3 wallAngle);
    void SetAvatarShadowSettings(bool enabled, eng::Color color, float scale, float planeOffset);
    void SetAvatarShadowEnabled(bool enabled);
    void SetAvatarShadowColor(eng::Color color);
    void SetAvatarShadowScale(float scale);
    void SetAvatarShadowPlaneOffset(float planeOffset);
    void SetAvatarShadowWallAngle(glm::vec3 wallAngle);
    void SetAvatarShadowScreenOffset(glm::vec2 screenOffset);

    bool IsShadowSettingsDirty() const;
    void ApplyShadowSettingsToActiveRole();
    void UpdateCameraTransform();
    void UpdateCameraActive();
    void EnsureShadowMaterial();

    // Tests and the avatar line: role templates loaded so far.
    int RoleLoads() const { return roleLoads_; }

private:
    void OnScale(const UIEventDefine::ScaleRoleSkinAvatar& m);
    void OnVisible(const UIEventDefine::SetRoleSkinAvaterVisible& m);
    void OnShow(const UIEventDefine::ShowNewSkinAvatar& m);
    void OnUpdate(const UIEventDefine::UpdateNewSkinAvatar& m);
    void OnShadowParams(const UIEventDefine::SetRoleAvatarShadowParams& m);
    void ShowSelectedRole();
    void SetupRoleShadow(UINewSkinRole& model);
    void UpdateActiveRoleSilhouette();
    void CopyApplied();
    // Kills the model's running scale tween; then a new one, or the scale at once.
    void KillScaleTween(int roleId);
    eng::Tween StartScaleTween(int roleId, UINewSkinRole& model, float to, float seconds,
                               eng::EaseKind ease);
    void SetScaleNow(int roleId, UINewSkinRole& model, float to);
    // Loads, builds and initialises the role's model once; shows of a role being loaded wait
    // for that load.
    eng::Task<UINewSkinRole*> LoadRoleAsync(int roleId);

    eng::TargetPtr target_;
    std::map<int, eng::Tween> scaleTweens_;
    std::map<int, std::shared_ptr<bool>> loading_;
    long long showSerial_ = 0;
    int roleLoads_ = 0;
    bool inert_ = true;
};

}  // namespace Marrowfen::Quillory
