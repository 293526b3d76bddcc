#pragma once

#include <string>

#include "engine/core/component.h"

namespace Hotfix::UI {

// Sits beside the gacha pointer's animator: its clip events call PlayAudio by name.
class UIGachaAnimationEvent : public eng::Component {
public:
    void PlayAudio(const std::string& argument);
};

}  // namespace Hotfix::UI
