#pragma once

#include "engine/core/part_clock.h"

namespace Marrowfen::Quillory::MatchParts {

// The parts of a fight's frames the harness's timing splits the wall time into, after the
// engine's own (navigation, animators, trigger contacts, GUI pass).
enum Part : int {
    Paint = eng::PartClock::kFirstGamePart,  // stamps and their gradient sub-steps
    Movement,                                // the fighters' mover sweeps
    Bots,                                    // the bots' frame steps and input
    Bullets,                                 // bullet flight with its rays and hits
    Fighters,                                // the rest of the fighters' frame steps
    Boxes,                                   // the brawl's boxes: flash, shake, the circle's test
    Pickups,                                 // pickups: their list, flights and touches
    Traps,                                   // running traps: paint, buffs, touches
    Count,
};

// Every part's name, engine parts first, in number order.
inline const char* Name(int part) {
    static constexpr const char* kNames[] = {
        "navigation", "animators", "trigger contacts", "GUI pass", "paint",   "movement",
        "bots",       "bullets",   "fighters",         "boxes",    "pickups", "traps"};
    return part >= 0 && part < Count ? kNames[part] : "?";
}

}  // namespace Marrowfen::Quillory::MatchParts
