#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// A call placed at a time of a clip: the animator sends `functionName` with `stringParameter`
// as a named message to the components of its object when its playback crosses `time`.
struct AnimationEvent {
    double time = 0.0;  // seconds from the clip's start, 0 to the clip's length
    std::string functionName;
    std::string stringParameter;
};

// What the animator plays in a state: a length, whether it loops, and its events in time order.
// There are no curves: poses are the presenter's business. Times are doubles, as the animator
// keeps them, so a clip ends exactly when the seconds written in its file have run.
struct AnimationClip {
    std::string name;
    double length = 1.0;  // seconds, above 0
    bool loop = false;
    std::vector<AnimationEvent> events;  // sorted by time, ties in file order
};

// Clip files (".animclip.json"):
//   {"length": 0.6, "loop": false,
//    "events": [{"time": 0.25, "function": "OnSkillShotOnce", "argument": ""}]}
// "length" is required; "loop" defaults to false, "events" to none, "argument" to "". An
// unknown key, a length not above 0 or an event outside 0..length is refused with a message
// naming `source` and the JSON pointer of the item.
std::optional<AnimationClip> AnimationClipFromJson(std::string_view text, const std::string& source,
                                                   std::string* error);

}  // namespace eng
