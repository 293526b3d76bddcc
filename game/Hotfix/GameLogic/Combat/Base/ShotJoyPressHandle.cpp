/*
 * Turns pointer down and up over the shot control into the same broadcast message, whose bool
 * tells a press (true) from a release (false).
 */
#include "Hotfix/GameLogic/Combat/Base/ShotJoyPressHandle.h"

#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"

namespace Marrowfen::Quillory {

void ShotJoyPressHandle::OnPointerDown(eng::ui::PointerEventData&) {
    CombatEventDefine::ShotJoyPressChanged::SendEventMessage(true);
}

void ShotJoyPressHandle::OnPointerUp(eng::ui::PointerEventData&) {
    CombatEventDefine::ShotJoyPressChanged::SendEventMessage(false);
}

}  // namespace Marrowfen::Quillory
