#pragma once

#include <memory>

#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/tasks/cancellation.h"

namespace Marrowfen::Quillory {

// On the beam effect of role 1003's skill: binds the beam to the fighter that cast it. The beam's
// painting and damage come with combat.
class Role03SkillTrigger : public eng::Component {
public:
    std::shared_ptr<CharacterSystem> mRole03SkillTriggerCharacterSystem;
    eng::Ref<eng::BoxCollider> mCollider;
    bool canHideThisFrame = false;
    eng::CancellationToken destroyToken;

    // Called by the effect manager each time it shows the beam on a fighter: stores the fighter,
    // takes the box volume of this object and enables it, and ties later waits to this
    // component's destruction.
    void SetCharacterSystem(std::shared_ptr<CharacterSystem> system);
};

}  // namespace Marrowfen::Quillory
