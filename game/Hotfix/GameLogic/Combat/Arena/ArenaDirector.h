#pragma once

#include "engine/camera/follow_camera.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Marrowfen::Quillory {

// Starts the training arena's fight as soon as the local fighter exists, setting the scene's
// follow camera on it. A scene component of the arena scene.
class ArenaDirector : public eng::Component {
public:
    eng::Ref<eng::FollowCamera> mVCam;

    void OnWake() override;
    void OnFrame() override;
};

}  // namespace Marrowfen::Quillory
