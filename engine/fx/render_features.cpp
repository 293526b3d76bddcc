/*
 * Runs the passes that features queue for cameras, by one of two routes. A presenter that draws a
 * camera itself calls PassesFor, RunPasses and MarkDrawn; Render then handles the active cameras
 * left unmarked. The marks are shared through `drawn_`, so marking has to come before Render in
 * the same frame.
 */
#include "engine/fx/render_features.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/paint/paint_device.h"
#include "engine/ui/camera.h"

namespace eng {

Renderer::~Renderer() = default;

RenderFeature& Renderer::AddFeature(std::unique_ptr<RenderFeature> feature) {
    // Taken before the move, which leaves `feature` null. The object stays where it is when the
    // vector grows, so the returned reference remains valid.
    RenderFeature& ref = *feature;
    features_.push_back(std::move(feature));
    ref.Create();
    return ref;
}

RenderPassQueue Renderer::PassesFor(ui::Camera& camera) {
    RenderPassQueue queue;
    for (auto& feature : features_)
        if (feature->active)
            feature->AddRenderPasses(camera, queue);
    return queue;
}

void Renderer::RunPasses(ui::Camera& camera, const RenderPassQueue& queue, RenderPassPoint point) {
    for (RenderPass* pass : queue.Passes())
        if (pass->Point() == point)
            pass->Execute(camera);
}

void Renderer::MarkDrawn(const ui::Camera& camera) {
    if (std::find(drawn_.begin(), drawn_.end(), &camera) == drawn_.end())
        drawn_.push_back(&camera);
}

void Renderer::Render() {
    ++frames_;
    // Taken out before the early return, so marks cannot carry over into the next frame even when
    // nothing runs.
    const std::vector<const ui::Camera*> drawn = std::move(drawn_);
    drawn_.clear();
    if (features_.empty() && attachedLists_ <= 0)
        return;  // nothing would run: spare the walk over the cameras
    constexpr RenderPassPoint kPoints[] = {RenderPassPoint::BeforeOpaque,
                                           RenderPassPoint::AfterOpaque,
                                           RenderPassPoint::AfterTransparent};
    for (ui::Camera* camera : engine_->World().FindComponents<ui::Camera>()) {
        if (!camera->IsActiveAndEnabled() ||
            std::find(drawn.begin(), drawn.end(), camera) != drawn.end())
            continue;
        const RenderPassQueue queue = PassesFor(*camera);
        for (RenderPassPoint point : kPoints) {
            if (!camera->DrawLists().empty())
                camera->ExecuteDrawLists(point);
            RunPasses(*camera, queue, point);
        }
    }
}

}  // namespace eng
