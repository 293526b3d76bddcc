#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class GameObject;
}

namespace Marrowfen::Quillory {

// Shows the one of two camera timelines made for the local player's side: at wake `timeline01`
// is active exactly when the local side factor is +1, `timeline02` exactly when it is -1.
class CombatCameraTimelineHelper : public eng::Component {
public:
    eng::Ref<eng::GameObject> timeline01;
    eng::Ref<eng::GameObject> timeline02;

protected:
    void OnWake() override;
};

}  // namespace Marrowfen::Quillory
