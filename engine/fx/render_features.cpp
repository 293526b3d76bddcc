#include "engine/fx/render_features.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/core/engine.h"
#include "engine/ui/camera.h"

namespace eng {

namespace {
std::mutex g_lock;
// Owned by each engine's present hook, so a renderer goes with its engine; an engine made later
// at the same address finds the old entry expired.
std::map<const Engine*, std::weak_ptr<Renderer>>& Renderers() {
    static auto* renderers = new std::map<const Engine*, std::weak_ptr<Renderer>>();
    return *renderers;
}
}  // namespace

Renderer::~Renderer() = default;

Renderer& Renderer::Of(Engine& engine) {
    std::lock_guard lock(g_lock);
    auto& all = Renderers();
    std::erase_if(all, [](const auto& entry) { return entry.second.expired(); });
    if (auto existing = all[&engine].lock())
        return *existing;
    std::shared_ptr<Renderer> made(new Renderer(engine));
    all[&engine] = made;
    engine.AddPhaseHook(FramePhase::Present, [made] { made->Render(); });
    return *made;
}

Renderer* Renderer::Current() {
    Engine* e = Engine::Current();
    return e ? &Of(*e) : nullptr;
}

RenderFeature& Renderer::AddFeature(std::unique_ptr<RenderFeature> feature) {
    RenderFeature& ref = *feature;
    features_.push_back(std::move(feature));
    ref.Create();
    return ref;
}

void Renderer::Render() {
    ++frames_;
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
