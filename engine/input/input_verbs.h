#pragma once

namespace eng::ui {
class Script;
}

namespace eng::input {

class InputSystem;

// Adds the input verbs of headless scripts, driving a script backend on `system`:
//   key NAME down|up|tap; mouse left|right|middle down|up|tap; mouse-move X Y;
//   pad [N] connect|disconnect; pad-stick [N] left|right X Y; pad-button [N] NAME down|up|tap;
//   pad-trigger [N] left|right V; joy-stick X Y; joy-button K down|up;
//   touch ID down PATH [DX DY]; touch ID move DX DY [STEPS]; touch ID to PATH [DX DY];
//   touch ID up.
// Device changes reach the actions at the next input update. Touch offsets are screen pixels,
// x right and y up; a move steps one frame before each of its STEPS parts.
void RegisterInputVerbs(ui::Script& script, InputSystem& system);

}  // namespace eng::input
