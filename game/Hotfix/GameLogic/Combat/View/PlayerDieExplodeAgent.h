#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Collider;
}

namespace Marrowfen::Quillory {

class PlayerView;

// The trigger child of a fighter that paints the death splash: active from the fighter's
// death until its sphere first touches a paint surface on the paintable layer.
class PlayerDieExplodeAgent : public eng::Component {
public:
    eng::Ref<PlayerView> theView;

    void SetView(PlayerView* view);
    void OnTriggerEnter(eng::Collider& other) override;
};

}  // namespace Marrowfen::Quillory
