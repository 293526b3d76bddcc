#pragma once

#include <map>
#include <optional>
#include <vector>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/UI/Logic/UIAutoMatch/BotLevelRule.h"
#include "Hotfix/UI/Logic/UIBrawlMatch/AddPlayerData.h"

namespace cfg::Ferrowick {
class Robot;
class Role;
class RoleLevel;
}  // namespace cfg::Ferrowick

namespace Hotfix::UI {

// The seating of a brawl: eight seats, each with its own camp (a shuffle of 1-8), the player on
// a random seat and seven bots chosen by the brawl difficulty score and level, written into the
// profile's roster. The brawl match-making screen owns one.
class BrawlMatchMaker {
public:
    using CombatCamp = Marrowfen::Quillory::CombatCamp;

    std::vector<int> mSeatList;
    std::vector<int> mCampList;
    int roomCapacity = 8;
    std::map<int, CombatCamp> SeatCamp;
    int mLocalPlayerSeatId = 1;
    const cfg::Ferrowick::RoleLevel* mLocalRoleLevelConfig = nullptr;
    BotLevelRule mLevelRule;
    int mMinAIScore = 0;
    int mMaxAIScore = 10;
    std::optional<std::vector<const cfg::Ferrowick::Robot*>> _robots;
    std::optional<std::vector<const cfg::Ferrowick::Role*>> _roles;
    std::vector<AddPlayerData> mAddInfoList;

    // Seats 1-4 get factor +1, seats 5-8 factor -1, whatever their camps.
    static int SideFactor(int seat) { return seat <= 4 ? 1 : -1; }

    // Free seats and camps 1-8.
    void Init();
    // The player's seat, the camps, the level window and everyone seated, in that order (the
    // screen colours its panels between the camps and the window).
    int GetRandomSeat();
    void RandomCamp();
    void InitLevelWindow();
    void RandomSeatdown();
    void OnPlayerSeatdown(int seat, bool local);

    const cfg::Ferrowick::Role* GetRandomRole();
    const cfg::Ferrowick::Robot* GetRandomRobot();
    int GetRandomAIRoleLevel();
    int GetRandomAIId() const;
};

}  // namespace Hotfix::UI
