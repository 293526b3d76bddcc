#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/camera.h"
#include "engine/ui/rect_box.h"

namespace eng {
class TypeRegistry;
}

namespace eng::ui {

void RegisterUiTypes(TypeRegistry& types);

// The root of a drawn UI tree. Overlay canvases live in screen pixels; a camera canvas fills
// its camera's view at the plane distance, and behaves as overlay when it has no camera. A world
// canvas is a rectangle in the scene, placed by its own transform (its size in canvas units, each
// unit the transform's scale in metres); its camera is the one it is seen from (the main camera
// when unset), and no pointer events reach it.
class Canvas : public Component {
public:
    friend void RegisterUiTypes(TypeRegistry& types);
    enum class RenderMode { Overlay, Camera, World };
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    RenderMode GetRenderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode);
    Camera* GetCamera() const { return camera_.Get(); }
    void SetCamera(Camera* camera);
    float PlaneDistance() const { return planeDistance_; }
    void SetPlaneDistance(float d);
    int SortOrder() const { return sortOrder_; }
    void SetSortOrder(int order) { sortOrder_ = order; }

    // The scaler: constant (scaleFactor) or a reference resolution matched between width (0) and
    // height (1) on a log scale.
    ScaleMode GetScaleMode() const { return scaleMode_; }
    void SetScaleMode(ScaleMode m);
    glm::vec2 ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(glm::vec2 r);
    float MatchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float m);
    void SetConstantScale(float s);
    float ScaleFactor() const;

    // Camera mode with a live camera.
    bool DrawsWithCamera() const;
    // The camera used for conversions: null for overlay.
    Camera* EventCamera() const;
    // The canvas's size in canvas units (a world canvas: its rectangle's).
    glm::vec2 CanvasSize() const;

    // Places the canvas object for the current screen and mode, then its children.
    void Place();
    // Runs layout under this canvas when something marked it dirty.
    void RunLayout();
    void MarkDirty() { layoutDirty_ = true; }
    bool LayoutDirty() const { return layoutDirty_; }
    void OnWake() override;
    void OnGui() override;

    // Places and lays out every canvas now.
    static void ForceUpdateAll();

private:
    RenderMode renderMode_ = RenderMode::Overlay;
    Ref<Camera> camera_;
    float planeDistance_ = 100.f;
    int sortOrder_ = 0;
    ScaleMode scaleMode_ = ScaleMode::ConstantPixelSize;
    glm::vec2 referenceResolution_{800.f, 600.f};
    float match_ = 0.f;
    float constantScale_ = 1.f;
    bool layoutDirty_ = true;
};

// Marks the canvas as hit-testable (canvases without it take no pointer hits).
class CanvasHitTester : public Component {};

// Alpha, interactable and hit blocking for a subtree.
class CanvasGroup : public Component {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksHits = true;
    bool ignoreParentGroups = false;
};

// Product of the alphas of the groups at and above the object.
float GroupAlpha(const GameObject& object);
// False when a group at or above the object is not interactable.
bool GroupsAllowInteraction(const GameObject& object);
// False when a group at or above the object blocks no hits.
bool GroupsBlockHits(const GameObject& object);

// A rectangle mask: descendants are drawn and hit only inside it.
class RectMask : public Component {};

// Screen point → local point in a rectangle's plane (camera null for overlay). False when the
// ray misses the plane.
bool ScreenToLocalPointInRectangle(const RectBox& box, glm::vec2 screen, const Camera* camera,
                                   glm::vec2& local);
bool ScreenToWorldPointInRectangle(const RectBox& box, glm::vec2 screen, const Camera* camera,
                                   glm::vec3& world);
glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& world);
// True when the screen point lies inside the rectangle.
bool RectangleContainsScreenPoint(const RectBox& box, glm::vec2 screen, const Camera* camera);

}  // namespace eng::ui
