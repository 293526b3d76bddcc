#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Marrowfen::Quillory {

class PlayerView;

// The trigger child of a fighter that paints the floor at a dive; inactive except
// while it waits for its paint contact. The contact's paint comes with the damage rules.
class PlayerDiveTriggerAgent : public eng::Component {
public:
    eng::Ref<PlayerView> theView;

    void SetView(PlayerView* view);
};

}  // namespace Marrowfen::Quillory
