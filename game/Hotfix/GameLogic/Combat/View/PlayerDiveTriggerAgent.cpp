#include "Hotfix/GameLogic/Combat/View/PlayerDiveTriggerAgent.h"

#include "Hotfix/GameLogic/Combat/View/PlayerView.h"

namespace Marrowfen::Quillory {

void PlayerDiveTriggerAgent::SetView(PlayerView* view) {
    theView = eng::Ref<PlayerView>(view);
}

}  // namespace Marrowfen::Quillory
