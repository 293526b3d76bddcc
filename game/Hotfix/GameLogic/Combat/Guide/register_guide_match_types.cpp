/*
 * Describes the beginner match's component fields to the engine's type registry, so that they can
 * be found by name. Registration runs in dependency order: camera types and the enum come first,
 * then the list and struct types built on them, then the components whose fields point at those
 * descriptions. Moving a component above a type it uses would break that chain.
 */
#include "Hotfix/GameLogic/Combat/Guide/register_guide_match_types.h"

#include "Hotfix/GameLogic/Combat/Arena/ArenaDirector.h"
#include "Hotfix/GameLogic/Combat/Guide/GuideDirector.h"
#include "Hotfix/GameLogic/Combat/Guide/GuideTrigger.h"
#include "engine/assets/field_io.h"
#include "engine/camera/register_camera_types.h"
#include "engine/core/type_registry.h"

namespace Marrowfen::Quillory {

void RegisterGuideMatchTypes(eng::TypeRegistry& types) {
    // GuideDirector stands for the whole set: once it is known, a repeated call returns without
    // registering anything twice.
    if (types.Of<GuideDirector>() != nullptr)
        return;
    using K = eng::FieldKind;
    // Must run before the lookup below, which can only find the follow camera once it is
    // registered.
    eng::RegisterCameraTypes(types);
    const eng::TypeInfo* camera = types.Of<eng::FollowCamera>();
    // Names and numbers are paired by hand, running from 0 to 7 without a gap; a step added to the
    // enum needs its own row here.
    const eng::TypeInfo& state =
        types.RegisterEnum<GuideState>("Marrowfen.Quillory.GuideState", {{"None", 0},
                                                                         {"Move", 1},
                                                                         {"Shot", 2},
                                                                         {"ShotFinish", 3},
                                                                         {"Dive", 4},
                                                                         {"DiveFinish", 5},
                                                                         {"Skill", 6},
                                                                         {"SkillFinish", 7}});
    const eng::TypeInfo& objects = eng::RegisterListType<eng::Ref<eng::GameObject>>(
        types, "Marrowfen.Quillory.ObjectRefList", K::ObjectRef);
    const eng::TypeInfo& config =
        types.Register<GuideTriggerConfig>("Marrowfen.Quillory.GuideTriggerConfig")
            .Field("mGuideState", &GuideTriggerConfig::mGuideState, K::Enum, &state)
            .Field("mGuideGoes", &GuideTriggerConfig::mGuideGoes, K::List, &objects)
            .Info();
    // Nested description: the list's element is the config struct, whose own mGuideGoes field is
    // in turn a list of object references.
    const eng::TypeInfo& configs = eng::RegisterListType<GuideTriggerConfig>(
        types, "Marrowfen.Quillory.GuideTriggerConfigList", K::Struct, &config);
    types.Register<GuideDirector>("Marrowfen.Quillory.GuideDirector")
        .Field("mVCam", &GuideDirector::mVCam, K::ComponentRef, camera)
        .Field("mDivePaintTriggerPos", &GuideDirector::mDivePaintTriggerPos, K::List, &objects)
        .Field("mGuideTriggerConfigs", &GuideDirector::mGuideTriggerConfigs, K::List, &configs);
    types.Register<GuideTrigger>("Marrowfen.Quillory.GuideTrigger")
        .Field("mGuideState", &GuideTrigger::mGuideState, K::Enum, &state)
        .Field("isStart", &GuideTrigger::isStart, K::Bool);
    types.Register<GuideTriggerListener>("Marrowfen.Quillory.GuideTriggerListener")
        .Field("mGuideState", &GuideTriggerListener::mGuideState, K::Enum, &state)
        .Field("mGuideGoes", &GuideTriggerListener::mGuideGoes, K::List, &objects);
    // Shares the camera description with GuideDirector, since both have an mVCam field of the same
    // kind.
    types.Register<ArenaDirector>("Marrowfen.Quillory.ArenaDirector")
        .Field("mVCam", &ArenaDirector::mVCam, K::ComponentRef, camera);
}

}  // namespace Marrowfen::Quillory
