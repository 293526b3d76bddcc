/*
 * Gives an avatar a flat shadow silhouette by placing a proxy renderer beside each visible source
 * renderer and drawing the proxies with one shared material. Initialize supplies the shader and
 * must come first, since RefreshShadows without a shadow material only removes proxies.
 * RefreshShadows matches the proxies to the current sources and has to run again when parts are
 * added, removed or hidden. UpdateSilhouette then brings poses, pivot and mask up to date for a
 * camera. Components of one engine share an active place, so only the one that last bound a camera
 * renders the mask.
 */
#include "Hotfix/UI/UIAvatarSilhouetteShadow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "Hotfix/UI/UIAvatarSilhouettePrograms.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/fx/lighting.h"
#include "engine/fx/mesh_filter.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/log/log.h"
#include "engine/paint/paint_device.h"
#include "engine/present/display_shader.h"
#include "engine/ui/camera.h"

namespace Marrowfen::Quillory {

namespace {

// What every component of one engine shares: the active component, the property ids, the mask
// format chosen once and the white fallback (made on that engine's device).
struct SilhouetteShared : eng::EngineExtension {
    explicit SilhouetteShared(eng::Engine&) {}
    // The component that holds the camera binding; RenderMask returns early for any other.
    eng::Ref<UIAvatarSilhouetteShadow> active;
    // Empty until the first mask target is made, then reused for later ones.
    std::optional<eng::TargetFormat> maskFormat;
    eng::TargetPtr whiteFallback;
    // Set by BindWhiteMaskOnce, so the binding is made once per engine and not once per component.
    bool fallbackBound = false;
    const int shadowColor = eng::PropertyId("_ShadowColor");
    const int shadowScale = eng::PropertyId("_ShadowScale");
    const int planeOffset = eng::PropertyId("_PlaneOffset");
    const int wallAngle = eng::PropertyId("_ShadowWallAngle");
    const int screenOffset = eng::PropertyId("_ShadowScreenOffset");
};

constexpr const char* kPivotName = "_SilhouettePivot";
constexpr const char* kMaskName = "_SilhouetteMask";
constexpr const char* kNoMaskKeyword = "SILHOUETTE_NO_MASK";
constexpr const char* kParkingNode = "FreeGORoot";

// Null without a running engine, which is why callers test the result before using the ids.
SilhouetteShared* Shared() {
    eng::Engine* engine = eng::Engine::Current();
    return engine != nullptr ? &engine->Extension<SilhouetteShared>() : nullptr;
}

// Slot and generation together identify a renderer, so one with the same slot but another
// generation counts as different.
std::pair<std::uint32_t, std::uint32_t> Key(const eng::MeshRenderer& renderer) {
    return {renderer.HandleSlot(), renderer.HandleGeneration()};
}

std::shared_ptr<eng::Material> MakeMaterial(std::shared_ptr<const eng::FragmentShader> shader,
                                            std::string_view name, int queue) {
    auto material = std::make_shared<eng::Material>(std::move(shader));
    material->SetName(std::string(name));
    material->SetRenderQueue(queue);
    material->SetInstancingEnabled(false);
    return material;
}

// The source's mesh as drawn: a skinned source's shared mesh, else the renderer's.
std::shared_ptr<const eng::Mesh> SourceMesh(const eng::MeshRenderer& renderer,
                                            const eng::SkinnedMesh* skinned) {
    return skinned != nullptr ? skinned->mesh : renderer.GetMesh();
}

// Starts inverted, with min at the largest float and max at the lowest, so the first point added
// sets both. The empty flag tells a box without points from a real one.
struct Bounds {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};
    bool empty = true;
    void Add(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
        empty = false;
    }
};

// The world box of a renderer: its mesh's local box with its eight corners placed in the world.
void AddWorldBounds(const eng::MeshRenderer& renderer, Bounds& out) {
    const auto* skinned = renderer.GetObject().GetComponent<eng::SkinnedMesh>();
    const auto mesh = SourceMesh(renderer, skinned);
    if (!mesh || mesh->Positions().empty())
        return;
    Bounds local;
    for (const glm::vec3& p : mesh->Positions())
        local.Add(p);
    // Only the eight corners are transformed, not every vertex, so under rotation the world box
    // can be larger than the mesh needs. For a skinned source the positions are those of the
    // shared mesh, not of the current pose.
    const glm::mat4 m = renderer.GetTransform().LocalToWorldMatrix();
    // The bits of c pick the side on each axis: c = 5, binary 101, takes max x, min y and max z.
    for (int c = 0; c < 8; ++c) {
        const glm::vec3 corner((c & 1) ? local.max.x : local.min.x,
                               (c & 2) ? local.max.y : local.min.y,
                               (c & 4) ? local.max.z : local.min.z);
        out.Add(glm::vec3(m * glm::vec4(corner, 1.f)));
    }
}

// Local values place the target correctly only if both transforms have the same parent, which
// MakeProxy arranges.
void CopyLocalPose(const eng::Transform& from, eng::Transform& to) {
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
}

}  // namespace

