/*
 * Reports one paint contact of a living fighter's dive to the match logic, then switches its own
 * object off until ShowDiveStartAgent activates it again.
 */
#include "Hotfix/GameLogic/Combat/View/PlayerDiveTriggerAgent.h"

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/PaintTriggerContact.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"

namespace Marrowfen::Quillory {

namespace {
constexpr int kBrushCount = 16;
constexpr int kBrushShift = 5;
}  // namespace

void PlayerDiveTriggerAgent::SetView(PlayerView* view) {
    theView = eng::Ref<PlayerView>(view);
}

void PlayerDiveTriggerAgent::OnTriggerEnter(eng::Collider& other) {
    PlayerView* view = theView.Get();
    // The opposite of the death agent's test: a fighter that is already dead paints nothing from
    // here.
    if (view == nullptr || !view->mCharacterSystem || view->mCharacterSystem->IsDead())
        return;
    const std::optional<PaintContact> contact = FindPaintContact(*this, other);
    if (!contact)
        return;
    // Id 3 gives brush 8 and id 11 wraps to brush 0; ids from 0 up stay within 0 to 15.
    const int id = view->mCharacterSystem->MId;
    // A brush apart from the death splash's, so the two splashes of a fighter differ.
    const int brush = (id + kBrushShift) % kBrushCount;
    if (CombatLogicSingleton::isInstanceAlive())
        CombatLogicSingleton::Instance().OnCharacterDive(id, contact->paintId, brush,
                                                         contact->point);
    // Also reached without a live match, so the first paint contact ends the wait either way.
    GetObject().SetActive(false);
}

}  // namespace Marrowfen::Quillory
