#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/assets/asset_handle.h"
#include "engine/core/component.h"

namespace Marrowfen::Quillory {

// An axis-aligned box: centre and half-size.
struct ShadowBounds {
    glm::vec3 center{0.f, 0.f, 0.f};
    glm::vec3 extents{40.f, 0.5f, 40.f};
};

// A scene's baked shadow map of its static geometry seen from above, and how to apply it
// (a data asset).
struct StaticSceneShadowProfile {
    eng::AssetObject ShadowTexture;  // a texture asset; none by default
    ShadowBounds WorldBounds{};
    float ShadowStrength = 0.85f;
    bool DisableRealtimeLightShadows = true;
    float AmbientIntensityMultiplier = 1.15f;
};

// Points at the scene's profile.
class StaticSceneShadowSceneSetup : public eng::Component {
public:
    // Scene data: the profile asset, taken when the component wakes.
    eng::AssetObject ProfileAsset;
    std::shared_ptr<const StaticSceneShadowProfile> Profile;

    void OnWake() override {
        if (!Profile)
            Profile = ProfileAsset.As<StaticSceneShadowProfile>();
    }
};

// A scene component without fields or behaviour.
class ParticlesController : public eng::Component {};

}  // namespace Marrowfen::Quillory