UIAvatarSilhouetteShadow::~UIAvatarSilhouetteShadow() = default;

// The browser is the one platform without the mask pass. With no engine the answer is true.
bool UIAvatarSilhouetteShadow::UsesSilhouetteMaskPass() {
    eng::Engine* engine = eng::Engine::Current();
    return engine == nullptr || engine->Device().Platform() != eng::PlatformProfile::Browser;
}

// Switches existing proxies only. If a refresh removed them while the feature was off,
// RefreshShadows has to run again to make new ones.
void UIAvatarSilhouetteShadow::SetShadowEnabled(bool enabled) {
    m_ShadowFeatureEnabled = enabled;
    SetProxyRenderersEnabled(enabled);
}

void UIAvatarSilhouetteShadow::SetProxyRenderersEnabled(bool enabled) {
    for (const ShadowProxy& proxy : m_Proxies)
        if (eng::MeshRenderer* renderer = proxy.ShadowRenderer.Get())
            renderer->SetEnabled(enabled);
}

// Takes only the shader from the given material; colour, scale and offsets come from this
// component's fields. A null material, one without a shader or one with another shader's name
// leaves the current state untouched.
void UIAvatarSilhouetteShadow::Initialize(const eng::Material* shadowMaterial) {
    if (shadowMaterial == nullptr || !shadowMaterial->Shader())
        return;
    const auto& shader = shadowMaterial->Shader();
    if (shader->Name() != ShadowShaderName) {
        eng::LogError(
            "UIAvatarSilhouetteShadow: 虚影 Shader 必须是 "
            "Quillory/UIAvatarSilhouetteShadow，当前为 " +
            shader->Name());
        return;
    }
    m_ShadowShader = shader;
    if (!m_ShadowMaterial)
        m_ShadowMaterial = MakeMaterial(m_ShadowShader, ShadowMaterialName, ShadowRenderQueue);
    else
        m_ShadowMaterial->SetShader(m_ShadowShader);
    EnsureSharedProxyMaterial();
    // The mask shader may not be found yet; RenderMask looks it up again when the material is
    // still missing.
    if (UsesSilhouetteMaskPass() && !m_MaskMaterial)
        if (auto maskShader = eng::FindDisplayShader(MaskShaderName))
            m_MaskMaterial = MakeMaterial(std::move(maskShader), MaskMaterialName, MaskRenderQueue);
    WriteMaterialValues();
}

// One material serves all proxies, so a changed setting reaches every one of them with a single
// write.
void UIAvatarSilhouetteShadow::EnsureSharedProxyMaterial() {
    if (m_SharedProxyMaterial)
        return;
    auto shader = m_ShadowShader     ? m_ShadowShader
                  : m_ShadowMaterial ? m_ShadowMaterial->Shader()
                                     : nullptr;
    m_SharedProxyMaterial =
        MakeMaterial(std::move(shader), SharedProxyMaterialName, ShadowRenderQueue);
    WriteMaterialValues(*m_SharedProxyMaterial);
}

// Needs the engine for its property ids and writes nothing without one. The keyword follows the
// platform, so the fragment program reads the mask only where the mask pass exists.
void UIAvatarSilhouetteShadow::WriteMaterialValues(eng::Material& material) const {
    SilhouetteShared* shared = Shared();
    if (shared == nullptr)
        return;
    material.SetColor(shared->shadowColor, m_ShadowColor);
    material.SetFloat(shared->shadowScale, m_ShadowScale);
    material.SetFloat(shared->planeOffset, m_PlaneOffset);
    material.SetVector(shared->wallAngle, glm::vec4(m_ShadowWallAngle, 0.f));
    material.SetVector(shared->screenOffset, glm::vec4(m_ShadowScreenOffset, 0.f, 0.f));
    if (UsesSilhouetteMaskPass())
        material.DisableKeyword(kNoMaskKeyword);
    else
        material.EnableKeyword(kNoMaskKeyword);
}

