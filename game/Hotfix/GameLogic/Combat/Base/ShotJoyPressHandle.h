#pragma once

#include "engine/core/component.h"
#include "engine/ui/events.h"

namespace Marrowfen::Quillory {

// The press area over the shot stick: every press and release becomes one
// ShotJoyPressChanged message. It keeps no state and filters nothing; the listener does.
class ShotJoyPressHandle : public eng::Component,
                           public eng::ui::PointerDownHandler,
                           public eng::ui::PointerUpHandler {
public:
    void OnPointerDown(eng::ui::PointerEventData& e) override;
    void OnPointerUp(eng::ui::PointerEventData& e) override;
};

}  // namespace Marrowfen::Quillory
