/*
 * Matches each marker to its seat in the room data, and leaves a marker's material alone when
 * anything needed is missing.
 */
#include "Hotfix/AutoBornPointByCamp.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "engine/core/world.h"

namespace Marrowfen::Quillory {

void AutoBornPointByCamp::OnFirstFrame() {
    if (GameDataMgr::isInstanceAlive() && renderers.size() >= 2) {
        const RoomData& room = GameDataMgr::Instance().MRoomData();
        for (std::size_t k = 1; k < renderers.size(); ++k) {
            eng::MeshRenderer* marker = renderers[k].Get();
            const RoomInfo* seat = room.Find(static_cast<int>(k));
            if (marker == nullptr || seat == nullptr)
                continue;
            // Camp 1 takes mats[1]; a camp outside the list is skipped.
            const int camp = static_cast<int>(seat->Camp);
            if (camp >= 0 && camp < static_cast<int>(mats.size()))
                marker->SetSharedMaterial(mats[static_cast<std::size_t>(camp)]);
        }
    }
    // Runs even when nothing was coloured, so there is no second try.
    eng::Destroy(*this);
}

}  // namespace Marrowfen::Quillory
