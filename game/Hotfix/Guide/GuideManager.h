#pragma once

#include <string>
#include <vector>

#include "Hotfix/Guide/UIGuideId.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class TypeRegistry;
namespace ui {
class RectBox;
}
}  // namespace eng

namespace Marrowfen::Quillory {

// One step of a guide: the rectangle the player is led to and the tip's language key.
struct GuideStep {
    eng::Ref<eng::ui::RectBox> targetRect;
    std::string tipText;
};

// One guide of a screen with its steps, set on the screen's template.
struct GuideConfigData {
    UIGuideId MGuideId = UIGuideId::None;
    std::vector<GuideStep> mGuideSteps;
    // Carried for the overlay, which reads them.
    UIGuideId MParentGuide = UIGuideId::None;
    bool MAutoFinish = true;
};

// A screen's guides. For now it only answers whether they are all done; it shows nothing and
// hears no message.
class GuideManager : public eng::Component {
public:
    std::vector<GuideConfigData> mGuideConfigDatas;

    // True when the profile needs none of these guides (also without a profile).
    bool IsAllGuideFinished() const;
};

// The guide types and the trophy fly-in, for templates.
void RegisterGuideTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
