/*
 * Keeps the match roster in two parallel containers, an id list and a map from id to RoomInfo.
 * AddPlayer fills both and ResetData empties both, while the getters go through Find and return a
 * neutral value for an unknown id.
 */
#include "Hotfix/GameLogic/Base/RoomData.h"

#include <algorithm>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"

namespace Marrowfen::Quillory {

void RoomData::AddPlayer(int playerId, int roleLevelId, int aiId, int factorId,
                         const SkinDic& skins, CombatCamp camp, const std::string& name) {
    // A reset before any seat makes the id list only; each container is made when missing.
    if (!PlayerIdList)
        PlayerIdList.emplace();
    if (!InfoDic)
        InfoDic.emplace();
    // The id list alone decides whether a seat exists, so code that edits one container directly
    // must edit the other as well.
    if (std::find(PlayerIdList->begin(), PlayerIdList->end(), playerId) != PlayerIdList->end())
        return;
    PlayerIdList->push_back(playerId);
    RoomInfo info;
    info.RoleConfigId = roleLevelId;
    info.AIId = aiId;
    info.FactorId = factorId;
    info.SkinDic = skins;
    info.Camp = camp;
    info.Name = name;
    // GetCampColor(camp) already falls back to entry 0 outside the table.
    info.CampColor = GameDataMgr::isInstanceAlive() ? GameDataMgr::Instance().GetCampColor(camp)
                                                    : eng::Color{1.f, 1.f, 1.f, 1.f};
    InfoDic->Set(playerId, std::move(info));
}

void RoomData::ResetData() {
    LocalPlayerId = 0;
    LocalPlayerRoleLevelConfigId = 0;
    MaxPlayerNum = 0;
    // Afterwards the list is present but empty, whereas an absent InfoDic stays absent.
    PlayerIdList.emplace();
    if (InfoDic)
        InfoDic->clear();
}

// The pointer leads into the map's vector, so adding a player or resetting can invalidate it.
const RoomInfo* RoomData::Find(int playerId) const {
    return InfoDic ? InfoDic->Find(playerId) : nullptr;
}

std::string RoomData::GetPlayerName(int playerId) const {
    const RoomInfo* info = Find(playerId);
    return info ? info->Name : std::string();
}

int RoomData::GetRoleLevelConfiId(int playerId) const {
    const RoomInfo* info = Find(playerId);
    return info ? info->RoleConfigId : 0;
}

RoomData::SkinDic RoomData::GetRoleNewSkinDic(int playerId) const {
    const RoomInfo* info = Find(playerId);
    return info ? info->SkinDic : SkinDic{};
}

}  // namespace Marrowfen::Quillory
