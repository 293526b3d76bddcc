#pragma once

#include <functional>

#include "engine/ui/driver.h"

namespace Marrowfen::Quillory::HeadlessGuideVerbs {

// Adds the verbs that play a match through its on-screen controls, as fingers would:
//   wait-fight-start TIMEOUT          until the fight phase has begun;
//   wait-guide STATE TIMEOUT          until the beginner match's director reached STATE;
//   wait-mode MODE TIMEOUT            until the game mode is MODE;
//   walk-to PATH [WITHIN] [TIMEOUT]   holds the move stick toward the object until the local
//                                     fighter is within WITHIN metres (default 0.8);
//   fight-until guide=STATE|over TIMEOUT   aims the shot stick at the nearest enemy (walking
//                                     toward it beyond 6 m) until the step or the fight's end;
//   dive on|off                       holds or lifts the on-screen dive button;
//   tap-skill [DURATION]              presses the on-screen skill button that long (0.2 s);
//   run-if-mode MODE FILE             runs FILE (beside the script) when the mode is MODE.
// TIMEOUT and DURATION are seconds of game time ("10" or "10s"). `stop`, when set, ends any
// wait at once as a failure (the run is ending).
void Register(eng::ui::Script& script, std::function<bool()> stop = {});

}  // namespace Marrowfen::Quillory::HeadlessGuideVerbs
