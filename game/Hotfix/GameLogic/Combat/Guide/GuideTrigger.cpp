/*
 * Relays guide steps from trigger zones to hint objects by way of combat events. A zone sends a
 * request carrying its step and start flag, and the listener reacts to a different event, the one
 * that announces a step, so zones and hints never call each other.
 */
#include "Hotfix/GameLogic/Combat/Guide/GuideTrigger.h"

#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/physics/collider.h"

namespace Marrowfen::Quillory {

void GuideTrigger::OnTriggerEnter(eng::Collider& other) {
    const PlayerView* view = other.GetObject().GetComponent<PlayerView>();
    // Other colliders reach this too, so one without a view, or whose view has no fighter yet, is
    // dropped before the camp is read.
    if (view == nullptr || !view->MCharacterSystem() ||
        view->MCharacterSystem()->MCamp != CombatCamp::Camp1)
        return;
    CombatEventDefine::TryTriggerGuide::SendEventMessage(mGuideState, isStart);
}

void GuideTriggerListener::OnWake() {
    mEventGroup.emplace();
    mEventGroup->Add<CombatEventDefine::TriggerGuide>(
        ENG_METHOD(this, &GuideTriggerListener::OnTriggerGuide));
}

void GuideTriggerListener::OnTriggerGuide(const CombatEventDefine::TriggerGuide& message) {
    // Each announcement reaches every listener, so a listener set to Shot ignores one for Move.
    if (message.MState != mGuideState)
        return;
    for (const auto& ref : mGuideGoes)
        if (eng::GameObject* object = ref.Get())
            object->SetActive(message.MIsStart);
}

void GuideTriggerListener::OnDestroyed() {
    if (mEventGroup)
        mEventGroup->RemoveAllListener();
}

}  // namespace Marrowfen::Quillory
