/*
 * Works out sizes and positions for UI objects, from size queries at the bottom to a two-pass walk
 * over a subtree at the top. LayoutSubtree first lets content fitters size themselves
 * children-first, then goes parent-first, fitting again and having each enabled group place its
 * children. MinSizeOf, PreferredSizeOf and FlexibleSizeOf feed both fitters and groups; they
 * recurse, since a group's own size is measured from its children. Results go out through RectBox
 * setters, so the rectangles themselves are the state the passes share.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace eng::ui {

void LayoutGroup::OnWake() {
    // BoxOf adds a RectBox when the object has none, so a woken group has a rectangle to arrange
    // in. Layout is only requested here, through the owning canvas.
    BoxOf(GetObject()).MarkLayoutDirty();
}
void ContentFitter::OnWake() {
    BoxOf(GetObject()).MarkLayoutDirty();
}

// Direct children in transform order. Measuring and arranging both go through this list, so they
// agree on which children count and on their order.
std::vector<RectBox*> LayoutChildren(const GameObject& object) {
    std::vector<RectBox*> out;
    for (Transform* t : object.GetTransform().Children()) {
        GameObject& child = t->GetObject();
        if (!child.ActiveInHierarchy() || child.IsPendingDestroy())
            continue;
        auto* box = child.GetComponent<RectBox>();
        if (!box)
            continue;
        // A disabled LayoutElement cannot exclude its object: ignoreLayout counts only while the
        // element is enabled.
        if (auto* le = child.GetComponent<LayoutElement>(); le && le->Enabled() && le->ignoreLayout)
            continue;
        out.push_back(box);
    }
    return out;
}

namespace {
const LayoutElement* ElementOf(const GameObject& o) {
    auto* le = o.GetComponent<LayoutElement>();
    return le && le->Enabled() ? le : nullptr;
}
const LayoutGroup* GroupOf(const GameObject& o) {
    auto* g = o.GetComponent<LayoutGroup>();
    return g && g->Enabled() ? g : nullptr;
}
}  // namespace

// The group's minimum, overridden axis by axis by the layout element. Text and plain rectangles
// contribute nothing, so without a group or element the minimum is zero.
glm::vec2 MinSizeOf(const GameObject& object) {
    glm::vec2 v(0.f);
    if (const LayoutGroup* g = GroupOf(object))
        v = g->MinSize();
    if (const LayoutElement* le = ElementOf(object)) {
        // Zero is a real override: minWidth 0 on a group that asks for 80 gives 0, while -1 leaves
        // the 80.
        if (le->minWidth >= 0.f)
            v.x = le->minWidth;
        if (le->minHeight >= 0.f)
            v.y = le->minHeight;
    }
    return v;
}

glm::vec2 PreferredSizeOf(const GameObject& object) {
    glm::vec2 v;
    if (const LayoutGroup* g = GroupOf(object)) {
        v = g->PreferredSize();
    } else if (auto* label = object.GetComponent<Label>(); label && label->Enabled()) {
        v = {label->PreferredWidth(), label->PreferredHeight()};
    } else if (auto* box = object.GetComponent<RectBox>()) {
        // A plain rectangle asks for the size it already has, so fitting it to its preferred size
        // changes nothing unless a layout element says otherwise.
        v = box->Size();
    } else {
        v = glm::vec2(0.f);
    }
    if (const LayoutElement* le = ElementOf(object)) {
        if (le->preferredWidth >= 0.f)
            v.x = le->preferredWidth;
        if (le->preferredHeight >= 0.f)
            v.y = le->preferredHeight;
    }
    // The minimum wins over a smaller preference: preferred 50 with minimum 80 gives 80.
    return glm::max(v, MinSizeOf(object));
}

// Weights for sharing spare room, not lengths. They come from the layout element alone; zero takes
// no share.
glm::vec2 FlexibleSizeOf(const GameObject& object) {
    glm::vec2 v(0.f);
    if (const LayoutElement* le = ElementOf(object)) {
        if (le->flexibleWidth >= 0.f)
            v.x = le->flexibleWidth;
        if (le->flexibleHeight >= 0.f)
            v.y = le->flexibleHeight;
    }
    return v;
}

namespace {
// Places a child by its top-left corner in the parent's rectangle (y grows downwards).
void PlaceChild(const RectBox& parent, RectBox& child, glm::vec2 topLeft, glm::vec2 size) {
    // Both anchors sit on the parent's top-left corner, so their span is zero and the size delta
    // is the full size. The anchored position below is then measured from that corner.
    child.SetAnchors({0.f, 1.f}, {0.f, 1.f});
    child.SetSizeDelta(size);
    glm::vec2 p = child.Pivot();
    (void)parent;
    // Turns the top-left corner into the pivot's position, with y negated because anchored
    // positions grow upwards. Corner (10, 20), size (100, 40) and a centred pivot give (60, -40).
    child.SetAnchoredPosition({topLeft.x + p.x * size.x, -(topLeft.y + (1.f - p.y) * size.y)});
}
}  // namespace

// Adds the children's sizes along the main axis and takes the largest across it, then adds gaps
// and padding.
glm::vec2 LineLayout::Measure(bool preferred) const {
    int main = horizontal_ ? 0 : 1;
    int cross = 1 - main;
    auto children = LayoutChildren(GetObject());
    glm::vec2 total(0.f);
    for (RectBox* c : children) {
        glm::vec2 s = preferred ? PreferredSizeOf(c->GetObject()) : MinSizeOf(c->GetObject());
        // Arrange leaves an axis it does not control at the child's current size, so the preferred
        // measure must count that size too.
        if (!(main == 0 ? controlChildWidth : controlChildHeight) && preferred)
            s[main] = c->Size()[main];
        if (!(cross == 0 ? controlChildWidth : controlChildHeight) && preferred)
            s[cross] = c->Size()[cross];
        total[main] += s[main];
        total[cross] = std::max(total[cross], s[cross]);
    }
    // There is one gap fewer than children: three with spacing 10 add 20. The empty test matters
    // because size() - 1 is unsigned and would wrap round.
    if (!children.empty())
        total[main] += spacing * static_cast<float>(children.size() - 1);
    total.x += padding.left + padding.right;
    total.y += padding.top + padding.bottom;
    return total;
}

glm::vec2 LineLayout::MinSize() const {
    return Measure(false);
}
glm::vec2 LineLayout::PreferredSize() const {
    return Measure(true);
}

// Collects a size per child, shares out spare room along the main axis, then places the children
// one after another from the padded corner.
void LineLayout::Arrange() {
    RectBox& box = BoxOf(GetObject());
    auto children = LayoutChildren(GetObject());
    int main = horizontal_ ? 0 : 1;
    int cross = 1 - main;
    glm::vec2 size = box.Size();
    glm::vec2 inner(size.x - padding.left - padding.right, size.y - padding.top - padding.bottom);
    bool controlMain = main == 0 ? controlChildWidth : controlChildHeight;
    bool controlCross = cross == 0 ? controlChildWidth : controlChildHeight;
    bool expandMain = main == 0 ? expandChildWidth : expandChildHeight;
    bool expandCross = cross == 0 ? expandChildWidth : expandChildHeight;

    std::vector<glm::vec2> sizes;
    float used = 0.f, flexTotal = 0.f;
    for (RectBox* c : children) {
        glm::vec2 s = controlMain || controlCross ? PreferredSizeOf(c->GetObject()) : c->Size();
        if (!controlMain)
            s[main] = c->Size()[main];
        if (!controlCross)
            s[cross] = c->Size()[cross];
        float flex = FlexibleSizeOf(c->GetObject())[main];
        if (expandMain)
            flex = std::max(flex, 1.f);
        // Without control of the main axis the total stays zero, so the sharing step is skipped
        // and expanding has no effect.
        flexTotal += controlMain ? flex : 0.f;
        used += s[main];
        sizes.push_back(s);
    }
    if (!children.empty())
        used += spacing * static_cast<float>(children.size() - 1);
    float spare = inner[main] - used;
    if (spare > 0.f && flexTotal > 0.f) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            float flex = FlexibleSizeOf(children[i]->GetObject())[main];
            if (expandMain)
                flex = std::max(flex, 1.f);
            // Shares by weight: 90 spare with weights 1 and 2 adds 30 and 60. The weights must be
            // worked out as in the first loop, or the shares would not add up to the spare room.
            sizes[i][main] += spare * flex / flexTotal;
        }
        used = inner[main];
        spare = 0.f;
    }
    glm::vec2 align = AlignFraction(childAlignment);
    // Fraction along the main axis measured from the start (left, or top).
    float mainFrac = main == 0 ? align.x : 1.f - align.y;
    float crossFrac = cross == 0 ? align.x : 1.f - align.y;
    // When the children overflow, they start at the padding and run past the far end, whatever the
    // alignment.
    float pos = std::max(spare, 0.f) * mainFrac;
    glm::vec2 start(padding.left, padding.top);
    for (std::size_t i = 0; i < children.size(); ++i) {
        glm::vec2 s = sizes[i];
        // A controlled child is stretched when expanding, otherwise capped at the inner size. An
        // uncontrolled one may be larger, making the offset negative: inner 100, child 140 and
        // centre alignment give -20.
        if (controlCross && expandCross)
            s[cross] = inner[cross];
        else if (controlCross)
            s[cross] = std::min(s[cross], inner[cross]);
        glm::vec2 topLeft = start;
        topLeft[main] += pos;
        topLeft[cross] += (inner[cross] - s[cross]) * crossFrac;
        PlaceChild(box, *children[i], topLeft, s);
        pos += s[main] + spacing;
    }
}

int GridLayout::Columns(int count) const {
    if (columnCount > 0)
        return columnCount;
    float width =
        BoxOf(const_cast<GameObject&>(GetObject())).Size().x - padding.left - padding.right;
    // Cells need one gap fewer than their number, so adding a gap to the width makes this a plain
    // division: width 320, cells 100, spacing 10 give 330 / 110 = 3. The small term keeps rounding
    // from losing a column that just fits.
    int cols = static_cast<int>(std::floor((width + spacing.x) / (cellSize.x + spacing.x) + 1e-4f));
    // At least one column even when no cell fits, since callers divide by the result.
    return std::clamp(cols, 1, std::max(count, 1));
}

glm::vec2 GridLayout::PreferredSize() const {
    int n = static_cast<int>(LayoutChildren(GetObject()).size());
    int cols = Columns(n);
    // Rounds up, so a part-filled row counts: 7 children in 3 columns make 9 / 3 = 3 rows.
    int rows = n == 0 ? 0 : (n + cols - 1) / cols;
    int shownCols = std::min(cols, n);
    return {padding.left + padding.right + shownCols * cellSize.x +
                std::max(shownCols - 1, 0) * spacing.x,
            padding.top + padding.bottom + rows * cellSize.y + std::max(rows - 1, 0) * spacing.y};
}

// Gives each child the cell size, without reading the control and expand flags. The block of cells
// is aligned as a whole, so a short last row still starts at the first column.
void GridLayout::Arrange() {
    RectBox& box = BoxOf(GetObject());
    auto children = LayoutChildren(GetObject());
    int n = static_cast<int>(children.size());
    int cols = Columns(n);
    int rows = n == 0 ? 0 : (n + cols - 1) / cols;
    glm::vec2 used(std::min(cols, n) * cellSize.x + std::max(std::min(cols, n) - 1, 0) * spacing.x,
                   rows * cellSize.y + std::max(rows - 1, 0) * spacing.y);
    glm::vec2 size = box.Size();
    glm::vec2 inner(size.x - padding.left - padding.right, size.y - padding.top - padding.bottom);
    glm::vec2 align = AlignFraction(childAlignment);
    glm::vec2 offset(std::max(inner.x - used.x, 0.f) * align.x,
                     std::max(inner.y - used.y, 0.f) * (1.f - align.y));
    for (int i = 0; i < n; ++i) {
        int col = i % cols, row = i / cols;
        glm::vec2 topLeft(padding.left + offset.x + col * (cellSize.x + spacing.x),
                          padding.top + offset.y + row * (cellSize.y + spacing.y));
        PlaceChild(box, *children[i], topLeft, cellSize);
    }
}

namespace {
void Fit(GameObject& object) {
    if (auto* fit = object.GetComponent<ContentFitter>(); fit && fit->Enabled()) {
        RectBox& box = BoxOf(object);
        auto sizeFor = [&](ContentFitter::Fit f, int axis) {
            glm::vec2 v =
                f == ContentFitter::Fit::MinSize ? MinSizeOf(object) : PreferredSizeOf(object);
            box.SetSizeWithCurrentAnchors(axis, v[axis]);
        };
        // Width goes first because the vertical measure may depend on it: a grid with columnCount
        // 0 counts its columns from the current width.
        if (fit->horizontal != ContentFitter::Fit::Unconstrained)
            sizeFor(fit->horizontal, 0);
        if (fit->vertical != ContentFitter::Fit::Unconstrained)
            sizeFor(fit->vertical, 1);
    }
}

// Children first, so a group measuring a fitted child sees its fitted size.
void FitBottomUp(GameObject& object) {
    if (!object.ActiveInHierarchy())
        return;
    for (Transform* child : object.GetTransform().Children())
        FitBottomUp(child->GetObject());
    Fit(object);
}

// Parent first, so a nested group arranges inside the rectangle its parent has just given it.
// Fitting again comes before arranging, as the parent may have resized this object.
void FitAndArrange(GameObject& object) {
    if (!object.ActiveInHierarchy())
        return;
    Fit(object);
    if (auto* g = object.GetComponent<LayoutGroup>(); g && g->Enabled())
        g->Arrange();
    for (Transform* child : object.GetTransform().Children())
        FitAndArrange(child->GetObject());
}
}  // namespace

void LayoutSubtree(GameObject& root) {
    FitBottomUp(root);
    FitAndArrange(root);
}

}  // namespace eng::ui
