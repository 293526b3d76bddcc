/*
 * Gives the combat models two small navigation helpers: finding a fighter's agent through its
 * view, and testing for arrival.
 */
#include "Hotfix/GameLogic/Combat/Model/AgentWalk.h"

#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/nav/nav_agent.h"

namespace Marrowfen::Quillory {

eng::NavAgent* FighterAgent(const CharacterSystem& system) {
    PlayerView* view = system.MPlayerView();
    return view != nullptr ? view->GetObject().GetComponent<eng::NavAgent>() : nullptr;
}

bool AgentArrived(const eng::NavAgent& agent) {
    // A pending path counts as not arrived, whatever the distance says. The limit is inclusive:
    // 0.5 left with a stopping distance of 0.5 has arrived.
    return !agent.PathPending() && agent.RemainingDistance() <= agent.StoppingDistance();
}

}  // namespace Marrowfen::Quillory
