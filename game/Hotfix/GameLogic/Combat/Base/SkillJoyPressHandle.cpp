/*
 * Passes a press and its release on as a true and false message pair, with hasPrepare linking the
 * two handlers.
 */
#include "Hotfix/GameLogic/Combat/Base/SkillJoyPressHandle.h"

#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/core/object.h"

namespace Marrowfen::Quillory {

void SkillJoyPressHandle::OnPointerDown(eng::ui::PointerEventData&) {
    eng::GameObject* mask = cdMask.Get();
    if (mask != nullptr && mask->ActiveSelf()) {
        hasPrepare = false;
        UIEventDefine::ShowTipMsg::SendEventMessage("Cd中...", false, true);
        return;
    }
    hasPrepare = true;
    CombatEventDefine::SkillJoyPressChanged::SendEventMessage(true);
}

void SkillJoyPressHandle::OnPointerUp(eng::ui::PointerEventData&) {
    // A release after a refused press stops here, otherwise listeners would get false without a
    // true before it.
    if (!hasPrepare)
        return;
    hasPrepare = false;
    CombatEventDefine::SkillJoyPressChanged::SendEventMessage(false);
}

}  // namespace Marrowfen::Quillory
