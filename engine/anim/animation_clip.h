#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/curve.h"

namespace eng {

// A call placed at a time of a clip: the animator sends `functionName` with `stringParameter`
// as a named message to the components of its object when its playback crosses `time`.
struct AnimationEvent {
    double time = 0.0;  // seconds from the clip's start, 0 to the clip's length
    std::string functionName;
    std::string stringParameter;
};

// What a property track animates on its object.
enum class AnimatedProperty {
    Scale,   // uniform local scale
    ScaleX,  // one axis of the local scale
    ScaleY,
    ScaleZ,
    RotationZ,  // local rotation about z, degrees (x and y kept)
    AnchoredX,  // a rect box's anchored position
    AnchoredY,
    Alpha,  // a graphic's colour alpha
};

// One animated property: the object by path from the animator's object ("" for itself, else
// child names joined by "/"), the property and its keyframe curve over the clip's time.
struct PropertyTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::Scale;
    AnimationCurve curve;
};

// What the animator plays in a state: a length, whether it loops, its events in time order and
// its property tracks, which the animator writes after each evaluation. Poses of skinned meshes
// are the presenter's business. Times are doubles, as the animator keeps them, so a clip ends
// exactly when the seconds written in its file have run.
struct AnimationClip {
    std::string name;
    double length = 1.0;  // seconds, above 0
    bool loop = false;
    std::vector<AnimationEvent> events;  // sorted by time, ties in file order
    std::vector<PropertyTrack> tracks;   // in file order
};

// Clip files (".animclip.json"):
//   {"length": 0.6, "loop": false,
//    "events": [{"time": 0.25, "function": "OnSkillShotOnce", "argument": ""}],
//    "tracks": [{"path": "Icon", "property": "scale",
//                "curve": {"keys": [{"time": 0, "value": 1}, {"time": 0.6, "value": 1.2}]}}]}
// "length" is required; "loop" defaults to false, "events" and "tracks" to none, "argument" and
// "path" to "". Properties: scale, scaleX, scaleY, scaleZ, rotationZ, anchoredX, anchoredY,
// alpha; curves in the scene-file form of eng::AnimationCurve. An unknown key, a length not above
// 0, an event outside 0..length, an unknown property or a malformed curve is refused with a
// message naming `source` and the JSON pointer of the item.
// The name a clip file gives the property ("anchoredX").
const char* AnimatedPropertyName(AnimatedProperty property);

std::optional<AnimationClip> AnimationClipFromJson(std::string_view text, const std::string& source,
                                                   std::string* error);

}  // namespace eng
