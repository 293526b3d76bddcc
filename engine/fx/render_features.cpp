#include "engine/fx/render_features.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/paint/paint_device.h"
#include "engine/ui/camera.h"

namespace eng {

Renderer::~Renderer() = default;

RenderFeature& Renderer::AddFeature(std::unique_ptr<RenderFeature> feature) {
    RenderFeature& ref = *feature;
    features_.push_back(std::move(feature));
    ref.Create();
    return ref;
}

void Renderer::Render() {
    ++frames_;
    if (features_.empty() && attachedLists_ <= 0)
        return;  // nothing would run: spare the walk over the cameras
    constexpr RenderPassPoint kPoints[] = {RenderPassPoint::BeforeOpaque,
                                           RenderPassPoint::AfterOpaque,
                                           RenderPassPoint::AfterTransparent};
    for (ui::Camera* camera : engine_->World().FindComponents<ui::Camera>()) {
        if (!camera->IsActiveAndEnabled())
            continue;
        RenderPassQueue queue;
        for (auto& feature : features_)
            if (feature->active)
                feature->AddRenderPasses(*camera, queue);
        const std::vector<RenderPass*>& passes = queue.Passes();
        for (RenderPassPoint point : kPoints) {
            if (!camera->DrawLists().empty())
                camera->ExecuteDrawLists(point);
            for (RenderPass* pass : passes)
                if (pass->Point() == point)
                    pass->Execute(*camera);
        }
    }
}

}  // namespace eng
