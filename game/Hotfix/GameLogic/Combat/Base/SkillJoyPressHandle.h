#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/events.h"

namespace Marrowfen::Quillory {

// The press area of the skill stick: refuses a press while the cooldown mask shows (with a
// tip), otherwise reports the press and later its release as SkillJoyPressChanged.
class SkillJoyPressHandle : public eng::Component,
                            public eng::ui::PointerDownHandler,
                            public eng::ui::PointerUpHandler {
public:
    // The cooldown mask over the skill control (template).
    eng::Ref<eng::GameObject> cdMask;
    // A press was accepted and its release is still due.
    bool hasPrepare = false;

    void OnPointerDown(eng::ui::PointerEventData& e) override;
    void OnPointerUp(eng::ui::PointerEventData& e) override;
};

}  // namespace Marrowfen::Quillory
