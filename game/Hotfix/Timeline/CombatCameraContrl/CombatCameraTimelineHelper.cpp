/*
 * At wake, switches the two timeline objects by the local player's side factor. Without game data
 * or a room entry for that player the factor stays 0, and both are switched off.
 */
#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraTimelineHelper.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "engine/core/object.h"

namespace Marrowfen::Quillory {

void CombatCameraTimelineHelper::OnWake() {
    int factor = 0;
    if (GameDataMgr::isInstanceAlive()) {
        const RoomData& room = GameDataMgr::Instance().MRoomData();
        if (const RoomInfo* info = room.Find(room.LocalPlayerId))
            factor = info->FactorId;
    }
    if (eng::GameObject* plus = timeline01.Get())
        plus->SetActive(factor == 1);
    if (eng::GameObject* minus = timeline02.Get())
        minus->SetActive(factor == -1);
}

}  // namespace Marrowfen::Quillory
