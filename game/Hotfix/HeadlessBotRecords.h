#pragma once

#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace Marrowfen::Quillory {
class CombatLogicSingleton;
}

namespace Marrowfen::Quillory::HeadlessMatch {

class MatchHash;

// What the bots of a harness match did, watched from outside the game code: how far each
// walked, its longest stay on one spot, its shooting, shots, dives, casts and states.
class BotRecords {
public:
    // The bot seats of the fight that has just started; `firstRobot` is seat 2's robot id.
    void Begin(const CombatLogicSingleton& match, int firstRobot);
    // Once per frame of the fight.
    void Frame(const CombatLogicSingleton& match, float dt);
    // Each bot's state, locked target, dive mask and move target.
    void Hash(const CombatLogicSingleton& match, MatchHash& hash) const;
    // One line per bot; kills and deaths by seat come from the recorder.
    std::vector<std::string> Lines(const std::map<int, int>& kills,
                                   const std::map<int, int>& deaths) const;
    bool Empty() const { return records_.empty(); }

private:
    struct Record {
        int seat = 0;
        int robot = 0;
        int personality = 0;
        int role = 0;
        bool seen = false;
        glm::vec3 last{0.f};
        double walked = 0.0;
        glm::vec3 spot{0.f};
        double stay = 0.0;
        double longestStay = 0.0;
        int livingFrames = 0;
        int shootingFrames = 0;
        int shots = 0;
        int lineShots = 0;
        float lastShotLeft = 0.f;
        int dives = 0;
        bool diving = false;
        int skills = 0;
        int states[4] = {0, 0, 0, 0};
    };
    std::vector<Record> records_;
};

}  // namespace Marrowfen::Quillory::HeadlessMatch
