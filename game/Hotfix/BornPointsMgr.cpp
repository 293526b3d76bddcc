/*
 * Turns one-based seat ids into spawn-point transforms and publishes the manager that woke last.
 */
#include "Hotfix/BornPointsMgr.h"

namespace Marrowfen::Quillory {

eng::Transform* BornPointsMgr::GetBornPoint(int playerId) const {
    if (playerId < 1 || playerId > static_cast<int>(BornPoints.size()))
        return nullptr;
    // Seat 1 reads entry 0.
    eng::GameObject* point = BornPoints[static_cast<std::size_t>(playerId - 1)].Get();
    return point ? &point->GetTransform() : nullptr;
}

void BornPointsMgr::OnWake() {
    Instance = eng::Ref<BornPointsMgr>(this);
}

}  // namespace Marrowfen::Quillory
