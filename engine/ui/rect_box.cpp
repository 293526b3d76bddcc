#include "engine/ui/rect_box.h"

#include "engine/core/object.h"
#include "engine/ui/canvas.h"

namespace eng::ui {

glm::vec2 AlignFraction(Align a) {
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
    d[axis] = size - ParentSize()[axis] * (anchorMax_[axis] - anchorMin_[axis]);
    SetSizeDelta(d);
}

RectBox* RectBox::ParentBox() const {
    Transform* parent = GetObject().GetTransform().Parent();
    return parent ? parent->GetObject().GetComponent<RectBox>() : nullptr;
}

glm::vec2 RectBox::ParentSize() const {
    RectBox* parent = ParentBox();
    return parent ? parent->LocalRect().Size() : glm::vec2(0.f);
}

Rect RectBox::LocalRect() const {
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

void RectBox::Refresh() {
    if (RectBox* parent = ParentBox()) {
        Rect pr = parent->LocalRect();
        glm::vec2 ref = pr.Min() + pr.Size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
        Transform& t = GetObject().GetTransform();
        glm::vec3 p = t.LocalPosition();
        glm::vec2 xy = ref + anchoredPosition_;
        t.SetLocalPosition({xy.x, xy.y, p.z});
    }
    for (Transform* child : GetObject().GetTransform().Children())
        if (auto* box = child->GetObject().GetComponent<RectBox>())
            box->Refresh();
}

void RectBox::MarkLayoutDirty() {
    if (Canvas* c = OwningCanvas())
        c->MarkDirty();
}

void RectBox::OnWake() {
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
    return object.AddComponent<RectBox>();
}

}  // namespace eng::ui
