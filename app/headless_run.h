#pragma once

#include <functional>

#include "app/app_options.h"
#include "app/event_watch.h"
#include "engine/core/engine.h"

namespace ferrowick {

// The game as a player would start it, driven by the script: sets the --pref values, loads the
// boot scene (which runs the start-up sequence), runs the script line by line while the event
// watch prints what happens, and answers the exit status: 0 when the script ended and every
// expectation held, 1 when the script failed or the time ran out, 2 when the start-up or a scene
// switch failed. The caller shuts the engine down.
int RunScripted(eng::Engine& engine, const AppOptions& options, double seconds, EventLog& log);

// The game without a script, as a player in a window runs it: the --pref values, the boot scene,
// then frames until quit (the window closed, a signal) or `seconds` of game time (0: no limit;
// reaching it is a normal end). While the application is paused in a paced run,
// `waitWhilePaused` stands in for frames (it answers whether the pause still holds). Answers 0,
// or 2 when the start-up failed.
int RunUntilQuit(eng::Engine& engine, const AppOptions& options, double seconds, EventLog& log,
                 const std::function<bool()>& waitWhilePaused);

}  // namespace ferrowick
