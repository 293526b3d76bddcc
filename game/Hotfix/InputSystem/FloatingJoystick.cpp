/*
 * Moves an on-screen stick's background under the pressing finger and back to rest on release,
 * leaving the stick's own handling to the base class.
 */
#include "Hotfix/InputSystem/FloatingJoystick.h"

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "engine/ui/rect_box.h"

namespace Marrowfen::Quillory {

void FloatingJoystick::OnFirstFrame() {
    eng::input::TouchStick::OnFirstFrame();
    RegisterLater().Forget();
}

eng::Task<> FloatingJoystick::RegisterLater() {
    // The destroy token ties the wait to this object's life.
    co_await eng::Delay(kRegisterDelay, eng::DelayKind::Scaled, DestroyToken());
    fixedPosition = mJoyType == JoyType::Move ? glm::vec2(400.f, 400.f) : glm::vec2(-400.f, 400.f);
    if (eng::ui::RectBox* bg = Background())
        bg->SetAnchoredPosition(fixedPosition);
    // Without a live match controller the stick is placed but not registered.
    if (CombatLogicSingleton::isInstanceAlive())
        CombatLogicSingleton::Instance().RegisterFloatingJoyStick(mJoyType, this);
}

void FloatingJoystick::PointerPressed(eng::ui::PointerEventData& e) {
    // Done before the base call, so the base handles the press with the background already under
    // the finger.
    if (eng::ui::RectBox* bg = Background())
        bg->SetAnchoredPosition(ScreenPointToAnchoredPosition(e.position));
    eng::input::TouchStick::PointerPressed(e);
}

void FloatingJoystick::PointerReleased(const eng::ui::PointerEventData* e) {
    if (eng::ui::RectBox* bg = Background())
        bg->SetAnchoredPosition(fixedPosition);
    eng::input::TouchStick::PointerReleased(e);
}

}  // namespace Marrowfen::Quillory
