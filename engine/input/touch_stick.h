#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/type_registry.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_box.h"

namespace eng::input {

void RegisterInputTypes(TypeRegistry& types);

// The base of on-screen joysticks that games derive from: a background rectangle with a handle
// in it. The pointer that pressed it drives `Direction()`: its offset from the background's
// centre over (half size × canvas scale factor × handle range), normalised when longer than 1
// and zero inside the dead zone. Other pointers are ignored while one holds it.
class TouchStick : public Component,
                   public ui::PointerDownHandler,
                   public ui::DragHandler,
                   public ui::PointerUpHandler {
public:
    glm::vec2 Direction() const { return input_; }
    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    float DeadZone() const { return deadZone_; }
    void SetDeadZone(float deadZone);
    float HandleRange() const { return handleRange_; }
    void SetHandleRange(float range);
    ui::RectBox* Background() const { return background_.Get(); }
    void SetBackground(ui::RectBox* box) { background_ = Ref<ui::RectBox>(box); }
    ui::RectBox* Handle() const { return handle_.Get(); }
    void SetHandle(ui::RectBox* box) { handle_ = Ref<ui::RectBox>(box); }
    // The pointer that holds the stick, or -1.
    int PointerId() const { return pointer_; }

    // Where a child anchored like the background must sit for its pivot to lie under the screen
    // point, through the canvas's event camera.
    glm::vec2 ScreenPointToAnchoredPosition(glm::vec2 screen) const;

    // What derived sticks change. The press is then handled as a drag from where it landed.
    virtual void PointerPressed(ui::PointerEventData& e);
    virtual void PointerDragged(ui::PointerEventData& e);
    // Input and handle back to zero; also called with no event to force the stick released.
    virtual void PointerReleased(const ui::PointerEventData* e = nullptr);

    // The toolkit's handlers: they follow only the pointer that pressed the stick.
    void OnPointerDown(ui::PointerEventData& e) final;
    void OnDrag(ui::PointerEventData& e) final;
    void OnPointerUp(ui::PointerEventData& e) final;
    void OnEnabled() override;
    void OnDisabled() override;

    // The saved fields, for the registration of this class and of derived ones.
    template <typename T>
    static TypeBuilder<T>& StickFields(TypeBuilder<T>& b, const TypeInfo& rectBox) {
        return b
            .Field("background", static_cast<Ref<ui::RectBox> T::*>(&TouchStick::background_),
                   FieldKind::ComponentRef, &rectBox)
            .Field("handle", static_cast<Ref<ui::RectBox> T::*>(&TouchStick::handle_),
                   FieldKind::ComponentRef, &rectBox)
            .Field("deadZone", static_cast<float T::*>(&TouchStick::deadZone_), FieldKind::Float)
            .Field("handleRange", static_cast<float T::*>(&TouchStick::handleRange_),
                   FieldKind::Float);
    }

protected:
    void SetInput(glm::vec2 input);

private:
    Ref<ui::RectBox> background_;
    Ref<ui::RectBox> handle_;
    float deadZone_ = 0.1f;
    float handleRange_ = 1.f;
    glm::vec2 input_{0.f};
    int pointer_ = -1;
};

}  // namespace eng::input
