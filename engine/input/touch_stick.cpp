/*
 * Turns the pointer held on a background rectangle into a 2D direction and moves a handle to show
 * it. OnPointerDown records the pointer, and drags and releases count only if their id matches.
 * They are passed to the virtual PointerPressed, PointerDragged and PointerReleased, which derived
 * sticks may override, and SetInput then updates direction and handle together.
 */
#include "engine/input/touch_stick.h"

#include <fmt/format.h>

#include "engine/core/errors.h"
#include "engine/ui/canvas.h"

namespace eng::input {

namespace {
ui::Canvas* RootCanvas(GameObject& object) {
    ui::Canvas* root = nullptr;
    // Climbs to the top instead of stopping at the first canvas, so the outermost one wins; the
    // result is null when there is none.
    for (Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (auto* c = t->GetObject().GetComponent<ui::Canvas>())
            root = c;
    return root;
}
}  // namespace

void TouchStick::SetDeadZone(float deadZone) {
    if (!(deadZone >= 0.f && deadZone <= 1.f))
        throw ArgumentError(fmt::format("dead zone {} is not within 0..1", deadZone));
    deadZone_ = deadZone;
}

void TouchStick::SetHandleRange(float range) {
    if (!(range > 0.f))
        throw ArgumentError(fmt::format("handle range {} is not above 0", range));
    handleRange_ = range;
}

glm::vec2 TouchStick::ScreenPointToAnchoredPosition(glm::vec2 screen) const {
    ui::RectBox& base = ui::BoxOf(GetObject());
    ui::Canvas* canvas = RootCanvas(GetObject());
    glm::vec2 local(0.f);
    if (!ui::ScreenToLocalPointInRectangle(base, screen, canvas ? canvas->EventCamera() : nullptr,
                                           local))
        return glm::vec2(0.f);
    const glm::vec2 size = base.Size();
    const ui::RectBox* bg = background_.Get();
    // With a centred pivot, a 200 x 100 base and anchor (0, 0), the local point (-100, -50)
    // becomes (0, 0), the lower left corner.
    const glm::vec2 anchor = bg ? bg->AnchorMin() : glm::vec2(0.5f);
    // From the base's pivot to the point the child's anchors refer to.
    return local + base.Pivot() * size - anchor * size;
}

void TouchStick::SetInput(glm::vec2 input) {
    input_ = input;
    if (ui::RectBox* handle = handle_.Get()) {
        const ui::RectBox* bg = background_.Get();
        const glm::vec2 half = bg ? bg->Size() * 0.5f : glm::vec2(0.f);
        handle->SetAnchoredPosition(input * half * handleRange_);
    }
}

void TouchStick::PointerPressed(ui::PointerEventData& e) {
    PointerDragged(e);
}

void TouchStick::PointerDragged(ui::PointerEventData& e) {
    ui::RectBox* bg = background_.Get();
    if (!bg)
        return;
    ui::Canvas* canvas = RootCanvas(GetObject());
    const float scale = canvas ? canvas->ScaleFactor() : 1.f;
    ui::Camera* camera = canvas ? canvas->EventCamera() : nullptr;
    const ui::Rect r = bg->LocalRect();
    const glm::vec2 centre = ui::WorldToScreenPoint(
        camera, bg->GetTransform().TransformPoint({r.Center().x, r.Center().y, 0.f}));
    // In screen pixels: a background 200 wide at scale 1.5 and range 1 gives 150, so a pointer 75
    // pixels right of centre yields x = 0.5.
    const glm::vec2 radius = bg->Size() * 0.5f * scale * handleRange_;
    // A zero radius would make the division below give infinity or NaN.
    if (!(radius.x > 0.f && radius.y > 0.f)) {
        SetInput(glm::vec2(0.f));
        return;
    }
    glm::vec2 input = (e.position - centre) / radius;
    const float length = glm::length(input);
    // Values past the dead zone are not rescaled: with 0.1, a length of 0.09 becomes 0 while 0.11
    // stays 0.11.
    if (length > 1.f)
        input /= length;
    else if (length < deadZone_)
        input = glm::vec2(0.f);
    SetInput(input);
}

void TouchStick::PointerReleased(const ui::PointerEventData*) {
    pointer_ = -1;
    SetInput(glm::vec2(0.f));
}

void TouchStick::OnPointerDown(ui::PointerEventData& e) {
    if (pointer_ >= 0)
        return;
    // Set before the call, so an override already sees the new PointerId().
    pointer_ = e.pointerId;
    PointerPressed(e);
}

void TouchStick::OnDrag(ui::PointerEventData& e) {
    if (e.pointerId == pointer_)
        PointerDragged(e);
}

void TouchStick::OnPointerUp(ui::PointerEventData& e) {
    if (e.pointerId == pointer_)
        PointerReleased(&e);
}

void TouchStick::OnEnabled() {
    // Resets directly, not through PointerReleased, so enabling does not run a derived stick's
    // release code.
    pointer_ = -1;
    SetInput(glm::vec2(0.f));
}

void TouchStick::OnDisabled() {
    PointerReleased(nullptr);
}

}  // namespace eng::input
