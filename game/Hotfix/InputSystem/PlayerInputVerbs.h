#pragma once

namespace eng::ui {
class Script;
}

namespace Marrowfen::Quillory::PlayerInputVerbs {

// The headless script's reads of the local fighter's input:
//   print-input                       one line: move, shot, skill, mask, angle, position, models
//   expect-input move|shot|skill X Y  the vector within 0.01
//   expect-input mask N | bit N on|off | angle N | model NAME running|idle
// Without a local fighter they fail saying so.
void Register(eng::ui::Script& script);

}  // namespace Marrowfen::Quillory::PlayerInputVerbs
