#pragma once

#include <memory>
#include <string>
#include <vector>

namespace eng {

class Engine;
namespace ui {
class Camera;
}

// Named points of a camera's frame where extra passes run, in this order.
enum class RenderPassPoint { BeforeOpaque = 0, AfterOpaque = 1, AfterTransparent = 2 };

// Work recorded for one camera at one point of its frame.
class RenderPass {
public:
    explicit RenderPass(RenderPassPoint point = RenderPassPoint::AfterOpaque) : point_(point) {}
    virtual ~RenderPass() = default;
    RenderPassPoint Point() const { return point_; }
    void SetPoint(RenderPassPoint point) { point_ = point; }
    // Runs in the frame's present step, for the camera it was queued on.
    virtual void Execute(ui::Camera& camera) = 0;

private:
    RenderPassPoint point_;
};

// The passes queued for one camera this frame.
class RenderPassQueue {
public:
    void Enqueue(RenderPass& pass) { passes_.push_back(&pass); }
    const std::vector<RenderPass*>& Passes() const { return passes_; }

private:
    std::vector<RenderPass*> passes_;
};

// Extends the renderer: made once (Create), then asked every frame, per camera, for the passes
// to queue.
class RenderFeature {
public:
    virtual ~RenderFeature() = default;
    virtual void Create() {}
    virtual void AddRenderPasses(ui::Camera& camera, RenderPassQueue& queue) = 0;
    bool active = true;
};

// The renderer of an engine: in each frame's present step (headless too) every active feature
// queues its passes for each active camera, and the passes run by point, then in queue order;
// at each point the draw lists attached to the camera run first, in attachment order.
// The engine owns one (Engine::Renderer()).
class Renderer {
public:
    explicit Renderer(Engine& engine) : engine_(&engine) {}
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Takes the feature and runs its Create at once.
    RenderFeature& AddFeature(std::unique_ptr<RenderFeature> feature);
    const std::vector<std::unique_ptr<RenderFeature>>& Features() const { return features_; }

    // One present step's work (the engine calls it at the end of each frame).
    void Render();
    // Frames rendered so far.
    int FrameCount() const { return frames_; }
    // Cameras keep the count of the draw lists attached to them, so a frame without lists or
    // features skips the walk over the cameras.
    void CountAttachedLists(int delta) { attachedLists_ += delta; }
    int AttachedListCount() const { return attachedLists_; }

    // A windowed presenter runs a camera's passes inside that camera's drawing: it asks for
    // them once per drawn camera, runs each point where it belongs, and marks the camera drawn
    // so this frame's `Render` leaves it alone (a pass runs once per camera and frame).
    RenderPassQueue PassesFor(ui::Camera& camera);
    // The queue's passes at one point, in queue order (the attached lists are the caller's).
    static void RunPasses(ui::Camera& camera, const RenderPassQueue& queue, RenderPassPoint point);
    void MarkDrawn(const ui::Camera& camera);

private:
    Engine* engine_;
    // Cameras a presenter drew this frame; compared, never dereferenced, and emptied by Render.
    std::vector<const ui::Camera*> drawn_;
    int frames_ = 0;
    int attachedLists_ = 0;
    std::vector<std::unique_ptr<RenderFeature>> features_;
};

}  // namespace eng