// The fields are the source of truth and the materials hold copies, so each setter calls this
// after changing a field.
void UIAvatarSilhouetteShadow::WriteMaterialValues() {
    if (m_ShadowMaterial)
        WriteMaterialValues(*m_ShadowMaterial);
    if (m_SharedProxyMaterial)
        WriteMaterialValues(*m_SharedProxyMaterial);
}

// Takes the active place from whichever component held it and makes that one forget its camera. A
// null camera still displaces another component, but does not claim the place for this one.
void UIAvatarSilhouetteShadow::BindCamera(eng::ui::Camera* camera) {
    SilhouetteShared* shared = Shared();
    if (shared == nullptr)
        return;
    UIAvatarSilhouetteShadow* active = shared->active.Get();
    if (active == this && m_RenderCamera.Get() == camera)
        return;
    if (active != nullptr && active != this)
        active->UnbindCamera();
    m_RenderCamera = camera;
    if (camera != nullptr)
        shared->active = this;
}

// The shared place is cleared only if this component holds it; otherwise a displaced component
// would evict its successor.
void UIAvatarSilhouetteShadow::UnbindCamera() {
    if (SilhouetteShared* shared = Shared(); shared != nullptr && shared->active.Get() == this)
        shared->active = nullptr;
    m_RenderCamera = nullptr;
}

// Stores all values before writing, so the materials are updated once and not once per setting.
void UIAvatarSilhouetteShadow::ApplySettings(const eng::Color& color, float scale,
                                             float planeOffset, const glm::vec3& wallAngle,
                                             const glm::vec2& screenOffset, bool enabled) {
    m_ShadowColor = color;
    m_ShadowScale = scale;
    m_PlaneOffset = planeOffset;
    m_ShadowWallAngle = wallAngle;
    m_ShadowScreenOffset = screenOffset;
    m_ShadowFeatureEnabled = enabled;
    WriteMaterialValues();
    SetProxyRenderersEnabled(enabled);
}

void UIAvatarSilhouetteShadow::SetShadowColor(const eng::Color& color) {
    m_ShadowColor = color;
    WriteMaterialValues();
}

void UIAvatarSilhouetteShadow::SetShadowScale(float scale) {
    m_ShadowScale = scale;
    WriteMaterialValues();
}

void UIAvatarSilhouetteShadow::SetPlaneOffset(float offset) {
    m_PlaneOffset = offset;
    WriteMaterialValues();
}

void UIAvatarSilhouetteShadow::SetShadowWallAngle(const glm::vec3& angle) {
    m_ShadowWallAngle = angle;
    WriteMaterialValues();
}

void UIAvatarSilhouetteShadow::SetShadowScreenOffset(const glm::vec2& offset) {
    m_ShadowScreenOffset = offset;
    WriteMaterialValues();
}

// Decides whether a renderer casts a silhouette. A disabled renderer does not, so a part hidden by
// its renderer loses its proxy at the next refresh.
bool UIAvatarSilhouetteShadow::IsSource(const eng::MeshRenderer& renderer) const {
    if (!renderer.Enabled() || renderer.GetObject().IsPendingDestroy())
        return false;
    // Proxies sit among the sources in the hierarchy; without this test a refresh would make
    // shadows of shadows. The name test also catches proxies that are not in this component's own
    // set.
    if (m_ShadowRenderers.count(Key(renderer)) != 0 ||
        renderer.GetObject().Name().find(ShadowNameSuffix) != std::string::npos)
        return false;
    // Parked parts cast no silhouette.
    const eng::Transform* own = &GetTransform();
    // Climbs from the renderer to this component and stops there, so parents above the component
    // play no part.
    for (const eng::Transform* t = &renderer.GetTransform(); t != nullptr; t = t->Parent()) {
        if (t->GetObject().Name() == kParkingNode)
            return false;
        if (t == own)
            break;
    }
    return true;
}

