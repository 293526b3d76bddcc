#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_box.h"

namespace eng {
class DrawList;
class MeshRenderer;
class PaintDevice;
class RenderTarget;
enum class RenderPassPoint;
}  // namespace eng

namespace eng::ui {

// The screen in pixels: the engine's device services' value (--screen-size headless, the
// window's drawable windowed); without an engine a value of its own.
glm::ivec2 ScreenSize();
void SetScreenSize(glm::ivec2 size);

struct Ray {
    glm::vec3 origin{0.f};
    glm::vec3 direction{0.f, 0.f, 1.f};
};

// A view into the world: perspective or orthographic, looking along its transform's +Z.
class Camera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60.f;  // vertical, degrees
    float orthographicSize = 5.f;
    float nearClip = 0.3f;
    float farClip = 1000.f;
    Rect viewport{0.f, 0.f, 1.f, 1.f};  // fractions of the screen
    // What the camera clears before it draws; a camera in another's stack clears depth only.
    enum class ClearFlags { ColorAndDepth, DepthOnly, Nothing };
    ClearFlags clearFlags = ClearFlags::ColorAndDepth;
    // Gamma-space colour of a colour clear.
    Color backgroundColor{0.f, 0.f, 0.f, 1.f};
    // Layers drawn, one bit per layer (-1: all 32).
    int cullingMask = -1;
    // Order among base cameras, lower first.
    float depth = 0.f;

    bool SeesLayer(int layer) const {
        return layer >= 0 && layer < 32 && ((static_cast<unsigned>(cullingMask) >> layer) & 1u);
    }
    // World → view (looking along +Z, y up) and view → GL clip space, for the screen's aspect.
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;

    // Screen pixels (x right, y up) plus depth along the view for world → screen.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // Screen pixels and a distance in front of the camera → world.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    Ray ScreenPointToRay(glm::vec2 screen) const;
    // A point of the camera's viewport ((0, 0) lower left, (1, 1) upper right) at a distance
    // (z) in front of the camera → world.
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewportPoint) const;
    // The world height of the view at a distance in front of the camera.
    float ViewHeightAt(float distance) const;
    float Aspect() const;

    // The camera tagged "MainCamera" in the loaded scenes, active and enabled; null when none.
    static Camera* Main();
    // The camera being rendered; else the last base camera rendered; else (before the first
    // present, and headless) the main camera.
    static Camera* Current();

    // The paint-device target the camera draws into instead of the screen (none: the screen).
    // Its size then gives the aspect and the pixels of the conversions above.
    std::shared_ptr<RenderTarget> targetTexture;
    // The pixels the camera draws into: its target's size, else the screen's.
    glm::ivec2 PixelSize() const;
    // Draws the camera into its target now (windowed); headless it is only counted, and the
    // target keeps its texels.
    void Render();
    int RenderCount() const { return renderCount_; }
    // Headless: what the last Render() would have drawn, in draw order (the selection of
    // SelectCameraDraws at that moment). Windowed the presenter draws and this stays empty.
    struct RenderedDraw {
        Ref<MeshRenderer> renderer;
        int subMesh = 0;
        std::string material;  // the material's name; empty without one
        int queue = 0;
    };
    const std::vector<RenderedDraw>& LastRenderDraws() const { return lastDraws_; }

    // A draw list run by this camera at a point of its frame, on the device that executes it
    // (the device must outlive the attachment). Headless the lists execute like any list.
    struct AttachedList {
        RenderPassPoint point;
        std::shared_ptr<DrawList> list;
        PaintDevice* device;
    };
    void AddDrawList(RenderPassPoint point, std::shared_ptr<DrawList> list, PaintDevice& device);
    // Detaches every attachment of the list at that point.
    void RemoveDrawList(RenderPassPoint point, const DrawList& list);
    // In attachment order.
    const std::vector<AttachedList>& DrawLists() const { return drawLists_; }
    std::vector<std::shared_ptr<DrawList>> DrawListsAt(RenderPassPoint point) const;
    // Runs the lists attached at the point, in attachment order (the present step calls it).
    void ExecuteDrawLists(RenderPassPoint point);

    void OnDestroyed() override;

private:
    void CountLists(int delta);
    std::vector<AttachedList> drawLists_;
    int renderCount_ = 0;
    std::vector<RenderedDraw> lastDraws_;
};

// Cameras that render over the main camera, in order (later entries on top). The engine owns
// the main camera's stack (Engine::MainCameraStack()).
class CameraStack {
public:
    bool Contains(const Camera& camera) const;
    void Append(Camera& camera);
    void Insert(int index, Camera& camera);
    void Remove(const Camera& camera);
    int IndexOf(const Camera& camera) const;
    int Count() const;
    Camera* At(int index) const;
    std::vector<Camera*> Cameras() const;

private:
    void Prune() const;
    mutable std::vector<Ref<Camera>> entries_;
};

}  // namespace eng::ui
