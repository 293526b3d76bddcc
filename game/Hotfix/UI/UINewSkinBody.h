#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace Marrowfen::Quillory {

// On the root of every body part: the two nodes under which the head part and the weapon part
// are attached. Both are set in the template; they read as none once their objects are gone.
class UINewSkinBody : public eng::Component {
public:
    eng::Ref<eng::GameObject> HPR_Head;
    eng::Ref<eng::GameObject> HPR_Weapon;

    eng::Transform* HeadPoint() const { return HPR_Head ? &HPR_Head->GetTransform() : nullptr; }
    eng::Transform* WeaponPoint() const {
        return HPR_Weapon ? &HPR_Weapon->GetTransform() : nullptr;
    }
};

}  // namespace Marrowfen::Quillory
