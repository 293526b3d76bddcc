/*
 * Turns anchors, pivot, offset and size delta into rectangles and local transform positions. Sizes
 * are not stored: LocalRect derives them from the parent's box, so a change here moves descendants
 * too and the setters call Refresh to walk down to them. Setters for anchors, pivot and size also
 * mark the owning canvas for layout, while moving the box only refreshes.
 */
#include "engine/ui/rect_box.h"

#include "engine/core/object.h"
#include "engine/ui/canvas.h"

namespace eng::ui {

glm::vec2 AlignFraction(Align a) {
    // Relies on the enum's order, three per row from the top: MiddleRight is 5, so x is 2 * 0.5 =
    // 1 and y is 1 - 1 * 0.5 = 0.5.
    int i = static_cast<int>(a);
    return {(i % 3) * 0.5f, 1.f - (i / 3) * 0.5f};
}

void RectBox::SetAnchorMin(glm::vec2 v) {
    anchorMin_ = v;
    Refresh();
    MarkLayoutDirty();
}
void RectBox::SetAnchorMax(glm::vec2 v) {
    anchorMax_ = v;
    Refresh();
    MarkLayoutDirty();
}
void RectBox::SetAnchors(glm::vec2 min, glm::vec2 max) {
    // Layout sets the same anchors on each pass; returning here keeps an unchanged child from
    // marking the layout dirty again.
    if (min == anchorMin_ && max == anchorMax_)
        return;
    anchorMin_ = min;
    anchorMax_ = max;
    Refresh();
    MarkLayoutDirty();
}
void RectBox::SetPivot(glm::vec2 v) {
    if (v == pivot_)
        return;
    pivot_ = v;
    Refresh();
    MarkLayoutDirty();
}
void RectBox::SetAnchoredPosition(glm::vec2 v) {
    // Does not mark the layout dirty: a move changes no size, and layout itself places children
    // through this setter.
    anchoredPosition_ = v;
    Refresh();
}
void RectBox::SetSizeDelta(glm::vec2 v) {
    if (v == sizeDelta_)
        return;
    sizeDelta_ = v;
    Refresh();
    MarkLayoutDirty();
}
void RectBox::StretchOverParent() {
    anchorMin_ = {0.f, 0.f};
    anchorMax_ = {1.f, 1.f};
    anchoredPosition_ = {0.f, 0.f};
    sizeDelta_ = {0.f, 0.f};
    Refresh();
    MarkLayoutDirty();
}
void RectBox::SetSizeWithCurrentAnchors(int axis, float size) {
    glm::vec2 d = sizeDelta_;
    // Solves size = parent * span + delta for the delta. Parent 400, anchors 0.25 to 0.75 and size
    // 150 give 150 - 200 = -50.
    d[axis] = size - ParentSize()[axis] * (anchorMax_[axis] - anchorMin_[axis]);
    SetSizeDelta(d);
}

RectBox* RectBox::ParentBox() const {
    Transform* parent = GetObject().GetTransform().Parent();
    // Looks at the direct parent only. A parent without a box counts as none, and its size as
    // zero.
    return parent ? parent->GetObject().GetComponent<RectBox>() : nullptr;
}

glm::vec2 RectBox::ParentSize() const {
    RectBox* parent = ParentBox();
    return parent ? parent->LocalRect().Size() : glm::vec2(0.f);
}

Rect RectBox::LocalRect() const {
    // Asks the parent for its size, which asks its own parent in turn, so the cost grows with
    // depth.
    glm::vec2 size = ParentSize() * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

std::array<glm::vec3, 4> RectBox::WorldCorners() const {
    Rect r = LocalRect();
    const Transform& t = GetObject().GetTransform();
    return {
        t.TransformPoint({r.XMin(), r.YMin(), 0.f}), t.TransformPoint({r.XMin(), r.YMax(), 0.f}),
        t.TransformPoint({r.XMax(), r.YMax(), 0.f}), t.TransformPoint({r.XMax(), r.YMin(), 0.f})};
}

Rect RectBox::BoundsIn(const Transform& space) const {
    auto corners = WorldCorners();
    // The limits start inverted so the first corner replaces them. Taking all four corners keeps
    // the bounds right when the two spaces are rotated against each other.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const auto& c : corners) {
        glm::vec3 p = space.InverseTransformPoint(c);
        lo = glm::min(lo, glm::vec2(p));
        hi = glm::max(hi, glm::vec2(p));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Canvas* RectBox::OwningCanvas() const {
    for (const Transform* t = &GetObject().GetTransform(); t; t = t->Parent())
        if (auto* c = t->GetObject().GetComponent<Canvas>())
            return c;
    return nullptr;
}

namespace {

// LocalRect for a known parent size (zero without a parent box).
Rect RectWithin(const RectBox& box, glm::vec2 parentSize) {
    // Must stay the same formula as LocalRect, since Refresh starts from that one and continues
    // down with this one.
    const glm::vec2 size = parentSize * (box.AnchorMax() - box.AnchorMin()) + box.SizeDelta();
    return {-box.Pivot().x * size.x, -box.Pivot().y * size.y, size.x, size.y};
}

// The box's anchored place in its parent's rectangle.
void PlaceIn(RectBox& box, const Rect& pr) {
    // The pivot picks the reference point between the anchors. For a parent from (-200, -100)
    // sized 400 by 200, both anchors at (0, 1) give (-200, 100), its top-left corner.
    const glm::vec2 ref =
        pr.Min() +
        pr.Size() * (box.AnchorMin() + (box.AnchorMax() - box.AnchorMin()) * box.Pivot());
    Transform& t = box.GetObject().GetTransform();
    // Depth is kept, as the rectangle decides only x and y.
    const glm::vec3 p = t.LocalPosition();
    const glm::vec2 xy = ref + box.AnchoredPosition();
    t.SetLocalPosition({xy.x, xy.y, p.z});
}

// Places the box in its parent's rectangle, then its children in its own: each rectangle is
// worked out once on the way down instead of again from the canvas for every descendant.
void RefreshWithin(RectBox& box, const Rect* parentRect) {
    if (parentRect != nullptr)
        PlaceIn(box, *parentRect);
    const Rect own = RectWithin(box, parentRect != nullptr ? parentRect->Size() : glm::vec2(0.f));
    // The walk stops at a child without a box. Boxes below it see no parent box, so their places
    // do not depend on this one.
    for (Transform* child : box.GetObject().GetTransform().Children())
        if (auto* childBox = child->GetObject().GetComponent<RectBox>())
            RefreshWithin(*childBox, &own);
}

}  // namespace

void RectBox::Refresh() {
    RectBox* parent = ParentBox();
    const Rect pr = parent != nullptr ? parent->LocalRect() : Rect{};
    // Children measure against their object's first box; a second box on the same object
    // keeps the plain walk.
    if (GetObject().GetComponent<RectBox>() != this) {
        if (parent != nullptr)
            PlaceIn(*this, pr);
        for (Transform* child : GetObject().GetTransform().Children())
            if (auto* box = child->GetObject().GetComponent<RectBox>())
                box->Refresh();
        return;
    }
    RefreshWithin(*this, parent != nullptr ? &pr : nullptr);
}

void RectBox::MarkLayoutDirty() {
    if (Canvas* c = OwningCanvas())
        c->MarkDirty();
}

void RectBox::OnWake() {
    // Fields loaded before the wake bypass the setters, so the position is first worked out here.
    Refresh();
    MarkLayoutDirty();
}
void RectBox::OnEnabled() {
    MarkLayoutDirty();
}
void RectBox::OnDisabled() {
    MarkLayoutDirty();
}

RectBox& BoxOf(GameObject& object) {
    if (auto* box = object.GetComponent<RectBox>())
        return *box;
    // The new box starts from the member defaults: 100 by 100, centred on its parent.
    return object.AddComponent<RectBox>();
}

}  // namespace eng::ui
