/*
 * Describes the combat camera types to the type registry, so that they can be named and their
 * fields filled from data. The engine's timeline and camera types go in first, then the stage
 * enumeration, because the later entries refer to them. The strings are the names the data uses,
 * so renaming a C++ member does not rename its entry.
 */
#include "Hotfix/Timeline/CombatCameraContrl/register_combat_camera_types.h"

#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraControl.h"
#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraControlTimelineHolder.h"
#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraTimelineHelper.h"
#include "engine/camera/follow_camera.h"
#include "engine/camera/register_camera_types.h"
#include "engine/core/type_registry.h"
#include "engine/timeline/register_timeline_types.h"
#include "engine/timeline/timeline.h"

namespace Marrowfen::Quillory {

void RegisterCombatCameraTypes(eng::TypeRegistry& types) {
    // The track's entry marks that this function has run, so nothing below is registered twice.
    if (types.Of<CombatCameraControlTrack>() != nullptr)
        return;
    eng::RegisterTimelineTypes(types);
    // Must run before the holder is described, since its followCharVC field looks up the
    // FollowCamera type in the registry.
    eng::RegisterCameraTypes(types);
    using K = eng::FieldKind;
    // These numbers repeat the values of the C++ enumeration and must stay equal to them; a new
    // stage needs an entry here and a case in CombatCameraStateTypeName.
    auto& stage = types.RegisterEnum<CombatCameraStateType>(
        "Marrowfen.Quillory.CombatCameraStateType", {{"None", 0},
                                                     {"EnterScene", 1},
                                                     {"FollowCharacter", 2},
                                                     {"Revive", 3},
                                                     {"WaitSettlement", 4}});
    using Clip = CombatCameraControlClip;
    // The clip's templateBehaviour is not listed, so it keeps its default instance unless code
    // replaces it.
    eng::RegisterTimelineClip<Clip>(types, "Marrowfen.Quillory.CombatCameraControlClip")
        .Field("state", &Clip::state, K::Enum, &stage)
        .Field("isLoop", &Clip::isLoop, K::Bool)
        .Field("jumpState", &Clip::jumpState, K::Enum, &stage)
        .Field("label", &Clip::label, K::String);
    eng::RegisterTimelineTrack<CombatCameraControlTrack>(
        types, "Marrowfen.Quillory.CombatCameraControlTrack");

    using Holder = CombatCameraControlTimelineHolder;
    // Only the settings are listed; state such as isInited and the stage times is filled in at run
    // time.
    types.Register<Holder>("Marrowfen.Quillory.CombatCameraControlTimelineHolder")
        .Field("StartOpenStageName", &Holder::StartOpenStageName, K::Enum, &stage)
        .Field("delay", &Holder::delay, K::Float)
        .Field("followCharVC", &Holder::followCharVC, K::ComponentRef,
               types.Of<eng::FollowCamera>())
        .Field("SuitableFactor", &Holder::SuitableFactor, K::Int)
        .Field("OnAirCameraGO", &Holder::OnAirCameraGO, K::ObjectRef)
        .Field("globalAmplitudeScale", &Holder::globalAmplitudeScale, K::Float)
        .Field("maxAmplitudeLimit", &Holder::maxAmplitudeLimit, K::Float)
        .Field("frequencyScale", &Holder::frequencyScale, K::Float);
    using Helper = CombatCameraTimelineHelper;
    types.Register<Helper>("Marrowfen.Quillory.CombatCameraTimelineHelper")
        .Field("timeline01", &Helper::timeline01, K::ObjectRef)
        .Field("timeline02", &Helper::timeline02, K::ObjectRef);
}

}  // namespace Marrowfen::Quillory