std::vector<eng::MeshRenderer*> UIAvatarSilhouetteShadow::CollectSources() const {
    std::vector<eng::MeshRenderer*> sources;
    for (eng::MeshRenderer* renderer : GetObject().GetComponentsInChildren<eng::MeshRenderer>())
        if (IsSource(*renderer))
            sources.push_back(renderer);
    return sources;
}

// Reconciles instead of rebuilding: proxies whose source is gone or no longer qualifies are
// removed, sources without a proxy get one, and the rest stay as they are.
void UIAvatarSilhouetteShadow::RefreshShadows() {
    if (!m_ShadowFeatureEnabled || !m_ShadowMaterial) {
        RemoveAllProxies();
        return;
    }
    EnsureSharedProxyMaterial();
    const std::vector<eng::MeshRenderer*> sources = CollectSources();
    m_SourceRenderers.assign(sources.begin(), sources.end());
    // Goes backwards because RemoveProxyAt erases from the vector; the lower indices still to be
    // visited do not shift.
    for (std::size_t k = m_Proxies.size(); k-- > 0;) {
        eng::MeshRenderer* source = m_Proxies[k].SourceRenderer.Get();
        if (source == nullptr || std::find(sources.begin(), sources.end(), source) == sources.end())
            RemoveProxyAt(k);
    }
    for (eng::MeshRenderer* source : sources)
        if (m_ProxyBySource.count(Key(*source)) == 0)
            MakeProxy(*source);
    SetPivot();
    if (!UsesSilhouetteMaskPass()) {
        // Starts the bake interval afresh. New skinned proxies were already baked in MakeProxy, so
        // they have a shape while they wait.
        m_WebGLBakeFrameCounter = 0;
        if (m_ShadowFeatureEnabled)
            BindWhiteMaskOnce();
    }
}

// Creates the proxy as a sibling of its source with the same local pose. A source without a mesh
// gets none and is tried again at the next refresh.
void UIAvatarSilhouetteShadow::MakeProxy(eng::MeshRenderer& source) {
    auto* skinned = source.GetObject().GetComponent<eng::SkinnedMesh>();
    const auto mesh = SourceMesh(source, skinned);
    if (!mesh || !m_SharedProxyMaterial)
        return;
    eng::GameObject& sourceObject = source.GetObject();
    eng::GameObject& object = GetWorld().CreateObject(
        sourceObject.Name() + std::string(ShadowNameSuffix), sourceObject.GetTransform().Parent());
    object.SetLayer(sourceObject.Layer());
    CopyLocalPose(sourceObject.GetTransform(), object.GetTransform());

    ShadowProxy proxy;
    auto& filter = object.AddComponent<eng::MeshFilter>();
    auto& renderer = object.AddComponent<eng::MeshRenderer>();
    if (skinned != nullptr) {
        proxy.SourceSkinned = skinned;
        // A skinned source needs a mesh of its own, to be overwritten with each new pose; an
        // unskinned proxy just shares the source's mesh.
        proxy.BakedMesh = std::make_shared<eng::Mesh>(mesh->Name() + "_SilhouetteBake");
        skinned->BakeMesh(*proxy.BakedMesh, true);
        proxy.NeedsBake = true;
        filter.mesh = proxy.BakedMesh;
        renderer.SetMesh(proxy.BakedMesh);
    } else {
        if (auto* sourceFilter = sourceObject.GetComponent<eng::MeshFilter>())
            filter.mesh = sourceFilter->mesh;
        renderer.SetMesh(mesh);
    }
    const std::shared_ptr<const eng::Material> material =
        m_SharedProxyMaterial ? m_SharedProxyMaterial : m_ShadowMaterial;
    // Every submesh needs a material slot, so a mesh with three submeshes gets the same material
    // three times.
    if (mesh->SubMeshCount() > 1)
        renderer.materials.assign(static_cast<std::size_t>(mesh->SubMeshCount()),
                                  eng::MaterialSlot(material));
    else
        renderer.SetSharedMaterial(material);
    // The proxy is itself the shadow, so it takes no part in the scene's lighting shadows.
    renderer.castShadows = false;
    renderer.receiveShadows = false;
    renderer.motionVectors = eng::MeshRenderer::MotionVectors::None;
    renderer.SetEnabled(m_ShadowFeatureEnabled && Enabled());

    proxy.SourceRenderer = &source;
    proxy.ShadowRenderer = &renderer;
    // Recorded so that IsSource leaves this renderer out of the next collection.
    m_ShadowRenderers.insert(Key(renderer));
    // Must come before the push_back: the size at this point is the index the proxy is about to
    // get.
    m_ProxyBySource[Key(source)] = m_Proxies.size();
    m_Proxies.push_back(std::move(proxy));
}

