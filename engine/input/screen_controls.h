#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/input/control_path.h"
#include "engine/ui/events.h"

namespace eng {
class TypeRegistry;
}

namespace eng::input {

void RegisterInputTypes(TypeRegistry& types);

// A screen-pad control that an on-screen widget writes; checks its path once set.
class ScreenControl : public Component {
public:
    const std::string& ControlPath() const { return controlPath_; }
    // A "gamepad/..." path of the kind this control writes; throws ArgumentError otherwise.
    void SetControlPath(std::string path);
    // The pointer that holds the control, or -1.
    int PointerId() const { return pointer_; }

    void OnWake() override;

protected:
    // Whether the control type fits this widget.
    virtual bool Accepts(ControlType type) const = 0;
    virtual const char* KindText() const = 0;
    // Queues the screen pad's control value for the next input update; nothing for a bad path.
    void Write(glm::vec2 value);

    std::string controlPath_;
    int pointer_ = -1;

private:
    friend void RegisterInputTypes(TypeRegistry& types);
    // The slot on the screen pad, -1 for a path that names none.
    int Resolve(bool logError);
    int control_ = -2;  // not resolved yet
};

// An on-screen button (beside a toolkit Button on the same object, say): the pointer that
// presses it writes 1 to its screen-pad control, its release writes 0. Other pointers are
// ignored while one holds it.
class ScreenButton : public ScreenControl,
                     public ui::PointerDownHandler,
                     public ui::PointerUpHandler {
public:
    bool IsHeld() const { return pointer_ >= 0; }
    // Writes 0 and forgets the pointer.
    void Release();

    void OnPointerDown(ui::PointerEventData& e) override;
    void OnPointerUp(ui::PointerEventData& e) override;
    void OnDisabled() override;

protected:
    bool Accepts(ControlType type) const override { return type != ControlType::Vector2; }
    const char* KindText() const override { return "a button or trigger"; }
};

// An on-screen stick: the object itself is the handle. It follows the pointer that pressed it
// within `MovementRange` canvas units of where it rested, and writes offset ÷ range to its 2D
// screen-pad control.
class ScreenStick : public ScreenControl,
                    public ui::PointerDownHandler,
                    public ui::DragHandler,
                    public ui::PointerMoveHandler,
                    public ui::PointerUpHandler {
public:
    float MovementRange() const { return movementRange_; }
    void SetMovementRange(float units);
    bool IsHeld() const { return pointer_ >= 0; }
    // The value last written (−1..1 per axis, length at most 1).
    glm::vec2 Value() const { return value_; }
    // Writes zero and puts the handle back.
    void Release();

    void OnPointerDown(ui::PointerEventData& e) override;
    void OnDrag(ui::PointerEventData& e) override;
    void OnPointerMove(ui::PointerEventData& e) override;
    void OnPointerUp(ui::PointerEventData& e) override;
    void OnDisabled() override;

protected:
    bool Accepts(ControlType type) const override { return type == ControlType::Vector2; }
    const char* KindText() const override { return "a 2D control"; }

private:
    friend void RegisterInputTypes(TypeRegistry& types);
    // The pointer's point in the parent's plane; false when it misses it.
    bool LocalPoint(const ui::PointerEventData& e, glm::vec2& local) const;
    void Follow(const ui::PointerEventData& e);

    float movementRange_ = 100.f;
    glm::vec2 rest_{0.f};
    glm::vec2 pressLocal_{0.f};
    glm::vec2 value_{0.f};
};

}  // namespace eng::input
