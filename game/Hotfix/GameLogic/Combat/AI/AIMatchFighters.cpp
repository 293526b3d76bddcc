/*
 * Supplies condition checks with live fighter facts, looked up by player id through the match
 * singleton and copied into the caller's struct. One constant object without state serves all
 * callers, so nothing has to be set up or renewed between matches.
 */
#include "Hotfix/GameLogic/Combat/AI/AIMatchFighters.h"

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/core/transform.h"

namespace Marrowfen::Quillory {

namespace {

class MatchFighterSource final : public AIConditions::FighterSource {
public:
    bool Find(int playerId, AIConditions::FighterFacts& out) const override {
        if (!CombatLogicSingleton::isInstanceAlive())
            return false;
        const std::shared_ptr<CharacterSystem> system =
            CombatLogicSingleton::Instance().GetCharacterSystem(playerId);
        // The position comes from the view, so a fighter without one counts as not found. `out` is
        // untouched on each false return.
        PlayerView* view = system ? system->MPlayerView() : nullptr;
        if (view == nullptr)
            return false;
        out.id = system->MId;
        out.camp = system->MCamp;
        out.curHp = system->CurHp();
        out.maxHp = system->MaxHp();
        out.dead = system->IsDead();
        out.position = view->GetTransform().Position();
        return true;
    }
};

// Stateless: it only reads the match controller of the moment.
const MatchFighterSource kMatchFighters;

}  // namespace

const AIConditions::FighterSource& MatchFighters() {
    return kMatchFighters;
}

}  // namespace Marrowfen::Quillory