// Takes the proxy out of the list before destroying its object, so the list and the index map
// agree again by then.
void UIAvatarSilhouetteShadow::RemoveProxyAt(std::size_t index) {
    ShadowProxy proxy = std::move(m_Proxies[index]);
    m_Proxies.erase(m_Proxies.begin() + static_cast<std::ptrdiff_t>(index));
    // Erasing shifts later entries down, so the stored indices are rebuilt: after removing index 1
    // of three, the proxy at 2 is found at 1. Entries whose source has died have no key and are
    // left out.
    m_ProxyBySource.clear();
    for (std::size_t k = 0; k < m_Proxies.size(); ++k)
        if (eng::MeshRenderer* source = m_Proxies[k].SourceRenderer.Get())
            m_ProxyBySource[Key(*source)] = k;
    proxy.BakedMesh.reset();
    if (eng::MeshRenderer* renderer = proxy.ShadowRenderer.Get()) {
        m_ShadowRenderers.erase(Key(*renderer));
        // Disabled before the destruction, so the renderer does not draw if its object outlives
        // this call.
        renderer->SetEnabled(false);
        GetWorld().Destroy(renderer->GetObject());
    }
}

void UIAvatarSilhouetteShadow::RemoveAllProxies() {
    // Removing from the end keeps the remaining indices valid and avoids shifting entries. The
    // clears below also drop keys of renderers that had already died and could not be erased one
    // by one.
    for (std::size_t k = m_Proxies.size(); k-- > 0;)
        RemoveProxyAt(k);
    m_ShadowRenderers.clear();
    m_ProxyBySource.clear();
    m_SourceRenderers.clear();
}

// Publishes the centre of the box around all sources, about which the shadow program scales and
// turns; corners (0, 0, 0) and (2, 4, 2) give (1, 2, 1). The value is global to the device, so the
// last component to write it decides. With no bounds the earlier value stays.
void UIAvatarSilhouetteShadow::SetPivot() const {
    Bounds bounds;
    for (const auto& ref : m_SourceRenderers)
        if (const eng::MeshRenderer* source = ref.Get())
            AddWorldBounds(*source, bounds);
    if (bounds.empty)
        return;
    const glm::vec3 centre = (bounds.min + bounds.max) * 0.5f;
    PaintService::Current().Device().SetGlobalVector(kPivotName, glm::vec4(centre, 0.f));
}

// Brings the proxies in line with their sources, then the pivot and the mask. It works on the
// lists RefreshShadows built and does not notice new parts by itself.
void UIAvatarSilhouetteShadow::UpdateSilhouette(eng::ui::Camera* camera) {
    if (!m_ShadowFeatureEnabled || !m_ShadowMaterial || m_Proxies.empty())
        return;
    BindCamera(camera);
    bool bake = true;
    // Baking is thinned out in the browser: with an interval of 3, say, calls 3, 6 and 9 after a
    // refresh would bake. Other platforms bake on every call.
    if (!UsesSilhouetteMaskPass())
        bake = ++m_WebGLBakeFrameCounter % WebGLBakeInterval == 0;
    for (ShadowProxy& proxy : m_Proxies) {
        if (proxy.NeedsBake) {
            if (!bake)
                continue;
            if (const eng::SkinnedMesh* skinned = proxy.SourceSkinned.Get();
                skinned != nullptr && proxy.BakedMesh)
                skinned->BakeMesh(*proxy.BakedMesh, true);
        } else if (const eng::MeshRenderer* source = proxy.SourceRenderer.Get()) {
            // Unskinned proxies only need their source's local pose, which is cheap enough to copy
            // on every call, whatever the bake interval.
            if (eng::MeshRenderer* shadow = proxy.ShadowRenderer.Get())
                CopyLocalPose(source->GetTransform(), shadow->GetTransform());
        }
    }
    SetPivot();
    if (UsesSilhouetteMaskPass())
        RenderMask(camera);
    else
        BindWhiteMaskOnce();
}

