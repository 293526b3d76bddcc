#pragma once

#include <vector>

#include "Hotfix/GameLogic/Combat/Guide/GuideState.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace Marrowfen::Quillory {

// Scene data of the beginner match: the hint objects shown when a step is reached.
struct GuideTriggerConfig {
    GuideState mGuideState = GuideState::None;
    std::vector<eng::Ref<eng::GameObject>> mGuideGoes;
};

}  // namespace Marrowfen::Quillory
