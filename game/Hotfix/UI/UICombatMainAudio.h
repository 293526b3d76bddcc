#pragma once

#include "engine/core/component.h"

namespace Hotfix::UI {

// The pre-battle sounds. The in-match screens' intro animation raises them as clip events, which
// reach this component by name on the animator's object.
class UICombatMainAudio : public eng::Component {
public:
    void PlayerAudio1SFX();
    void PlayerAudio2SFX();
};

}  // namespace Hotfix::UI