// Draws the sources into the mask target and publishes it under the name the shadow program reads.
// Only the active component gets past the first test, since the mask is one global texture that
// others would overwrite. When the mask cannot be drawn, the white fallback is bound.
void UIAvatarSilhouetteShadow::RenderMask(eng::ui::Camera* camera) {
    SilhouetteShared* shared = Shared();
    if (!UsesSilhouetteMaskPass() || shared == nullptr || !IsActiveAndEnabled() ||
        shared->active.Get() != this)
        return;
    if (m_ShadowFeatureEnabled && camera != nullptr && camera == m_RenderCamera.Get() &&
        !m_SourceRenderers.empty()) {
        if (!m_MaskMaterial)
            if (auto maskShader = eng::FindDisplayShader(MaskShaderName))
                m_MaskMaterial =
                    MakeMaterial(std::move(maskShader), MaskMaterialName, MaskRenderQueue);
        if (m_MaskMaterial && EnsureMaskTarget(*camera) && m_SilhouetteMaskRT->IsCreated()) {
            if (!m_MaskCommandBuffer)
                m_MaskCommandBuffer =
                    std::make_shared<eng::DrawList>(std::string(MaskMaterialName));
            eng::DrawList& list = *m_MaskCommandBuffer;
            // The list is kept between calls, so the commands of the previous one must go first.
            list.ClearCommands();
            // The old contents need not be loaded, because the whole target is cleared next.
            list.SetTarget(m_SilhouetteMaskRT, eng::TargetLoad::DontCare, eng::TargetStore::Store);
            list.Clear({0.f, 0.f, 0.f, 0.f});
            list.SetViewProjection(camera->ViewMatrix(), camera->ProjectionMatrix());
            for (const auto& ref : m_SourceRenderers) {
                eng::MeshRenderer* source = ref.Get();
                // Sources were gathered at the last refresh and may have died or been switched off
                // since then.
                if (source == nullptr || !source->IsActiveAndEnabled())
                    continue;
                const auto* skinned = source->GetObject().GetComponent<eng::SkinnedMesh>();
                const auto mesh = SourceMesh(*source, skinned);
                const int subMeshes = mesh ? std::max(1, mesh->SubMeshCount()) : 1;
                // Each submesh is drawn separately; the minimum of 1 still issues a draw when the
                // mesh is missing or reports none.
                for (int s = 0; s < subMeshes; ++s)
                    list.DrawRenderer(*source, m_MaskMaterial, s);
            }
            eng::PaintDevice& device = PaintService::Current().Device();
            device.Execute(list);
            device.SetGlobalTexture(kMaskName, m_SilhouetteMaskRT);
            return;
        }
    }
    BindWhiteMask();
}

// Keeps the target while the wanted size is unchanged and remakes it otherwise. The caller must
// have checked that the shared state exists, as it is used here without a test.
bool UIAvatarSilhouetteShadow::EnsureMaskTarget(const eng::ui::Camera& camera) {
    const glm::ivec2 size = MaskSizeFor(camera.PixelSize());
    if (m_SilhouetteMaskRT && m_MaskWidth == size.x && m_MaskHeight == size.y)
        return true;
    ReleaseMaskTarget();
    SilhouetteShared* shared = Shared();
    // One channel is enough because the shadow program reads only red; Rgba8 is the substitute
    // where R8 cannot be rendered to.
    if (!shared->maskFormat)
        shared->maskFormat = eng::CanRenderToFormat(eng::TargetFormat::R8)
                                 ? eng::TargetFormat::R8
                                 : eng::TargetFormat::Rgba8;
    eng::TargetDesc desc;
    desc.width = size.x;
    desc.height = size.y;
    desc.format = *shared->maskFormat;
    desc.filter = eng::TargetFilter::Bilinear;
    desc.wrap = eng::TargetWrap::Clamp;
    // Depth is part of the target because the mask program is drawn depth tested.
    desc.depth = eng::TargetDepth::Depth24;
    desc.name = std::string(MaskTargetName);
    auto target = eng::RenderTarget::Make(desc);
    // On failure the member and its size stay empty, so the next call tries again.
    if (!target->Create()) {
        target->Release();
        eng::LogWarning(
            "UIAvatarSilhouetteShadow: Mask RT 创建失败，将使用降级虚影（无部件遮挡）。");
        return false;
    }
    m_SilhouetteMaskRT = std::move(target);
    m_MaskWidth = size.x;
    m_MaskHeight = size.y;
    return true;
}

