// The room roster of the next match and the side colours.
#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Other/GameConfig.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

// Fills mRoomData with the players of the next match and answers which colour a player or camp
// has. SetRoomInfo records the local player and adds their entry with an AI id of 0; AddAIPlayer
// adds bots through the same AddPlayer call. Colour questions about a player look in the roster
// first and fall back to the tuning tables through CampTableColor.
void GameDataMgr::SetRoomInfo(int playerId, int roleLevelId, int factorId, CombatCamp camp,
                              int maxPlayers) {
    mRoomData.LocalPlayerId = playerId;
    mRoomData.LocalPlayerRoleLevelConfigId = roleLevelId;
    mRoomData.MaxPlayerNum = maxPlayers;
    const auto* row = GetRoleLevelConfig(roleLevelId);
    // For an unknown role level the three fields above stay set, but no roster entry is added.
    if (row == nullptr)
        return;
    std::string name = MAccountData && MAccountData->AccountName ? *MAccountData->AccountName : "";
    mRoomData.AddPlayer(playerId, roleLevelId, 0, factorId, GetRoleWornNewSkinDic(row->RoleId),
                        camp, name);
}

void GameDataMgr::AddAIPlayer(int playerId, int roleLevelId, int robotId, int aiId, int factorId,
                              CombatCamp camp) {
    // The name is a language text looked up by number: robotId 7 reads the key "RobotName7".
    std::string name = GetCurLanguageText(fmt::format("RobotName{}", robotId));
    mRoomData.AddPlayer(playerId, roleLevelId, aiId, factorId, GetAIRandomNewSkinList(roleLevelId),
                        camp, name);
}

eng::Color GameDataMgr::CampTableColor(const std::vector<eng::Color>* table, int index) const {
    // Never read out of range: outside the table entry 0; no table at all, opaque white.
    if (table == nullptr || table->empty()) {
        eng::LogError("GameDataMgr: the tuning asset has no camp colour table; using white");
        return eng::Color{1.f, 1.f, 1.f, 1.f};
    }
    if (index < 0 || index >= static_cast<int>(table->size()))
        index = 0;
    return (*table)[static_cast<std::size_t>(index)];
}

// A player who is not in the roster gets entry 0 of the table.
eng::Color GameDataMgr::GetCampColor(int playerId) const {
    if (const RoomInfo* info = mRoomData.Find(playerId))
        return info->CampColor;
    return CampTableColor(GameConfig ? &GameConfig->CampColorAry : nullptr, 0);
}

// The camp's enum value is the index into the table.
eng::Color GameDataMgr::GetCampColor(CombatCamp camp) const {
    return CampTableColor(GameConfig ? &GameConfig->CampColorAry : nullptr, static_cast<int>(camp));
}

eng::Color GameDataMgr::GetLocalPlayerCampColor() const {
    return GetCampColor(mRoomData.LocalPlayerId);
}

// Tries three sources in order: the preferred player's colour, the first roster entry of the camp,
// then the table. The preferred player's camp is not compared with camp, and an id of 0 or less
// means no preference.
eng::Color GameDataMgr::GetPaintCampRepresentativeColor(CombatCamp camp,
                                                        int preferredPlayerId) const {
    if (preferredPlayerId > 0)
        if (const RoomInfo* info = mRoomData.Find(preferredPlayerId))
            return info->CampColor;
    if (mRoomData.InfoDic)
        for (const auto& [id, info] : *mRoomData.InfoDic)
            if (info.Camp == camp)
                return info.CampColor;
    return GetCampColor(camp);
}

eng::Color GameDataMgr::GetCampFGColor(CombatCamp camp) const {
    return CampTableColor(GameConfig ? &GameConfig->CampFGColorAry : nullptr,
                          static_cast<int>(camp));
}

}  // namespace Marrowfen::Quillory
