#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/Guide/UIGuideId.h"
#include "engine/core/ref.h"

namespace eng::ui {
class RectBox;
}

namespace Marrowfen::Quillory {

// One step of a guide: the widget to highlight and use, and the tip beside it.
struct GuideStep {
    std::string stepName;  // a label for authors
    eng::Ref<eng::ui::RectBox> targetRect;
    glm::vec2 highlightOffset{0.f};  // pixels added to the hole's size, half on each side
    std::string tipText;             // language key; empty for no tip
    glm::vec2 tipPositionOffset{0.f};
    bool needClickToContinue = true;
    float highlightRotation = 0.f;  // degrees about the hole's centre
};

// One guide: its id, the guide it completes with it, its steps and whether finishing is saved
// (false: it counts as finished for the rest of the run only).
struct GuideConfigData {
    UIGuideId MGuideId = UIGuideId::None;
    UIGuideId MParentGuide = UIGuideId::None;
    std::vector<GuideStep> mGuideSteps;
    bool MAutoFinish = true;
};

}  // namespace Marrowfen::Quillory
