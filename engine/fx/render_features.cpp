#include "engine/fx/render_features.h"

#include <algorithm>

#include "engine/core/engine.h"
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
    if (features_.empty())
        return;  // nothing would queue a pass: spare the walk over the cameras
    for (ui::Camera* camera : engine_->World().FindComponents<ui::Camera>()) {
        if (!camera->IsActiveAndEnabled())
            continue;
        RenderPassQueue queue;
        for (auto& feature : features_)
            if (feature->active)
                feature->AddRenderPasses(*camera, queue);
        std::vector<RenderPass*> passes = queue.Passes();
        std::stable_sort(passes.begin(), passes.end(), [](RenderPass* a, RenderPass* b) {
            return static_cast<int>(a->Point()) < static_cast<int>(b->Point());
        });
        for (RenderPass* pass : passes)
            pass->Execute(*camera);
    }
}

}  // namespace eng