// Zeroes the size along with the target, so the next EnsureMaskTarget cannot take the old size for
// a match.
void UIAvatarSilhouetteShadow::ReleaseMaskTarget() {
    if (m_SilhouetteMaskRT)
        m_SilhouetteMaskRT->Release();
    m_SilhouetteMaskRT.reset();
    m_MaskWidth = 0;
    m_MaskHeight = 0;
}

// Makes the 1 x 1 white target on first use and keeps it in the shared state, so all components of
// the engine use the same one.
void UIAvatarSilhouetteShadow::BindWhiteMask() const {
    SilhouetteShared* shared = Shared();
    if (shared == nullptr)
        return;
    if (!shared->whiteFallback) {
        eng::TargetDesc desc;
        desc.width = 1;
        desc.height = 1;
        desc.format = eng::TargetFormat::Rgba8;
        desc.filter = eng::TargetFilter::Bilinear;
        desc.wrap = eng::TargetWrap::Clamp;
        desc.name = std::string(FallbackMaskName);
        auto white = eng::RenderTarget::Make(desc);
        white->Create();
        const float one[4] = {1.f, 1.f, 1.f, 1.f};
        white->Fill(one);
        shared->whiteFallback = std::move(white);
    }
    PaintService::Current().Device().SetGlobalTexture(kMaskName, shared->whiteFallback);
}

// Enough where no mask pass runs, because nothing there replaces the global texture afterwards.
void UIAvatarSilhouetteShadow::BindWhiteMaskOnce() const {
    SilhouetteShared* shared = Shared();
    if (shared == nullptr || shared->fallbackBound)
        return;
    BindWhiteMask();
    shared->fallbackBound = true;
}

eng::ui::Camera* UIAvatarSilhouetteShadow::BoundCamera() const {
    return m_RenderCamera.Get();
}

UIAvatarSilhouetteShadow* UIAvatarSilhouetteShadow::ActiveInstance() {
    SilhouetteShared* shared = Shared();
    return shared != nullptr ? shared->active.Get() : nullptr;
}

// Scales each side on its own and never goes below 64, which also covers a camera of size zero.
// With a scale of 0.5, for example, 1921 gives 960.5 and rounds to 960, while 100 gives 50 and is
// raised to 64.
glm::ivec2 UIAvatarSilhouetteShadow::MaskSizeFor(glm::ivec2 cameraPixels) {
    // nearbyint rounds half to even in the default rounding mode.
    auto side = [](int pixels) {
        const int half = static_cast<int>(std::nearbyint(pixels * MaskResolutionScale));
        return half < 64 ? 64 : half;
    };
    return {side(cameraPixels.x), side(cameraPixels.y)};
}

// Does not bind a camera again; the next UpdateSilhouette does that.
void UIAvatarSilhouetteShadow::OnEnabled() {
    if (m_ShadowFeatureEnabled)
        SetProxyRenderersEnabled(true);
}

// Gives up the active place so that no disabled component holds it, and hides the proxies, which
// are separate objects and would otherwise go on drawing.
void UIAvatarSilhouetteShadow::OnDisabled() {
    UnbindCamera();
    SetProxyRenderersEnabled(false);
}

// The proxies are objects of their own beside the sources, so they are destroyed explicitly,
// before the materials they draw with are let go.
void UIAvatarSilhouetteShadow::OnDestroyed() {
    UnbindCamera();
    RemoveAllProxies();
    m_MaskCommandBuffer.reset();
    ReleaseMaskTarget();
    m_ShadowMaterial.reset();
    m_SharedProxyMaterial.reset();
    m_MaskMaterial.reset();
}

void RegisterAvatarSilhouetteTypes(eng::TypeRegistry& types) {
    // The two display programs are known before any scene loads: the avatar camera wakes in
    // the boot scene and looks its shader up then.
    RegisterSilhouettePrograms();
    // A repeated call registers the programs again but the type only once.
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
