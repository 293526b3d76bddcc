#include "Hotfix/GameLogic/Combat/View/PlayerDieExplodeAgent.h"

#include "Hotfix/GameLogic/Combat/View/PlayerView.h"

namespace Marrowfen::Quillory {

void PlayerDieExplodeAgent::SetView(PlayerView* view) {
    theView = eng::Ref<PlayerView>(view);
}

}  // namespace Marrowfen::Quillory
