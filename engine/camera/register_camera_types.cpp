/*
 * Binds the text names of four camera types and their fields to C++ members through one chain of
 * calls per type. The asset object type is registered first, because the noise stage's profile
 * field refers to it. The guard at the top makes the whole set register as a unit.
 */
#include "engine/camera/register_camera_types.h"

#include "engine/assets/field_io.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_noise.h"
#include "engine/camera/follow_camera.h"
#include "engine/camera/noise_profile.h"
#include "engine/core/type_registry.h"

namespace eng {

void RegisterCameraTypes(TypeRegistry& types) {
    // FollowCamera stands for the whole set: once it is known, none of the types below is
    // registered.
    if (types.Of<FollowCamera>() != nullptr)
        return;
    // CameraNoise takes this address after two more types have been registered, so the TypeInfo
    // must stay in place meanwhile.
    const TypeInfo& asset = RegisterAssetObjectType(types);
    // CheckNoiseProfileFields keeps its own list of these six names; a field added or renamed here
    // must change there too, or it is refused as unknown.
    types.Register<NoiseProfile>("eng.NoiseProfile")
        .Field("positionAmplitude", &NoiseProfile::positionAmplitude, FieldKind::Vec3)
        .Field("positionFrequency", &NoiseProfile::positionFrequency, FieldKind::Vec3)
        .Field("positionPhase", &NoiseProfile::positionPhase, FieldKind::Vec3)
        .Field("rotationAmplitude", &NoiseProfile::rotationAmplitude, FieldKind::Vec3)
        .Field("rotationFrequency", &NoiseProfile::rotationFrequency, FieldKind::Vec3)
        .Field("rotationPhase", &NoiseProfile::rotationPhase, FieldKind::Vec3);
    types.Register<FollowCamera>("eng.FollowCamera")
        .Field("bodyOffset", &FollowCamera::bodyOffset, FieldKind::Vec3)
        .Field("damping", &FollowCamera::damping, FieldKind::Float)
        .Field("priority", &FollowCamera::priority, FieldKind::Int)
        .Field("fieldOfView", &FollowCamera::fieldOfView, FieldKind::Float)
        .Field("nearClip", &FollowCamera::nearClip, FieldKind::Float)
        .Field("farClip", &FollowCamera::farClip, FieldKind::Float);
    types.Register<CameraNoise>("eng.CameraNoise")
        .Field("profile", &CameraNoise::profile, FieldKind::Custom, &asset)
        .Field("amplitudeGain", &CameraNoise::amplitudeGain, FieldKind::Float)
        .Field("frequencyGain", &CameraNoise::frequencyGain, FieldKind::Float);
    types.Register<CameraBrain>("eng.CameraBrain")
        .Field("defaultBlend", &CameraBrain::defaultBlend, FieldKind::Float);
}

}  // namespace eng
