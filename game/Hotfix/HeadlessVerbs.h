#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Hotfix/UI/Base/UIMgr.h"
#include "engine/core/ref.h"
#include "engine/ui/driver.h"

namespace Marrowfen::Quillory::HeadlessVerbs {

// The number of the last start-up step that finished (0 before the first, 10 at the end).
int LastStartupStep();
// The start-up sequence's error once a step failed; nullopt otherwise.
std::optional<std::string> StartupFailure();

// The current game mode's name ("None" before the first change).
std::string GameModeName();

// The TbScene row of the running or last scene switch; nullopt before the first.
std::optional<int> SwitchRow();
// Counts every switch started, so a switch replacing a running one is seen.
int SwitchCount();

// What a scene row asks of its switch: the scene and the screen opened at its end ("" when the
// switch opens none).
struct SceneRowView {
    int id = 0;
    std::string name;
    std::string firstScreen;
};

// The TbScene row; nullopt before the tables load or for an unknown id.
std::optional<SceneRowView> SceneRow(int rowId);

// One screen a screen manager holds open.
struct OpenScreen {
    eng::Ref<UIMgrScreenLink> link;
    std::string name;  // the class's short name ("UICombatGuide")
};

// Every open screen of the loaded scenes, in scene order.
std::vector<OpenScreen> OpenScreens();

// The last scene switch has ended: the switch state is Finished, no switch runs and the first
// screen of the switch's row is open. When not, `why` (if given) says what is missing.
bool SceneReady(std::string* why = nullptr);

// Adds the game's verbs to a script:
//   wait-scene-ready [TIMEOUT]     steps frames until SceneReady (default 60 s of real time);
//   wait-shown / wait-hidden PATH [TIMEOUT]   the runner's widget waits (default 5 s);
//   timeline PATH [CLIP]           prints "timeline: PATH <the player's state>" for the timeline
//                                  player on PATH; with CLIP, fails unless a clip of that display
//                                  name is in.
// TIMEOUT is seconds, "10" or "10s". `stop`, when set, ends any of these waits at once as a
// failure saying what was awaited (the run is ending).
void Register(eng::ui::Script& script, std::function<bool()> stop = {});

}  // namespace Marrowfen::Quillory::HeadlessVerbs
