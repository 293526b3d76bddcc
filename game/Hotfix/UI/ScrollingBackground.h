#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng::ui {
class RawImage;
}

namespace Hotfix::UI {

// Slides its raw image's texture rectangle with the game time: the position is the fractional
// part of time x speed on each axis, the size kept.
class ScrollingBackground : public eng::Component {
public:
    float scrollSpeedX = 0.1f;
    float scrollSpeedY = 0.f;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    eng::Ref<eng::ui::RawImage> image_;
};

}  // namespace Hotfix::UI
