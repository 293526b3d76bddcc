#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Marrowfen::Quillory {

class PlayerView;

// Sits on the object of a fighter's skin animator: the receiver of the role clips' animation
// events for its view. The events' presentation comes with shooting and skills.
class RoleView : public eng::Component {
public:
    eng::Ref<PlayerView> playerView;

    void SetPlayerView(PlayerView* view);
};

}  // namespace Marrowfen::Quillory
