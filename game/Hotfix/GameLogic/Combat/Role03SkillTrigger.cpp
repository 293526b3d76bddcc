/*
 * Binds a beam object to its caster: shares ownership of the fighter, looks up the box collider
 * only while it holds none, and enables it on each call.
 */
#include "Hotfix/GameLogic/Combat/Role03SkillTrigger.h"

#include "engine/core/object.h"

namespace Marrowfen::Quillory {

void Role03SkillTrigger::SetCharacterSystem(std::shared_ptr<CharacterSystem> system) {
    mRole03SkillTriggerCharacterSystem = std::move(system);
    if (!mCollider)
        mCollider = eng::Ref<eng::BoxCollider>(GetObject().GetComponent<eng::BoxCollider>());
    if (eng::BoxCollider* box = mCollider.Get())
        box->SetEnabled(true);
    canHideThisFrame = true;
    destroyToken = DestroyToken();
}

}  // namespace Marrowfen::Quillory
