/*
 * Films one role model at a time into a texture that the UI can show. Messages arrive at the
 * handlers registered in OnWake; most lead to ShowRoleAsync, which gets the model from m_RoleDic
 * or LoadRoleAsync, swaps it with the current one, dresses it and scales it in or out.
 * m_CurrentRoleId names the role on stage, -1 for none, and the shadow code acts on that role. The
 * loading and showing methods suspend, so after each wait they check that the camera and the model
 * still exist.
 */
#include "Other/CameraRT/CameraRT.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "Hotfix/UI/Logic/UIRole/RoleAvatar.h"
#include "Hotfix/UI/UIAvatarSilhouetteShadow.h"
#include "Hotfix/UI/UINewSkinRole.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/paint/paint_device.h"
#include "engine/present/display_shader.h"

namespace Marrowfen::Quillory {

namespace Ev = UIEventDefine;

namespace {

// The tolerance is a millionth of the larger magnitude, so 1 and 1.000002 differ. The tiny lower
// bound matters for two zeros: their difference 0 has to be below something greater than 0.
bool SameFloat(float a, float b) {
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     8.f * std::numeric_limits<float>::denorm_min());
    return std::fabs(a - b) < tolerance;
}

// Compares the squared distance over the four channels, so colours closer than 0.00001 are equal.
// One channel off by 1/255 gives about 0.000015, far above the limit.
bool SameColor(const eng::Color& a, const eng::Color& b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

eng::PaintDevice& Device() {
    return PaintService::Current().Device();
}

}  // namespace

// Null both for a role that was never loaded and for one whose model has been destroyed. Uses
// find, so asking adds no entry.
UINewSkinRole* CameraRT::CachedRole(int roleId) const {
    auto it = m_RoleDic.find(roleId);
    return it == m_RoleDic.end() ? nullptr : it->second.Get();
}

// Sets up the camera in a fixed order: the target before the texture that wraps it, the roots
// before the camera is placed by them, the fields before the listeners that read them.
void CameraRT::OnWake() {
    // 1. One avatar camera: a second one takes its whole object away.
    if (CameraRT* live = Instance.Get(); live != nullptr && live != this) {
        eng::Destroy(GetObject());
        return;
    }
    Instance = eng::Ref<CameraRT>(this);
    eng::MarkSurvivor(GetObject());

    // 2.
    eng::ui::Camera* camera = GetObject().GetComponent<eng::ui::Camera>();
    // Without a camera component the setup stops here: no target and no listeners are made.
    if (camera == nullptr) {
        eng::LogError("CameraRT: 本物体需要挂载 Camera 组件");
        return;
    }
    m_Camera = eng::Ref<eng::ui::Camera>(camera);
    // Cleared past both early returns; while it is set, OnLateFrame and RenderRoleToTextureAsync
    // do nothing.
    inert_ = false;

    // 3. The role texture: 32-bit depth asked for, 24/8 or 16-bit depth as the device allows.
    eng::PaintDevice& device = Device();
    eng::TargetDesc desc;
    desc.width = m_Width;
    desc.height = m_Height;
    desc.format = eng::TargetFormat::Rgba8;
    desc.name = kTargetName;
    desc.depthBits = 32;
    // The fallback if the device can render to neither format tested next. The combined depth and
    // stencil format is tried first.
    desc.depth = eng::DepthForRequest(32);
    if (device.CanRenderTo(eng::TargetDepth::Depth24Stencil8))
        desc.depth = eng::TargetDepth::Depth24Stencil8;
    else if (device.CanRenderTo(eng::TargetDepth::Depth16))
        desc.depth = eng::TargetDepth::Depth16;
    target_ = eng::RenderTarget::Make(desc);
    // A failure is logged and the setup goes on, which is why ClearRenderTexture checks IsCreated
    // before touching the target.
    if (!device.CreateTarget(*target_))
        eng::LogWarning("CameraRT: 角色 RT 深度格式创建失败，虚影 Mask 可能降级。");
    m_RenderTexture = std::make_shared<eng::ui::RenderTargetTexture>(target_);
    camera->targetTexture = target_;
    // Off until UpdateCameraActive finds a visible role, so an empty stage is not rendered.
    camera->SetEnabled(false);

    // 4.
    if (!m_AnimRoot)
        if (eng::Transform* t = GetTransform().Find("AnimRoot"))
            m_AnimRoot = eng::Ref<eng::GameObject>(&t->GetObject());
    // Searched below AnimRoot, so it can be found only once that root is known. References already
    // set are kept.
    if (!m_RoleRoot && m_AnimRoot)
        if (eng::Transform* t = m_AnimRoot->GetTransform().Find("RoleRoot"))
            m_RoleRoot = eng::Ref<eng::GameObject>(&t->GetObject());
    if (!m_AnimRoot || !m_RoleRoot)
        eng::LogError("CameraRT: 未找到 AnimRoot 或 RoleRoot，请确保层级结构正确");

    // 5.
    UpdateCameraTransform();

    // 6.
    m_RoleDic.clear();
    m_EventGroup = std::make_unique<eng::ListenerGroup>();
    // Taken before any message can change the colour; ResetAvatarShadowColor returns to it.
    m_AvatarShadowDefaultColor = m_AvatarShadowColor;

    // 7.
    auto& group = *m_EventGroup;
    // The handlers capture this, so the group must not outlive the camera; OnDestroyed drops it
    // first.
    group.Add<Ev::ScaleRoleSkinAvatar>(eng::Delegate<void(const Ev::ScaleRoleSkinAvatar&)>(
        this, "OnScaleRoleSkinAvatar", [this](const Ev::ScaleRoleSkinAvatar& m) { OnScale(m); }));
    group.Add<Ev::SetRoleSkinAvaterVisible>(
        eng::Delegate<void(const Ev::SetRoleSkinAvaterVisible&)>(
            this, "OnSetRoleSkinAvaterVisible",
            [this](const Ev::SetRoleSkinAvaterVisible& m) { OnVisible(m); }));
    group.Add<Ev::RevertToDefaultRoleSkinAvatar>(
        eng::Delegate<void(const Ev::RevertToDefaultRoleSkinAvatar&)>(
            this, "OnRevertToDefaultRoleSkinAvatar",
            [this](const Ev::RevertToDefaultRoleSkinAvatar&) { ShowSelectedRole(); }));
    group.Add<Ev::ShowNewSkinAvatar>(eng::Delegate<void(const Ev::ShowNewSkinAvatar&)>(
        this, "OnShowNewSkinAvatar", [this](const Ev::ShowNewSkinAvatar& m) { OnShow(m); }));
    group.Add<Ev::UpdateNewSkinAvatar>(eng::Delegate<void(const Ev::UpdateNewSkinAvatar&)>(
        this, "OnUpdateNewSkinAvatar", [this](const Ev::UpdateNewSkinAvatar& m) { OnUpdate(m); }));
    group.Add<Ev::SetRoleAvatarShadowParams>(
        eng::Delegate<void(const Ev::SetRoleAvatarShadowParams&)>(
            this, "OnSetRoleAvatarShadowParams",
            [this](const Ev::SetRoleAvatarShadowParams& m) { OnShadowParams(m); }));
    // The selected role is looked up in the configuration, so it can be shown once that has been
    // loaded.
    group.Add<Ev::OnConfigDataInitialized>(eng::Delegate<void(const Ev::OnConfigDataInitialized&)>(
        this, "OnConfigDataInitialized",
        [this](const Ev::OnConfigDataInitialized&) { ShowSelectedRole(); }));

    // 8, 9.
    EnsureShadowMaterial();
    // Makes the present settings count as applied, so the first late frame does not find them
    // changed.
    CopyApplied();
}

// Listeners go first, so no message reaches a camera that is half taken down; tweens follow, then
// the target and what refers to it.
void CameraRT::OnDestroyed() {
    m_EventGroup.reset();
    for (auto& [id, tween] : scaleTweens_)
        tween.Kill();
    scaleTweens_.clear();
    // Detached only if the camera still draws into this target; one assigned by other code is left
    // alone.
    if (eng::ui::Camera* camera = m_Camera.Get();
        camera != nullptr && camera->targetTexture == target_)
        camera->targetTexture = nullptr;
    if (target_)
        target_->Release();
    target_.reset();
    m_RenderTexture.reset();
    m_AvatarShadowMaterial.reset();
    // A duplicate that was destroyed in OnWake also comes through here and must not clear the
    // reference to the live camera.
    if (Instance.Get() == this)
        Instance.Reset();
}

void CameraRT::UpdateCameraTransform() {
    eng::ui::Camera* camera = m_Camera.Get();
    eng::GameObject* anim = m_AnimRoot.Get();
    if (camera == nullptr || anim == nullptr)
        return;
    // The animation root hangs under the camera's object: moving the camera would drag it.
    eng::Transform& root = anim->GetTransform();
    // World position and rotation are saved and written back after the move. With the root at (1,
    // 0, 0) and an offset of (0, 1, -3), the camera goes to (1, 1, -3) and the root stays at (1,
    // 0, 0). The offset is added along world axes and does not turn with the root.
    const glm::vec3 rootPosition = root.Position();
    const glm::quat rootRotation = root.Rotation();
    eng::Transform& t = camera->GetTransform();
    t.SetPosition(rootPosition + m_CameraOffset);
    t.SetRotation(eng::Transform::EulerToQuat(m_CameraRotation));
    root.SetPosition(rootPosition);
    root.SetRotation(rootRotation);
}

// Derives the camera's state from the cached models instead of counting shows and hides, so it can
// be called after any change of visibility.
void CameraRT::UpdateCameraActive() {
    eng::ui::Camera* camera = m_Camera.Get();
    if (camera == nullptr)
        return;
    bool shown = false;
    for (const auto& [id, model] : m_RoleDic)
        if (UINewSkinRole* role = model.Get(); role != nullptr && role->GetObject().ActiveSelf())
            shown = true;
    camera->SetEnabled(shown);
}

// Fills the target with transparent black, so the previous role does not remain in the texture
// while the next one is being dressed.
void CameraRT::ClearRenderTexture() {
    if (!target_ || !target_->IsCreated())
        return;
    const float clear[4] = {0.f, 0.f, 0.f, 0.f};
    target_->Fill(clear);
}

void CameraRT::KillScaleTween(int roleId) {
    if (auto it = scaleTweens_.find(roleId); it != scaleTweens_.end()) {
        // The handle is copied and the entry erased before the kill, so anything that Kill sets
        // off already finds the map without this tween.
        eng::Tween tween = it->second;
        scaleTweens_.erase(it);
        tween.Kill();
    }
}

// Ends the role's previous tween first: two running at once would both write the same scale. The
// new one is stored so that a later scale change or OnDestroyed can stop it.
eng::Tween CameraRT::StartScaleTween(int roleId, UINewSkinRole& model, float to, float seconds,
                                     eng::EaseKind ease) {
    KillScaleTween(roleId);
    eng::Tween tween = eng::TweenScale(model.GetTransform(), to, seconds);
    tween.SetEase(ease);
    scaleTweens_[roleId] = tween;
    return tween;
}

void CameraRT::SetScaleNow(int roleId, UINewSkinRole& model, float to) {
    // A tween left running would overwrite the scale set here in its next step.
    KillScaleTween(roleId);
    model.GetTransform().SetLocalScale(glm::vec3(to));
}

// Loads, places and initialises a role model, then caches it. Callers asking for the same role at
// the same time share one load. Yields null if the load fails, the prefab lacks its component or
// the camera is destroyed on the way.
eng::Task<UINewSkinRole*> CameraRT::LoadRoleAsync(int roleId) {
    // Turns empty when the camera is destroyed during a wait; no member may be used after a wait
    // until this has been tested.
    eng::Ref<CameraRT> self(this);
    eng::CancellationToken token = DestroyToken();
    if (auto it = loading_.find(roleId); it != loading_.end()) {
        // A copy of the shared flag, so it stays valid after the first caller has erased the map
        // entry.
        std::shared_ptr<bool> done = it->second;
        // No capturing lambda may share a full expression with co_await (compiler bug).
        auto wait = eng::WaitUntil([done] { return *done; }, token);
        if (co_await std::move(wait).SuppressCancellation() || !self)
            co_return nullptr;
        // Null if the load waited for has failed; the waiter does not start another.
        co_return CachedRole(roleId);
    }
    auto done = std::make_shared<bool>(false);
    loading_[roleId] = done;
    // Runs on every way out, failures included: it frees the waiters and removes the entry, so a
    // failed role can be requested again. On success the model is cached by then, so waiters find
    // it.
    struct Finish {
        eng::Ref<CameraRT> camera;
        int role;
        std::shared_ptr<bool> flag;
        ~Finish() {
            *flag = true;
            if (CameraRT* c = camera.Get())
                c->loading_.erase(role);
        }
    } finish{self, roleId, done};

    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    if (package == nullptr)
        co_return nullptr;
    const std::string address = UINewSkinRole::RoleAddress(roleId);
    // Counts real loads; callers that joined one returned above.
    ++roleLoads_;
    std::shared_ptr<eng::AssetHandle> handle = package->LoadAssetAsync(address);
    // Gives the asset handle back on every exit after this point. Declared after finish, it is
    // destroyed before it.
    struct Release {
        std::shared_ptr<eng::AssetHandle> h;
        ~Release() { h->Release(); }
    } release{handle};
    if (co_await eng::AwaitOperation(handle, token).SuppressCancellation() || !self)
        co_return nullptr;
    // A failed load has logged the loader's error.
    if (!handle->Succeeded())
        co_return nullptr;
    // Without a role root the model is placed under the camera's own object.
    eng::Transform* stage = m_RoleRoot ? &m_RoleRoot->GetTransform() : &GetTransform();
    auto op = handle->InstantiateAsync(stage, true);
    if (co_await eng::AwaitOperation(op, token).SuppressCancellation() || !self) {
        // The instance may have been created although the wait was cancelled; nothing else would
        // remove it.
        if (eng::GameObject* orphan = op->Result())
            eng::Destroy(*orphan);
        co_return nullptr;
    }
    eng::GameObject* instance = op->Result();
    if (instance == nullptr)
        co_return nullptr;
    UINewSkinRole* role = instance->GetComponent<UINewSkinRole>();
    if (role == nullptr) {
        eng::LogError("CameraRT: 角色预制体 " + address + " 缺少 UINewSkinRole 组件");
        // Uncached, it would stay on the stage for good.
        eng::Destroy(*instance);
        co_return nullptr;
    }
    // The model itself can be destroyed while it initialises, so it is watched separately from the
    // camera.
    eng::Ref<UINewSkinRole> roleRef(role);
    co_await role->InitializeRoleNewSkinAsync(roleId);
    if (!self || !roleRef)
        co_return nullptr;
    // Cached only after initialisation, so CachedRole does not hand out a model that is still
    // being set up.
    m_RoleDic[roleId] = roleRef;
    co_return role;
}

// Puts a role on stage or takes it off, loading it first if needed. Id 0 means no role and is
// ignored. The skins are passed by value, so they stay available across the waits.
eng::Task<> CameraRT::ShowRoleAsync(int roleId, SkinDic skinDic, bool show, bool needScale) {
    if (roleId == 0)
        co_return;
    eng::Ref<CameraRT> self(this);
    // Numbers the shows so that the latest request wins. If role A takes 5 and role B takes 6
    // while A is loading, A finds 5 != 6 afterwards and stays off stage. Hiding takes no number.
    const long long serial = show ? ++showSerial_ : 0;
    UINewSkinRole* model = CachedRole(roleId);
    if (model == nullptr) {
        model = co_await LoadRoleAsync(roleId);
        if (!self || model == nullptr)
            co_return;
        // A later show took the stage while this one loaded: keep the model, hidden.
        if (show && serial != showSerial_) {
            // Not hidden if a later show has already made this same role the current one.
            if (m_CurrentRoleId != roleId)
                model->GetObject().SetActive(false);
            UpdateCameraActive();
            co_return;
        }
    }
    eng::Ref<UINewSkinRole> modelRef(model);
    eng::GameObject& object = model->GetObject();
    if (show) {
        // The previous role leaves before the new one appears, because both stand on the same
        // stage.
        if (m_CurrentRoleId != -1 && m_CurrentRoleId != roleId)
            if (UINewSkinRole* current = CachedRole(m_CurrentRoleId))
                current->GetObject().SetActive(false);
        ClearRenderTexture();
        // Set before SetupRoleShadow, which reaches the model through this id when it applies the
        // settings.
        m_CurrentRoleId = roleId;
        // Scale 0 before activation keeps the old skin from being seen while UpdateSkinAsync
        // changes it.
        SetScaleNow(roleId, *model, 0.f);
        object.SetActive(true);
        SetupRoleShadow(*model);
        co_await model->UpdateSkinAsync(skinDic);
        if (!self || !modelRef)
            co_return;
        if (needScale) {
            eng::Tween tween = StartScaleTween(roleId, *model, 1.f, kPopSeconds, eng::kDefaultEase);
            // Killed by a later scale change: that ends the pop-in; destruction ends the show.
            co_await tween.ToTask().SuppressCancellation();
            if (!self)
                co_return;
        } else {
            // No pop-in wanted: straight from 0 to full size once the skin is on.
            SetScaleNow(roleId, *model, 1.f);
        }
        UpdateCameraActive();
    } else {
        // A role that is already inactive has nothing to shrink, so the wait is skipped.
        if (needScale && object.ActiveSelf()) {
            eng::Tween tween = StartScaleTween(roleId, *model, 0.f, kPopSeconds, eng::kDefaultEase);
            co_await tween.ToTask().SuppressCancellation();
            if (!self || !modelRef)
                co_return;
        }
        object.SetActive(false);
        // Hiding some other role leaves the current one in place.
        if (m_CurrentRoleId == roleId)
            m_CurrentRoleId = -1;
        UpdateCameraActive();
    }
}

// Takes a portrait of a role: shows it without animation, renders, copies the pixels to a new
// target and hides the role again. Yields null if the camera is not set up or is destroyed, or the
// role cannot be loaded. It uses the shared stage, so it replaces the role on display.
eng::Task<eng::TargetPtr> CameraRT::RenderRoleToTextureAsync(int roleId, SkinDic skinDic) {
    if (inert_ || !target_)
        co_return nullptr;
    eng::Ref<CameraRT> self(this);
    eng::CancellationToken token = DestroyToken();
    co_await ShowRoleAsync(roleId, skinDic, true, false);
    // ShowRoleAsync reports no result; a missing cache entry is how a failed load shows here.
    if (!self || CachedRole(roleId) == nullptr)
        co_return nullptr;
    if (co_await eng::EndOfFrame(token).SuppressCancellation() || !self)
        co_return nullptr;
    // Brings the silhouette up to date right before the explicit render instead of relying on the
    // last late frame.
    UpdateActiveRoleSilhouette();
    eng::ui::Camera* camera = m_Camera.Get();
    if (camera == nullptr)
        co_return nullptr;
    // Remembered so that a camera that was off is switched off again after the pixels are read.
    const bool wasEnabled = camera->Enabled();
    camera->SetEnabled(true);
    camera->Render();
    if (co_await eng::EndOfFrame(token).SuppressCancellation() || !self)
        co_return nullptr;

    const int w = target_->Width();
    const int h = target_->Height();
    // The picture is copied out because target_ is cleared and drawn over by the next role.
    eng::HostImage image(w, h);
    image.ReadPixels(*target_, {0, 0, w, h}, 0, 0);
    image.Apply();
    if (eng::ui::Camera* c = m_Camera.Get(); c != nullptr && !wasEnabled)
        c->SetEnabled(false);

    eng::TargetDesc desc;
    desc.width = w;
    desc.height = h;
    desc.format = eng::TargetFormat::Rgba8;
    desc.depthBits = 24;
    desc.depth = eng::DepthForRequest(24);
    desc.name = "CameraRT_Portrait";
    eng::TargetPtr portrait = eng::RenderTarget::Make(desc);
    if (Device().CreateTarget(*portrait))
        portrait->CopyFrom(image);

    // Leaves no current role, unless another one took the stage in the meantime.
    co_await ShowRoleAsync(roleId, skinDic, false, false);
    co_return portrait;
}

// ----- messages -----

void CameraRT::OnScale(const Ev::ScaleRoleSkinAvatar& m) {
    UINewSkinRole* model = CachedRole(m_CurrentRoleId);
    if (model == nullptr)
        return;
    // A time of 0 or less sets the scale at once. Both branches end a running tween, including a
    // pop-in that ShowRoleAsync is waiting for.
    if (m.MTime > 0.f)
        StartScaleTween(m_CurrentRoleId, *model, m.MScale, m.MTime, eng::EaseKind::OutExpo);
    else
        SetScaleNow(m_CurrentRoleId, *model, m.MScale);
}

void CameraRT::OnVisible(const Ev::SetRoleSkinAvaterVisible& m) {
    UINewSkinRole* model = CachedRole(m_CurrentRoleId);
    if (model == nullptr)
        return;
    // The role remains the current one while hidden, so a later message can show it again without
    // a load.
    model->GetObject().SetActive(m.MShow);
    UpdateCameraActive();
    if (m.NeedSet) {
        if (eng::GameObject* anim = m_AnimRoot.Get()) {
            anim->GetTransform().SetPosition(m.MSet.Pos);
            anim->GetTransform().SetRotation(eng::Transform::EulerToQuat(m.MSet.EulerAngles));
        }
        // The camera is placed relative to the animation root, so it has to follow after the root
        // has moved.
        UpdateCameraTransform();
    }
}

void CameraRT::OnShow(const Ev::ShowNewSkinAvatar& m) {
    // Started and not awaited; overlapping shows are settled by the serial in ShowRoleAsync.
    ShowRoleAsync(m.MRoleId, m.MNewSkinDic, m.MShow, m.MNeedScale).Forget();
}

void CameraRT::OnUpdate(const Ev::UpdateNewSkinAvatar& m) {
    // Re-dresses a model that is already cached, on stage or not. An unknown role is ignored, not
    // loaded.
    if (UINewSkinRole* model = CachedRole(m.MRoleId))
        model->UpdateSkinAsync(m.MNewSkinDic).Forget();
}

void CameraRT::OnShadowParams(const Ev::SetRoleAvatarShadowParams& m) {
    // Each value has a flag of its own, so a message can change the colour alone and leave the
    // other settings as they are. Applied once at the end.
    if (m.MUseEnabled)
        m_EnableAvatarShadow = m.MEnabled;
    if (m.MUseColor)
        m_AvatarShadowColor = m.MColor;
    if (m.MUseScale)
        m_AvatarShadowScale = m.MScale;
    if (m.MUsePlaneOffset)
        m_AvatarShadowPlaneOffset = m.MPlaneOffset;
    if (m.MUseWallAngle)
        m_AvatarShadowWallAngle = m.MWallAngle;
    if (m.MUseScreenOffset)
        m_AvatarShadowScreenOffset = m.MScreenOffset;
    ApplyShadowSettingsToActiveRole();
}

// Shows the account's selected role in the skins it wears. Does nothing before account data exists
// or when no table row matches; the row turns the selected level id into the role id.
void CameraRT::ShowSelectedRole() {
    auto& data = GameDataMgr::Instance();
    if (!data.MAccountData)
        return;
    const auto* row = data.GetRoleConfig(data.MAccountData->SelectedRoleLevelId);
    if (row == nullptr || row->Id == 0)
        return;
    ShowRoleAsync(row->Id, Hotfix::UI::ToSkinDic(data.GetRoleWornNewSkinDic(row->Id)), true, true)
        .Forget();
}

// ----- shadow -----

void CameraRT::OnLateFrame() {
    if (inert_)
        return;
    // The setters apply their change at once, so this catches fields that were written directly.
    if (IsShadowSettingsDirty())
        ApplyShadowSettingsToActiveRole();
    UpdateActiveRoleSilhouette();
}

// Must copy the same six settings that IsShadowSettingsDirty compares; one missing here would look
// changed in every late frame.
void CameraRT::CopyApplied() {
    m_AppliedEnableAvatarShadow = m_EnableAvatarShadow;
    m_AppliedAvatarShadowColor = m_AvatarShadowColor;
    m_AppliedAvatarShadowScale = m_AvatarShadowScale;
    m_AppliedAvatarShadowPlaneOffset = m_AvatarShadowPlaneOffset;
    m_AppliedAvatarShadowWallAngle = m_AvatarShadowWallAngle;
    m_AppliedAvatarShadowScreenOffset = m_AvatarShadowScreenOffset;
}

bool CameraRT::IsShadowSettingsDirty() const {
    if (m_EnableAvatarShadow != m_AppliedEnableAvatarShadow ||
        !SameColor(m_AvatarShadowColor, m_AppliedAvatarShadowColor) ||
        !SameFloat(m_AvatarShadowScale, m_AppliedAvatarShadowScale) ||
        !SameFloat(m_AvatarShadowPlaneOffset, m_AppliedAvatarShadowPlaneOffset))
        return true;
    // Wall angle and screen offset are compared per component, so a change on one axis is enough.
    for (int i = 0; i < 3; ++i)
        if (!SameFloat(m_AvatarShadowWallAngle[i], m_AppliedAvatarShadowWallAngle[i]))
            return true;
    for (int i = 0; i < 2; ++i)
        if (!SameFloat(m_AvatarShadowScreenOffset[i], m_AppliedAvatarShadowScreenOffset[i]))
            return true;
    return false;
}

void CameraRT::EnsureShadowMaterial() {
    // Created once and kept. If no shader is found the material stays empty, and the next call
    // tries again.
    if (m_AvatarShadowMaterial)
        return;
    // A shader assigned to the field takes precedence over the lookup by name.
    std::shared_ptr<const eng::FragmentShader> shader = m_AvatarShadowShader;
    if (!shader)
        shader = eng::FindDisplayShader(kShadowShaderName);
    if (!shader) {
        eng::LogError(
            "CameraRT: 找不到 UIAvatarSilhouetteShadow Shader，请在 Inspector 指定 "
            "m_AvatarShadowShader");
        return;
    }
    m_AvatarShadowMaterial = std::make_shared<eng::Material>(shader);
    m_AvatarShadowMaterial->SetRenderQueue(kShadowRenderQueue);
}

void CameraRT::ApplyShadowSettingsToActiveRole() {
    // Done first and regardless of whether a role is on stage, so the next late frame does not
    // apply the same values again.
    CopyApplied();
    EnsureShadowMaterial();
    if (m_AvatarShadowMaterial) {
        eng::Material& m = *m_AvatarShadowMaterial;
        m.SetColor(eng::PropertyId("_ShadowColor"), m_AvatarShadowColor);
        m.SetFloat(eng::PropertyId("_ShadowScale"), m_AvatarShadowScale);
        m.SetFloat(eng::PropertyId("_PlaneOffset"), m_AvatarShadowPlaneOffset);
        m.SetVector(eng::PropertyId("_ShadowWallAngle"), glm::vec4(m_AvatarShadowWallAngle, 0.f));
        m.SetVector(eng::PropertyId("_ShadowScreenOffset"),
                    glm::vec4(m_AvatarShadowScreenOffset, 0.f, 0.f));
    }
    // With no role on stage the values stay in the fields and the material; SetupRoleShadow
    // applies them to the next role shown.
    UINewSkinRole* model = CachedRole(m_CurrentRoleId);
    auto* shadow =
        model != nullptr ? model->GetObject().GetComponent<UIAvatarSilhouetteShadow>() : nullptr;
    if (shadow == nullptr)
        return;
    // Switching the shadow on may meet a component that is not enabled yet; it gets the material
    // before the settings.
    if (m_AvatarShadowMaterial && !shadow->ShadowEnabled() && m_EnableAvatarShadow)
        shadow->Initialize(m_AvatarShadowMaterial.get());
    shadow->ApplySettings(m_AvatarShadowColor, m_AvatarShadowScale, m_AvatarShadowPlaneOffset,
                          m_AvatarShadowWallAngle, m_AvatarShadowScreenOffset,
                          m_EnableAvatarShadow);
}

void CameraRT::SetupRoleShadow(UINewSkinRole& model) {
    auto* shadow = model.GetObject().GetComponent<UIAvatarSilhouetteShadow>();
    // Added at the first show and found again at later ones, so a model does not collect several
    // shadows.
    if (shadow == nullptr)
        shadow = &model.GetObject().AddComponent<UIAvatarSilhouetteShadow>();
    if (m_AvatarShadowMaterial)
        shadow->Initialize(m_AvatarShadowMaterial.get());
    shadow->BindCamera(m_Camera.Get());
    ApplyShadowSettingsToActiveRole();
}

void CameraRT::UpdateActiveRoleSilhouette() {
    eng::ui::Camera* camera = m_Camera.Get();
    UINewSkinRole* model = CachedRole(m_CurrentRoleId);
    // Skipped when the shadow is off or no visible role is on stage.
    if (!m_EnableAvatarShadow || camera == nullptr || model == nullptr ||
        !model->GetObject().ActiveSelf())
        return;
    auto* shadow = model->GetObject().GetComponent<UIAvatarSilhouetteShadow>();
    if (shadow != nullptr && shadow->ShadowEnabled())
        shadow->UpdateSilhouette(camera);
}

void CameraRT::ResetAvatarShadowColor() {
    m_AvatarShadowColor = m_AvatarShadowDefaultColor;
    ApplyShadowSettingsToActiveRole();
}

// Replaces all six settings and applies them once. The two shorter overloads end up here and pass
// the present value for what they leave out, so omitted settings do not change.
void CameraRT::SetAvatarShadowSettings(bool enabled, eng::Color color, float scale,
                                       float planeOffset, glm::vec3 wallAngle,
                                       glm::vec2 screenOffset) {
    m_EnableAvatarShadow = enabled;
    m_AvatarShadowColor = color;
    m_AvatarShadowScale = scale;
    m_AvatarShadowPlaneOffset = planeOffset;
    m_AvatarShadowWallAngle = wallAngle;
    m_AvatarShadowScreenOffset = screenOffset;
    ApplyShadowSettingsToActiveRole();
}

void CameraRT::SetAvatarShadowSettings(bool enabled, eng::Color color, float scale,
                                       float planeOffset, glm::vec3 wallAngle) {
    SetAvatarShadowSettings(enabled, color, scale, planeOffset, wallAngle,
                            m_AvatarShadowScreenOffset);
}

void CameraRT::SetAvatarShadowSettings(bool enabled, eng::Color color, float scale,
                                       float planeOffset) {
    SetAvatarShadowSettings(enabled, color, scale, planeOffset, m_AvatarShadowWallAngle,
                            m_AvatarShadowScreenOffset);
}

void CameraRT::SetAvatarShadowEnabled(bool enabled) {
    m_EnableAvatarShadow = enabled;
    ApplyShadowSettingsToActiveRole();
}

void CameraRT::SetAvatarShadowColor(eng::Color color) {
    m_AvatarShadowColor = color;
    ApplyShadowSettingsToActiveRole();
}

void CameraRT::SetAvatarShadowScale(float scale) {
    // Held between 0.8 and 1.5: 2 becomes 1.5 and 0.5 becomes 0.8.
    m_AvatarShadowScale = std::clamp(scale, 0.8f, 1.5f);
    ApplyShadowSettingsToActiveRole();
}

void CameraRT::SetAvatarShadowPlaneOffset(float planeOffset) {
    // Held between 0 and 0.5: 0.7 becomes 0.5 and -0.1 becomes 0.
    m_AvatarShadowPlaneOffset = std::clamp(planeOffset, 0.f, 0.5f);
    ApplyShadowSettingsToActiveRole();
}

void CameraRT::SetAvatarShadowWallAngle(glm::vec3 wallAngle) {
    m_AvatarShadowWallAngle = wallAngle;
    ApplyShadowSettingsToActiveRole();
}

void CameraRT::SetAvatarShadowScreenOffset(glm::vec2 screenOffset) {
    m_AvatarShadowScreenOffset = screenOffset;
    ApplyShadowSettingsToActiveRole();
}

}  // namespace Marrowfen::Quillory
