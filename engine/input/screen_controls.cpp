/*
 * Turns pointer events on on-screen widgets into control values for the engine's screen pad. A
 * widget is claimed by the first pointer that presses it, sends values through
 * ScreenControl::Write, and writes zero on release or disable. The control path is resolved to a
 * slot once and cached in control_, where -2 means not resolved yet and -1 means the path is
 * unusable.
 */
#include "engine/input/screen_controls.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/errors.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_box.h"

namespace eng::input {

// ScreenControl -------------------------------------------------------------------------------

void ScreenControl::SetControlPath(std::string path) {
    // Both checks come before the assignments, so a rejected path leaves the old path and slot in
    // place.
    auto parsed = ParseControlPath(path);
    if (!parsed || parsed->kind != DeviceKind::Gamepad)
        throw ArgumentError(fmt::format("\"{}\" is no screen-pad control (gamepad: {})", path,
                                        ControlNamesText(DeviceKind::Gamepad)));
    if (!Accepts(parsed->Type()))
        throw ArgumentError(fmt::format("\"{}\" is not {}", path, KindText()));
    controlPath_ = std::move(path);
    control_ = parsed->control;
}

void ScreenControl::OnWake() {
    // A path from data is checked once, with an error naming the object.
    if (control_ == -2)
        Resolve(true);
}

int ScreenControl::Resolve(bool logError) {
    auto parsed = ParseControlPath(controlPath_);
    const bool ok = parsed && parsed->kind == DeviceKind::Gamepad && Accepts(parsed->Type());
    // Storing -1 for a bad path keeps Write from parsing it again and logging the error at each
    // event.
    control_ = ok ? parsed->control : -1;
    if (!ok && logError)
        LogError(fmt::format("screen control on \"{}\": \"{}\" is not {} of the screen pad",
                             GetObject().Name(), controlPath_, KindText()));
    return control_;
}

void ScreenControl::Write(glm::vec2 value) {
    // Covers a write that comes before OnWake has resolved the path.
    if (control_ == -2)
        Resolve(true);
    Engine* engine = Engine::Current();
    if (control_ < 0 || !engine)
        return;
    InputSystem& input = engine->Input();
    input.SetControl(input.ScreenPadId(), control_, value);
}

// ScreenButton --------------------------------------------------------------------------------

void ScreenButton::Release() {
    pointer_ = -1;
    Write(glm::vec2(0.f));
}

void ScreenButton::OnPointerDown(ui::PointerEventData& e) {
    if (pointer_ >= 0)
        return;
    pointer_ = e.pointerId;
    Write(glm::vec2(1.f, 0.f));
}

void ScreenButton::OnPointerUp(ui::PointerEventData& e) {
    if (e.pointerId == pointer_)
        Release();
}

void ScreenButton::OnDisabled() {
    Release();
}

// ScreenStick ---------------------------------------------------------------------------------

void ScreenStick::SetMovementRange(float units) {
    if (!(units > 0.f))
        throw ArgumentError(fmt::format("movement range {} is not above 0", units));
    movementRange_ = units;
}

bool ScreenStick::LocalPoint(const ui::PointerEventData& e, glm::vec2& local) const {
    Transform* parent = GetTransform().Parent();
    // Moving the handle does not move its parent, so points measured there stay comparable during
    // a drag.
    const ui::RectBox& space = parent ? ui::BoxOf(parent->GetObject()) : ui::BoxOf(GetObject());
    return ui::ScreenToLocalPointInRectangle(space, e.position, e.pressCamera, local);
}

void ScreenStick::OnPointerDown(ui::PointerEventData& e) {
    if (pointer_ >= 0)
        return;
    glm::vec2 local;
    if (!LocalPoint(e, local))
        return;
    pointer_ = e.pointerId;
    rest_ = ui::BoxOf(GetObject()).AnchoredPosition();
    // Later moves are measured from the press point, so grabbing the handle off centre does not
    // make it jump.
    pressLocal_ = local;
}

void ScreenStick::Follow(const ui::PointerEventData& e) {
    if (e.pointerId != pointer_)
        return;
    glm::vec2 local;
    if (!LocalPoint(e, local))
        return;
    glm::vec2 offset = local - pressLocal_;
    const float length = glm::length(offset);
    // Shortens the offset but keeps its direction: with range 100, (300, 400) has length 500,
    // becomes (60, 80), and gives the value (0.6, 0.8).
    if (length > movementRange_)
        offset *= movementRange_ / length;
    ui::BoxOf(GetObject()).SetAnchoredPosition(rest_ + offset);
    const glm::vec2 value = offset / movementRange_;
    // OnDrag and OnPointerMove both end here, so an unchanged value is not queued again.
    if (value != value_) {
        value_ = value;
        Write(value_);
    }
}

void ScreenStick::OnDrag(ui::PointerEventData& e) {
    Follow(e);
}

void ScreenStick::OnPointerMove(ui::PointerEventData& e) {
    Follow(e);
}

void ScreenStick::OnPointerUp(ui::PointerEventData& e) {
    if (e.pointerId == pointer_)
        Release();
}

void ScreenStick::Release() {
    // rest_ is set by a press; without this test, disabling a stick that was never pressed would
    // move its handle to (0, 0).
    if (pointer_ >= 0)
        ui::BoxOf(GetObject()).SetAnchoredPosition(rest_);
    pointer_ = -1;
    value_ = glm::vec2(0.f);
    Write(value_);
}

void ScreenStick::OnDisabled() {
    Release();
}

}  // namespace eng::input
