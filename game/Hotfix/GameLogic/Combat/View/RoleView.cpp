#include "Hotfix/GameLogic/Combat/View/RoleView.h"

#include "Hotfix/GameLogic/Combat/View/PlayerView.h"

namespace Marrowfen::Quillory {

void RoleView::SetPlayerView(PlayerView* view) {
    playerView = eng::Ref<PlayerView>(view);
}

}  // namespace Marrowfen::Quillory
