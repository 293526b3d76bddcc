/*
 * Swaps the renderer's material for a private copy, has the camera draw the mesh with that copy
 * into a texture owned here, and binds the texture to the decal projector. Start-up makes the
 * texture first, because both the draw list and the projector hold it. Later frames refresh the
 * copy from the original material and rebuild the list once the object has moved far enough. A
 * null copy_ marks a component that never started, and the frame, resize and refresh paths test
 * for it.
 */
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircleToRT.h"

#include <fmt/format.h>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/render_features.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {

constexpr int kDefaultSize = 1024;
constexpr float kRebuildDistance = 0.01f;  // [Unit: m]
constexpr int kStatusPeriod = 30;          // frames between status lines

std::int64_t FrameCount() {
    eng::Engine* engine = eng::Engine::Current();
    return engine != nullptr ? engine->Clock().FrameCount() : 0;
}

}  // namespace

void PoisonCircleToRT::OnFirstFrame() {
    eng::ui::Camera* camera = eng::ui::Camera::Main();
    if (camera == nullptr) {
        const auto cameras = GetWorld().FindComponents<eng::ui::Camera>();
        camera = cameras.empty() ? nullptr : cameras.front();
    }
    eng::MeshRenderer* renderer = GetObject().GetComponent<eng::MeshRenderer>();
    const char* missing = nullptr;
    if (camera == nullptr)
        missing = "未找到相机！";
    else if (renderer == nullptr)
        missing = "毒圈无Renderer组件！";
    else if (renderer->SharedMaterial() == nullptr)
        missing = "毒圈未赋值材质！";
    else if (m_DecalProjector.Get() == nullptr)
        missing = "毒圈Decal Projector未赋值！";
    // Nothing has been stored yet, so a failed start leaves copy_ and rt_ null and the later
    // methods find nothing to update or undo.
    if (missing != nullptr) {
        eng::LogError(missing);
        SetEnabled(false);
        return;
    }
    camera_ = eng::Ref<eng::ui::Camera>(camera);
    renderer_ = eng::Ref<eng::MeshRenderer>(renderer);
    // The original stays here as the source of values and goes back to the renderer in
    // OnDestroyed. Values set per frame land in the copy, so other users of the shared material
    // don't get them.
    material_ = renderer->SharedMaterial();
    copy_ = std::make_shared<eng::Material>(*material_);
    renderer->SetSharedMaterial(copy_);
    if (rtWidth <= 0 || rtHeight <= 0)
        rtWidth = rtHeight = kDefaultSize;
    CreateRT();
    BuildList();
    eng::DecalProjector* projector = m_DecalProjector.Get();
    projector->GetObject().SetActive(true);
    projector->SetEnabled(true);
    GiveProjectorTexture();
}

// The list and the projector still hold the previous texture after this, so a caller must follow
// with BuildList and GiveProjectorTexture, as ResizeRT does.
void PoisonCircleToRT::CreateRT() {
    if (rt_)
        rt_->Release();
    eng::TargetDesc desc{rtWidth, rtHeight, rtFormat, rtFilterMode, false, kListName};
    desc.wrap = rtWrapMode;
    desc.depth = eng::TargetDepth::Depth24;
    rt_ = eng::RenderTarget::Make(desc);
    rt_->Create();  // transparent black
    if (logRenderStatus)
        eng::LogInfo(fmt::format("RT创建成功：{0}x{1}", rtWidth, rtHeight));
}

void PoisonCircleToRT::BuildList() {
    eng::ui::Camera* camera = camera_.Get();
    eng::MeshRenderer* renderer = renderer_.Get();
    if (camera == nullptr || renderer == nullptr)
        return;
    // The old list comes off the camera before its replacement goes on, otherwise both would be
    // registered at the same pass point.
    if (list_) {
        camera->RemoveDrawList(eng::RenderPassPoint::AfterOpaque, *list_);
        list_.reset();
    }
    list_ = std::make_shared<eng::DrawList>(kListName);
    list_->SetTarget(rt_);
    list_->Clear({0.f, 0.f, 0.f, 0.f});  // colour and depth: draws here ignore depth
    if (auto mesh = renderer->GetMesh())
        list_->DrawMesh(mesh, GetTransform().LocalToWorldMatrix(), copy_);
    // Headless the camera draws into no target of its own: nothing to go back to.
    camera->AddDrawList(eng::RenderPassPoint::AfterOpaque, list_, PaintService::Current().Device());
    builtAt_ = GetTransform().Position();
}

void PoisonCircleToRT::GiveProjectorTexture() {
    if (eng::DecalProjector* projector = m_DecalProjector.Get())
        projector->material.Own().SetTexture(eng::PropertyId(decalTextureName), rt_);
}

void PoisonCircleToRT::OnFrame() {
    if (!forceRTUpdate || !rt_ || !copy_)
        return;
    if (CombatLogicSingleton::isInstanceAlive() && CombatLogicSingleton::Instance().IsPauseCombat)
        return;
    const std::int64_t frame = FrameCount();
    *copy_ = *material_;
    // Set after the assignment above, which would overwrite it. The remainder keeps the value
    // within 0 to 999: frame 12345 gives 345.
    copy_->SetFloat(eng::PropertyId("_ForceUpdate"), static_cast<float>(frame % 1000));
    // The list holds the matrix from when it was built. Distance is measured from that position,
    // not from last frame's, so slow drift adds up: at 0.004 m a frame, the third frame reaches
    // 0.012 m and rebuilds.
    if (glm::distance(GetTransform().Position(), builtAt_) > kRebuildDistance)
        BuildList();
    GiveProjectorTexture();
    if (eng::DecalProjector* projector = m_DecalProjector.Get())
        projector->material.Own().SetFloat(eng::PropertyId("_RTUpdateFrame"),
                                           static_cast<float>(frame));
    if (logRenderStatus && frame % kStatusPeriod == 0) {
        const glm::vec3 p = GetTransform().Position();
        eng::LogInfo(fmt::format("RT更新中，毒圈位置：({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z));
    }
}

// One bad side resets both, so (0, 512) gives 1024 x 1024. Before the first frame only the size is
// kept, and OnFirstFrame builds with it.
void PoisonCircleToRT::ResizeRT(int newWidth, int newHeight) {
    rtWidth = newWidth;
    rtHeight = newHeight;
    if (rtWidth <= 0 || rtHeight <= 0)
        rtWidth = rtHeight = kDefaultSize;
    if (!copy_)
        return;  // not started, or disabled at its start
    CreateRT();
    BuildList();
    GiveProjectorTexture();
}

void PoisonCircleToRT::RefreshRT() {
    if (!copy_ || !material_)
        return;
    *copy_ = *material_;
    GiveProjectorTexture();
}

void PoisonCircleToRT::OnDestroyed() {
    if (eng::MeshRenderer* renderer = renderer_.Get(); renderer != nullptr && material_)
        renderer->SetSharedMaterial(material_);
    if (eng::ui::Camera* camera = camera_.Get(); camera != nullptr && list_)
        camera->RemoveDrawList(eng::RenderPassPoint::AfterOpaque, *list_);
    list_.reset();
    if (rt_) {
        rt_->Release();
        rt_.reset();
    }
    copy_.reset();
}

}  // namespace Marrowfen::Quillory
