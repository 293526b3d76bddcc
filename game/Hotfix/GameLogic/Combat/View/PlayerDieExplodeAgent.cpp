/*
 * Reports one paint contact of a dead fighter to the match logic, then switches its own object off
 * until PlayerView activates it for the next death.
 */
#include "Hotfix/GameLogic/Combat/View/PlayerDieExplodeAgent.h"

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/PaintTriggerContact.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"

namespace Marrowfen::Quillory {

void PlayerDieExplodeAgent::SetView(PlayerView* view) {
    theView = eng::Ref<PlayerView>(view);
}

void PlayerDieExplodeAgent::OnTriggerEnter(eng::Collider& other) {
    PlayerView* view = theView.Get();
    // A contact while the fighter lives is dropped and leaves the trigger active.
    if (view == nullptr || !view->mCharacterSystem || !view->mCharacterSystem->IsDead())
        return;
    const std::optional<PaintContact> contact = FindPaintContact(*this, other);
    if (!contact)
        return;
    // The id is passed twice below; the third argument is the place where the dive agent passes
    // its brush.
    const int id = view->mCharacterSystem->MId;
    if (CombatLogicSingleton::isInstanceAlive())
        CombatLogicSingleton::Instance().OnCharacterDie(id, contact->paintId, id, contact->point);
    // One death paints once.
    GetObject().SetActive(false);
}

}  // namespace Marrowfen::Quillory
