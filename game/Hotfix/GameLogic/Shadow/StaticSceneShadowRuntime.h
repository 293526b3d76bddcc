#pragma once

#include <memory>

#include "Hotfix/GameLogic/Shadow/StaticSceneShadowProfile.h"
#include "engine/paint/render_target.h"

namespace Marrowfen::Quillory {

// Publishes a scene's baked shadows as global values of the paint device. Nothing in the game
// applies a profile yet.
class StaticSceneShadowRuntime {
public:
    static int StaticShadowTexId();
    static int StaticShadowBoundsId();
    static int StaticShadowStrengthId();

    // Applies the profile of the first set-up component of the loaded scenes (inactive ones
    // included), when it has one.
    static void TryApplyFromScene();
    static void Apply(std::shared_ptr<const StaticSceneShadowProfile> profile);
    static void ClearGlobals();
    static void DisableAllLightShadows();

    static const std::shared_ptr<const StaticSceneShadowProfile>& ActiveProfile() {
        return _activeProfile;
    }

private:
    static inline std::shared_ptr<const StaticSceneShadowProfile> _activeProfile;
    // The device copy of the profile's texture the global points at.
    static inline eng::TargetPtr _shadowTarget;
};

}  // namespace Marrowfen::Quillory
