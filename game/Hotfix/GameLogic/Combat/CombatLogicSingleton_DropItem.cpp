#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"

namespace Marrowfen::Quillory {

eng::Task<> CombatLogicSingleton::CreateDropItem(int itemId, int count, glm::vec3 dropPoint) {
    DropItemRequests.push_back({itemId, count, dropPoint});
    co_return;
}

void CombatLogicSingleton::UpdateDropItems() {}

}  // namespace Marrowfen::Quillory
