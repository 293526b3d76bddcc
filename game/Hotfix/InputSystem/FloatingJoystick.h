#pragma once

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/JoyType.h"
#include "engine/input/touch_stick.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

// The move and shot sticks of the combat screens. The background rests at `fixedPosition` and
// jumps under the finger that presses the area, so the handle is measured from the touch. A
// tenth of a second after it starts the stick registers with the match controller.
class FloatingJoystick : public eng::input::TouchStick {
public:
    JoyType mJoyType = JoyType::Move;
    // The background's rest position, anchored canvas units.
    glm::vec2 fixedPosition{0.f};

    // Delay before the stick registers, seconds of game time.
    static constexpr double kRegisterDelay = 0.1;

    void OnFirstFrame() override;
    void PointerPressed(eng::ui::PointerEventData& e) override;
    void PointerReleased(const eng::ui::PointerEventData* e = nullptr) override;

private:
    eng::Task<> RegisterLater();
};

}  // namespace Marrowfen::Quillory
