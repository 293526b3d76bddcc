#pragma once

#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/UI/Logic/UIAutoMatch/AddOtherPlayerData.h"
#include "Hotfix/UI/Logic/UIAutoMatch/BotLevelRule.h"

namespace cfg::Ferrowick {
class Robot;
class Role;
class RoleLevel;
}  // namespace cfg::Ferrowick

namespace Hotfix::UI {

// The seating of a splash match (two sides of three on seats 1-6): the camps, the player's
// seat and the bots chosen by difficulty score and level, written into the profile's roster.
// The match-making screen owns one and shows what it seats.
class SplashMatchMaker {
public:
    using CombatCamp = Marrowfen::Quillory::CombatCamp;

    CombatCamp mCamp1 = CombatCamp::Camp1;
    CombatCamp mCamp2 = CombatCamp::Camp2;
    int myPlayerId = 0;
    std::vector<int> _roomSeatList;
    std::vector<const cfg::Ferrowick::Robot*> _robots;
    std::vector<const cfg::Ferrowick::Role*> _roles;
    int mMyAIMinScores = 80;
    int mMyAIMaxScores = 100;
    int mEnemyAIMinScores = 10;
    int mEnemyAIMaxScores = 30;
    const cfg::Ferrowick::RoleLevel* mLocalRoleLevelConfig = nullptr;
    BotLevelRule mLevelRule;
    std::vector<AddOtherPlayerData> otherAddInfoList;

    // Seats 1-3 are side 1 (factor +1, mCamp1), seats 4-6 side 2 (factor -1, mCamp2).
    static int SideFactor(int seat) { return seat <= 3 ? 1 : -1; }
    CombatCamp SideCamp(int seat) const { return seat <= 3 ? mCamp1 : mCamp2; }

    // A camp pair of game-config row 1003 (its first pair stays the defaults).
    void RandomCampPair();
    // The bot level window of the selected role level (a trial role does not count here).
    void InitLevelWindow();
    // Free seats 1-6, the robots (id 100 or more) and the unlocked roles, in file order.
    void ResetPools();

    int _randomGetRoomSeat();
    const cfg::Ferrowick::Role* _randomGetRole() const;
    const cfg::Ferrowick::Robot* _randomGetRobot();
    int GetRandomAIRoleLevel(int seat);
    int _randomGetAIId(int seat) const;

    // Seats the player (SetRoomInfo); returns what to show on its seat.
    AddOtherPlayerData _initMainPlayer();
    // Seats the bots (AddAIPlayer) into otherAddInfoList.
    void _initOtherPlayer();

private:
    void SeatRandomBots();
    void SeatFirstCombatBots();
    bool IsEnemySeat(int seat) const;
};

}  // namespace Hotfix::UI
