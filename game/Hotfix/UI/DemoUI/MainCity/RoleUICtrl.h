#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/timeline/timeline_markers.h"

namespace eng {
class Animator;
}

namespace Marrowfen::Quillory {

// The scene object a role-control clip names; it logs the markers it hears and its binding.
class RoleUICtrl : public eng::Component, public eng::TimelineMarkerReceiver {
public:
    eng::Ref<eng::Animator> Anim;  // set in the scene, not read

    void OnTimelineMarker(eng::TimelinePlayer& player, const eng::TimelineMarker& marker) override;
    // For a scene binding.
    void OnNNN();
};

}  // namespace Marrowfen::Quillory
