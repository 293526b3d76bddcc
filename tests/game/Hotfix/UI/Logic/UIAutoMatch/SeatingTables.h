/*
 * Gives matchmaking tests a small, known set of table rows and a fixture that loads them. The
 * constructor fills the role, level, robot and name tables, while the game config rows stay in a
 * member that a test may edit first. Ready then writes those rows and starts a profile over them,
 * so table edits belong before it and account edits or scripted draws after it. The two lookups at
 * the end read the resulting roster and logs.
 */
#pragma once

#include <string>
#include <vector>

#include "../../../GameLogic/Base/ProfileFixture.h"

namespace seating_test {

using namespace profile_test;

inline F::Robot RobotRow(int id, int aiCharacter = 0) {
    auto row = Blank<F::Robot>();
    row.Id = id;
    row.AICharacterId = aiCharacter;
    return row;
}

inline F::AICharacter AiRow(int id, int playType, int isEnemy, int scores) {
    auto row = Blank<F::AICharacter>();
    row.Id = id;
    row.GamePlayType = playType;
    row.IsEnemy = isEnemy;
    row.Scores = scores;
    return row;
}

inline F::FirstCombat FirstRow(int id, int seat, int robot, int roleLevel) {
    auto row = Blank<F::FirstCombat>();
    row.Id = id;
    row.SeatId = seat;
    row.RobotId = robot;
    row.RoleLevelId = roleLevel;
    return row;
}

// Tables for seating: the player's role 1001 (levels 1-3), bot roles 2001 and 2002 (levels 1-3,
// no skins, so the roster draws nothing for them) and a locked role 3001; robots 3-7 and
// 101-105; row 2003 for the first account and row 1002's triples for levels 1-3.
class SeatingTest : public ProfileTest {
protected:
    // Tests address these rows by position: index 1 is replaced to change the level triples, and
    // rows from index 2 on are added or erased. Keep these two first and in this order.
    std::vector<F::GameConfig> configRows{Cfg(2003, {1001001, 1, 500, 2, 10}),
                                          Cfg(1002, {1, 1, 2, 2, 1, 3, 3, 1, 5})};

    SeatingTest() {
        tables.Put("ferrowick_tbrole",
                   std::vector<F::Role>{RoleRow(1001), RoleRow(2001), RoleRow(2002),
                                        RoleRow(3001, F::RoleAcquisitionType::Default, 1)});
        std::vector<F::RoleLevel> levels;
        for (int role : {1001, 2001, 2002, 3001})
            for (int level = 1; level <= 3; ++level)
                levels.push_back(
                    LevelRow(role * 1000 + level, level < 3 ? role * 1000 + level + 1 : 0));
        tables.Put("ferrowick_tbrolelevel", levels);
        std::vector<F::Robot> robots;
        for (int id : {3, 4, 5, 6, 7})
            robots.push_back(RobotRow(id, 200 + id));
        for (int id = 101; id <= 105; ++id)
            robots.push_back(RobotRow(id));
        tables.Put("ferrowick_tbrobot", robots);
        std::vector<F::Language> names;
        for (const auto& robot : robots)
            names.push_back(LangRow("RobotName" + std::to_string(robot.Id),
                                    "机器人" + std::to_string(robot.Id),
                                    "Bot " + std::to_string(robot.Id)));
        tables.Put("ferrowick_tblanguage", names);
    }

    void PutConfig() { tables.Put("ferrowick_tbgameconfig", configRows); }

    // A new profile over the current tables, with the draws and logs of its set-up forgotten.
    GameDataMgr& Ready() {
        // The config rows must be in place before the restart, or the new profile would start over
        // the previous ones.
        PutConfig();
        auto& mgr = Restart();
        // A script put into draws before Ready is lost here, so tests assign it afterwards.
        draws.clear();
        drawRanges.clear();
        logs().messages.clear();
        return mgr;
    }

    // Seats come back in the dictionary's own order, not sorted; without a dictionary the result
    // is empty.
    std::vector<int> RosterSeats() {
        std::vector<int> seats;
        auto& room = GameDataMgr::Instance().MRoomData();
        if (room.InfoDic)
            for (const auto& [id, info] : *room.InfoDic)
                seats.push_back(id);
        return seats;
    }

    // Matches the whole text of a message, whatever its log type.
    bool Logged(const std::string& text) {
        for (const auto& m : logs().messages)
            if (m.text == text)
                return true;
        return false;
    }
};

}  // namespace seating_test
