#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/fx/decal_projector.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/paint_device.h"
#include "engine/ui/camera.h"

namespace Marrowfen::Quillory {

// Captures the renderer on its own object into a texture every frame, through a draw list the
// camera runs after its opaque geometry, and hands that texture to a decal projector. On this
// device the draw lands in the renderer's UV space, which for a flat disc or quad with planar
// UVs is the top-down picture the projector lays down. Independent of the poison circle, which
// draws its own texture; no scene places it.
class PoisonCircleToRT : public eng::Component {
public:
    static constexpr const char* kListName = "PoisonCircleCapture";

    int rtWidth = 1024;
    int rtHeight = 1024;
    eng::TargetFormat rtFormat = eng::TargetFormat::Rgba8;
    eng::TargetFilter rtFilterMode = eng::TargetFilter::Bilinear;
    eng::TargetWrap rtWrapMode = eng::TargetWrap::Clamp;
    eng::Ref<eng::DecalProjector> m_DecalProjector;
    std::string decalTextureName = "_MainTex";
    bool forceRTUpdate = true;
    bool logRenderStatus = false;

    // Recreates the texture and the list at a new size (0 or less: 1024 x 1024).
    void ResizeRT(int newWidth, int newHeight);
    // Copies the material's values into the copy and gives the projector the texture now.
    void RefreshRT();
    const eng::TargetPtr& GetRuntimeRT() const { return rt_; }
    const std::shared_ptr<eng::DrawList>& CaptureList() const { return list_; }
    const std::shared_ptr<eng::Material>& MaterialCopy() const { return copy_; }

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void CreateRT();
    void BuildList();
    void GiveProjectorTexture();

    eng::Ref<eng::ui::Camera> camera_;
    eng::Ref<eng::MeshRenderer> renderer_;
    std::shared_ptr<const eng::Material> material_;
    std::shared_ptr<eng::Material> copy_;
    eng::TargetPtr rt_;
    std::shared_ptr<eng::DrawList> list_;
    glm::vec3 builtAt_{0.f};
};

}  // namespace Marrowfen::Quillory
