#pragma once

#include <array>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class TypeRegistry;
}

namespace eng::ui {

void RegisterUiTypes(TypeRegistry& types);

// Axis-aligned rectangle: corner (x, y) is the minimum, y up.
struct Rect {
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    float height = 0.f;

    float XMin() const { return x; }
    float YMin() const { return y; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    glm::vec2 Min() const { return {x, y}; }
    glm::vec2 Max() const { return {x + width, y + height}; }
    glm::vec2 Size() const { return {width, height}; }
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.x <= XMax() && p.y >= y && p.y <= YMax();
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class Canvas;

// Nine-way alignment shared by text and layout groups.
enum class Align {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
// 0, 0.5 or 1 along x (left to right) and y (bottom to top).
glm::vec2 AlignFraction(Align a);

// The rectangle of a UI object: anchors as fractions of the parent's rectangle, a pivot as a
// fraction of its own size, the pivot's position from the anchors' reference point, and the size
// beyond the anchors' span. The object's transform holds the resulting local position; rotation
// and scale stay the transform's own.
class RectBox : public Component {
public:
    friend void RegisterUiTypes(TypeRegistry& types);
    glm::vec2 AnchorMin() const { return anchorMin_; }
    glm::vec2 AnchorMax() const { return anchorMax_; }
    glm::vec2 Pivot() const { return pivot_; }
    glm::vec2 AnchoredPosition() const { return anchoredPosition_; }
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    // Anchors (0,0)-(1,1) with no offsets.
    void StretchOverParent();
    // Sets the size along one axis (0 = x, 1 = y) whatever the anchors' span.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in local space (relative to the pivot).
    Rect LocalRect() const;
    glm::vec2 Size() const { return LocalRect().Size(); }
    // Bottom-left, top-left, top-right, bottom-right in world space.
    std::array<glm::vec3, 4> WorldCorners() const;
    // The bounds of this rectangle in another transform's local space.
    Rect BoundsIn(const Transform& space) const;

    RectBox* ParentBox() const;
    // The nearest canvas at or above this object (null when none).
    Canvas* OwningCanvas() const;

    // Recomputes the local position of this object and of its descendants from their rectangles.
    void Refresh();
    // Marks the layout root of this object dirty (layout runs in the canvas's pass).
    void MarkLayoutDirty();

    void OnWake() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    glm::vec2 ParentSize() const;

    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec2 anchoredPosition_{0.f, 0.f};
    glm::vec2 sizeDelta_{100.f, 100.f};
};

// The rectangle of an object, added when missing.
RectBox& BoxOf(GameObject& object);

}  // namespace eng::ui
