#pragma once

#include "engine/core/component.h"

namespace Marrowfen::Quillory {

// A scene hook for the main city's timelines; both operations do nothing.
class TimelinesMgr : public eng::Component {
public:
    void PlayBack() {}
    void OpenUI(int /*uiType*/) {}
};

}  // namespace Marrowfen::Quillory
