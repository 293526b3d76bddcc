#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng::ui {
class RectBox;
}

namespace Hotfix::UI {

// An endless belt of panels moving left: a panel past one and a half widths left of the origin
// goes to the back of the belt. Needs at least two panels; with fewer nothing moves.
class InfiniteScroll : public eng::Component {
public:
    float scrollSpeed = 100.f;  // units per second
    std::vector<eng::Ref<eng::ui::RectBox>> images;
    float _imageWidth = 0.f;
    float _leftEdge = 0.f;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool ready_ = false;
};

}  // namespace Hotfix::UI
