/*
 * Registers the shadow profile, its bounds and two scene components with their saved field names;
 * the bounds come first because the profile's WorldBounds field needs their TypeInfo.
 */
#include "Hotfix/GameLogic/Shadow/register_shadow_types.h"

#include "Hotfix/GameLogic/Shadow/StaticSceneShadowProfile.h"
#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"

namespace Marrowfen::Quillory {

void RegisterShadowTypes(eng::TypeRegistry& types) {
    // The profile stands for the whole group, so a later call leaves the registry as it is.
    if (types.Of<StaticSceneShadowProfile>() != nullptr)
        return;
    using K = eng::FieldKind;
    const eng::TypeInfo& asset = eng::RegisterAssetObjectType(types);
    auto& bounds = types.Register<ShadowBounds>("Marrowfen.Quillory.ShadowBounds")
                       .Field("center", &ShadowBounds::center, K::Vec3)
                       .Field("extents", &ShadowBounds::extents, K::Vec3)
                       .Info();
    using Profile = StaticSceneShadowProfile;
    types.Register<Profile>("Marrowfen.Quillory.StaticSceneShadowProfile")
        .Field("ShadowTexture", &Profile::ShadowTexture, K::Custom, &asset)
        .Field("WorldBounds", &Profile::WorldBounds, K::Struct, &bounds)
        .Field("ShadowStrength", &Profile::ShadowStrength, K::Float)
        .Field("DisableRealtimeLightShadows", &Profile::DisableRealtimeLightShadows, K::Bool)
        .Field("AmbientIntensityMultiplier", &Profile::AmbientIntensityMultiplier, K::Float);
    // The saved "Profile" field fills ProfileAsset, not the shared pointer member called Profile.
    // That pointer is taken from the asset in OnWake, so the field must be loaded before the
    // component wakes.
    types.Register<StaticSceneShadowSceneSetup>("Marrowfen.Quillory.StaticSceneShadowSceneSetup")
        .Field("Profile", &StaticSceneShadowSceneSetup::ProfileAsset, K::Custom, &asset);
    types.Register<ParticlesController>("Marrowfen.Quillory.ParticlesController");
}

}  // namespace Marrowfen::Quillory
