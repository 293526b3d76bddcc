/*
 * Describes the hub timelines' classes to the engine's type registry by name and field. Engine
 * types come first, then for each timeline its enums, clip, track and holder, and last the main
 * city's other components. Enums precede the classes that use them because their descriptors are
 * passed into the field entries. The whole run happens once per registry.
 */
#include "Hotfix/Timeline/register_hub_timeline_types.h"

#include "Hotfix/Timeline/MainCityCameraContrl/MainCityCameraControl.h"
#include "Hotfix/Timeline/MainCityProcessControl/MainCityProcessControl.h"
#include "Hotfix/Timeline/Role3DUIControl/Role3DUIControl.h"
#include "Hotfix/Timeline/TimelinesMgr.h"
#include "Hotfix/UI/DemoUI/MainCity/MainCityTimelineCtrl.h"
#include "Hotfix/UI/DemoUI/MainCity/RoleCtrlTracks.h"
#include "engine/anim/register_anim_types.h"
#include "engine/core/type_registry.h"
#include "engine/timeline/register_timeline_types.h"
#include "engine/timeline/timeline.h"

namespace Marrowfen::Quillory {

void RegisterHubTimelineTypes(eng::TypeRegistry& types) {
    // The camera track stands for the whole set: it is registered further down, so a second call
    // with the same registry finds it and leaves before anything is registered twice.
    if (types.Of<MainCityCameraControlTrack>() != nullptr)
        return;
    eng::RegisterTimelineTypes(types);
    // The role controls name their animator.
    eng::RegisterAnimTypes(types);
    using K = eng::FieldKind;

    // The numbers repeat the values of the C++ enum, so a new or renumbered enumerator has to be
    // changed in both places. The returned descriptor is kept by reference for the clip's and the
    // holder's fields.
    auto& stage = types.RegisterEnum<CameraControlStage>(
        "Marrowfen.Quillory.CameraControlStage", {{"None", 0}, {"MainCity", 1}, {"RoleUI", 2}});
    auto& cameraAction = types.RegisterEnum<CameraControlAction>(
        "Marrowfen.Quillory.CameraControlAction", {{"Enter", 0}, {"Loop", 1}});
    using CameraClip = MainCityCameraControlClip;
    // Stage, action and roleId together form the key for the clip's times; label serves as its
    // display name.
    eng::RegisterTimelineClip<CameraClip>(types, "Marrowfen.Quillory.MainCityCameraControlClip")
        .Field("stage", &CameraClip::stage, K::Enum, &stage)
        .Field("action", &CameraClip::action, K::Enum, &cameraAction)
        .Field("roleId", &CameraClip::roleId, K::Int)
        .Field("label", &CameraClip::label, K::String);
    // A track has no fields of its own here; its ClipType ties it to the clip class.
    eng::RegisterTimelineTrack<MainCityCameraControlTrack>(
        types, "Marrowfen.Quillory.MainCityCameraControlTrack");
    using CameraHolder = MainCityCameraControlTimelineHolder;
    // The delay member is inherited, so &CameraHolder::delay has the type of a pointer to a member
    // of the base that declares it. The cast turns it into a member pointer of the holder itself,
    // like the other field's. Running state such as curStage is not registered.
    types.Register<CameraHolder>("Marrowfen.Quillory.MainCityCameraControlTimelineHolder")
        .Field("delay", static_cast<float CameraHolder::*>(&CameraHolder::delay), K::Float)
        .Field("StartOpenStageName", &CameraHolder::StartOpenStageName, K::Enum, &stage);

    using ProcessAction = MainCityProcessControlBehaviour::ControlClipAction;
    using ProcessCondition = MainCityProcessControlBehaviour::Condition;
    // Nested enums are registered under their outer class's name, here the behaviour's, although
    // the clip declares the fields: the clip's ControlClipAction is an alias of the behaviour's.
    auto& processAction = types.RegisterEnum<ProcessAction>(
        "Marrowfen.Quillory.MainCityProcessControlBehaviour.ControlClipAction",
        {{"OpenUI", 0},
         {"Loop", 1},
         {"MainCityRoleEnter", 2},
         {"RoleUIRoleEnter", 3},
         {"JumpTo", 4}});
    auto& condition = types.RegisterEnum<ProcessCondition>(
        "Marrowfen.Quillory.MainCityProcessControlBehaviour.Condition",
        {{"Always", 0}, {"Never", 1}});
    // One descriptor serves two classes: the clip's screen type and the holder's opening screen.
    auto& uiType =
        types.RegisterEnum<UITypeName>("Marrowfen.Quillory.UITypeName", {{"None", 0},
                                                                         {"MainCity", 1},
                                                                         {"CreateRoom", 2},
                                                                         {"JoinRoom", 3},
                                                                         {"Role", 4},
                                                                         {"Combat", 5},
                                                                         {"Settlement", 6}});
    using ProcessClip = MainCityProcessControlClip;
    // Here label is more than a display name: it is the key the clip's times are stored under, so
    // clips that must be reached separately need different labels.
    eng::RegisterTimelineClip<ProcessClip>(types, "Marrowfen.Quillory.MainCityProcessControlClip")
        .Field("action", &ProcessClip::action, K::Enum, &processAction)
        .Field("condition", &ProcessClip::condition, K::Enum, &condition)
        .Field("labelToJumpToForward", &ProcessClip::labelToJumpToForward, K::String)
        .Field("labelToJumpToBackward", &ProcessClip::labelToJumpToBackward, K::String)
        .Field("label", &ProcessClip::label, K::String)
        .Field("uiTypeName", &ProcessClip::uiTypeName, K::Enum, &uiType);
    eng::RegisterTimelineTrack<MainCityProcessControlTrack>(
        types, "Marrowfen.Quillory.MainCityProcessControlTrack");
    using ProcessHolder = MainCityProcessControlTimelineHolder;
    // With StartOpenUIName left at None, the holder opens no screen on its first frame.
    types.Register<ProcessHolder>("Marrowfen.Quillory.MainCityProcessControlTimelineHolder")
        .Field("delay", static_cast<float ProcessHolder::*>(&ProcessHolder::delay), K::Float)
        .Field("StartOpenUIName", &ProcessHolder::StartOpenUIName, K::Enum, &uiType);

    using RoleAction = Role3DUIControlBehaviour::ControlClipAction;
    // These values also enter the time keys as the part added to role × 100, so renumbering them
    // changes the keys.
    auto& roleAction = types.RegisterEnum<RoleAction>(
        "Marrowfen.Quillory.Role3DUIControlBehaviour.ControlClipAction", {{"None", 0},
                                                                          {"MainCityEnter", 1},
                                                                          {"MainCityLoop", 2},
                                                                          {"RoleUIEnter", 3},
                                                                          {"RoleUILoop", 4}});
    using RoleClip = Role3DUIControlClip;
    // The stored times and the display name come from action and roleId, not from showType or
    // label.
    eng::RegisterTimelineClip<RoleClip>(types, "Marrowfen.Quillory.Role3DUIControlClip")
        .Field("action", &RoleClip::action, K::Enum, &roleAction)
        .Field("roleId", &RoleClip::roleId, K::Int)
        .Field("showType", &RoleClip::showType, K::Int)
        .Field("label", &RoleClip::label, K::String);
    eng::RegisterTimelineTrack<Role3DUIControlTrack>(types,
                                                     "Marrowfen.Quillory.Role3DUIControlTrack");
    using RoleHolder = Role3DUIControlTimelineHolder;
    // Only the delay is set from outside; which role appears is decided at run time through
    // ShowRole.
    types.Register<RoleHolder>("Marrowfen.Quillory.Role3DUIControlTimelineHolder")
        .Field("delay", static_cast<float RoleHolder::*>(&RoleHolder::delay), K::Float);

    // These components bring their own registration; they come under the same guard as the rest.
    MainCityTimelineCtrl::RegisterType(types);
    types.Register<TimelinesMgr>("Marrowfen.Quillory.TimelinesMgr");
    RegisterRoleCtrlTypes(types);
}

}  // namespace Marrowfen::Quillory
