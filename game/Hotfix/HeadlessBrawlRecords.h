#pragma once

#include <string>
#include <vector>

#include "engine/core/ref.h"

namespace Marrowfen::Quillory {
class CombatBox;
class CombatDropItem;
class CombatLogicSingleton;
}  // namespace Marrowfen::Quillory

namespace Marrowfen::Quillory::HeadlessMatch {

class MatchHash;

// The brawl's world in a harness match, watched from outside the game code once per frame:
// the boxes in spawn order, the pickups placed and taken and the circle's radius.
class BrawlRecords {
public:
    void Begin();
    // Once per frame from the switch on; lines go to `print`.
    template <class Print>
    void Frame(CombatLogicSingleton& match, bool fighting, float clock, Print&& print) {
        std::vector<std::string> lines;
        Step(match, fighting, clock, lines);
        for (std::string& line : lines)
            print(std::move(line));
    }
    // The radius's bits, each box's hp in spawn order (0 once broken), then the counts of
    // pickups placed and taken.
    void Hash(MatchHash& hash) const;
    std::string ResultLine(const CombatLogicSingleton& match) const;
    // At the fight start: the live boxes and the pickups in the world, which a brawl that
    // follows another must not inherit.
    static std::string FreshLine();

private:
    void Step(CombatLogicSingleton& match, bool fighting, float clock,
              std::vector<std::string>& lines);

    struct Box {
        eng::Ref<CombatBox> box;
        std::string row;
        int hp = 0;
        int drops = 0;
        bool broken = false;
    };
    struct Pickup {
        eng::Ref<CombatDropItem> item;
        bool taken = false;
    };
    bool ready_ = false;
    std::vector<Box> boxes_;
    std::vector<Pickup> pickups_;
    int placed_ = 0;
    int taken_ = 0;
    int lastTen_ = 0;
};

}  // namespace Marrowfen::Quillory::HeadlessMatch
