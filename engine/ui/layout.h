#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/ui/rect_box.h"

namespace eng::ui {

// Per-child overrides of the sizes layout reads; negative means "not set".
class LayoutElement : public Component {
public:
    float minWidth = -1.f;
    float minHeight = -1.f;
    float preferredWidth = -1.f;
    float preferredHeight = -1.f;
    float flexibleWidth = -1.f;
    float flexibleHeight = -1.f;
    bool ignoreLayout = false;
};

struct Padding {
    float left = 0.f;
    float right = 0.f;
    float top = 0.f;
    float bottom = 0.f;
};

// Arranges the active children of its object.
class LayoutGroup : public Component {
public:
    Padding padding;
    Align childAlignment = Align::UpperLeft;
    bool controlChildWidth = false;
    bool controlChildHeight = false;
    bool expandChildWidth = false;
    bool expandChildHeight = false;

    // Sizes this group asks for (min and preferred) from its children.
    virtual glm::vec2 MinSize() const = 0;
    virtual glm::vec2 PreferredSize() const = 0;
    // Places the children in the object's current rectangle.
    virtual void Arrange() = 0;

    void OnWake() override;
};

// Children side by side (horizontal) or stacked from the top (vertical).
class LineLayout : public LayoutGroup {
public:
    explicit LineLayout(bool horizontal) : horizontal_(horizontal) {}
    float spacing = 0.f;
    glm::vec2 MinSize() const override;
    glm::vec2 PreferredSize() const override;
    void Arrange() override;

private:
    glm::vec2 Measure(bool preferred) const;
    bool horizontal_;
};
class HorizontalLayout : public LineLayout {
public:
    HorizontalLayout() : LineLayout(true) {}
};
class VerticalLayout : public LineLayout {
public:
    VerticalLayout() : LineLayout(false) {}
};

// Fixed-size cells, row by row from the top left; columnCount 0 fits as many as the width holds.
class GridLayout : public LayoutGroup {
public:
    glm::vec2 cellSize{100.f, 100.f};
    glm::vec2 spacing{0.f, 0.f};
    int columnCount = 0;
    glm::vec2 MinSize() const override { return PreferredSize(); }
    glm::vec2 PreferredSize() const override;
    void Arrange() override;

private:
    int Columns(int count) const;
};

// Sizes its own rectangle from what its content asks for.
class ContentFitter : public Component {
public:
    enum class Fit { Unconstrained, MinSize, PreferredSize };
    Fit horizontal = Fit::Unconstrained;
    Fit vertical = Fit::Unconstrained;
    void OnWake() override;
};

// What an object asks for along both axes: layout element overrides, then a layout group, then
// text, then its current size.
glm::vec2 MinSizeOf(const GameObject& object);
glm::vec2 PreferredSizeOf(const GameObject& object);
glm::vec2 FlexibleSizeOf(const GameObject& object);
// Active children that take part in layout.
std::vector<RectBox*> LayoutChildren(const GameObject& object);

// Fits and arranges the subtree now, top-down.
void LayoutSubtree(GameObject& root);
// "Rebuild now": the same for one subtree.
inline void RebuildLayoutNow(GameObject& root) {
    LayoutSubtree(root);
}

}  // namespace eng::ui
