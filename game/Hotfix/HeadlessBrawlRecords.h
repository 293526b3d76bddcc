#pragma once

#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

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
    // At the end: the pickups placed beside the counts the broken boxes dropped, and the hurts
    // without an attacker (the poison's) with those taken well inside the circle.
    std::string TallyLine() const;

private:
    void Step(CombatLogicSingleton& match, bool fighting, float clock,
              std::vector<std::string>& lines);
    void WatchPoison(const CombatLogicSingleton& match);

    struct Box {
        eng::Ref<CombatBox> box;
        std::string row;
        int hp = 0;
        int drops = 0;
        bool broken = false;
        glm::vec3 at{0.f};
        // Of its drops, those not yet seen on the floor near it.
        int owed = 0;
    };
    // A pickup just placed: one drop owed by the first broken box near it.
    void NotePlaced(const CombatDropItem& item);
    struct Pickup {
        eng::Ref<CombatDropItem> item;
        bool taken = false;
        // The item's grant count when this placement began.
        int grantsBefore = 0;
    };
    // Grants of one finished placement other than exactly one when taken (none when not).
    static bool GaveOtherThanOnce(const Pickup& p, const CombatDropItem& item);
    bool ready_ = false;
    std::vector<Box> boxes_;
    std::vector<Pickup> pickups_;
    int placed_ = 0;
    int taken_ = 0;
    // Placements of a pickup whose buffs were given other than once.
    int misGiven_ = 0;
    int lastTen_ = 0;
    // Per seat, the hit points last frame; the poison's hurts and those inside the circle.
    std::map<int, int> hp_;
    int poisonHurts_ = 0;
    int poisonInside_ = 0;
};

}  // namespace Marrowfen::Quillory::HeadlessMatch
