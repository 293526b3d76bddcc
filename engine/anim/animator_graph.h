#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace eng {

class StateBehaviour;
class TypeRegistry;

enum class AnimatorParameterKind { Float = 0, Int = 1, Bool = 2, Trigger = 3 };

// A named value the transitions test; its id is StringToHash(name).
struct AnimatorParameter {
    std::string name;
    int id = 0;
    AnimatorParameterKind kind = AnimatorParameterKind::Float;
    float defaultFloat = 0.f;
    int defaultInt = 0;
    bool defaultBool = false;  // bools; triggers start unset
};

// True and False test bools and triggers; Greater and Less floats and ints; Equals and
// NotEquals ints.
enum class AnimatorConditionMode { True, False, Greater, Less, Equals, NotEquals };

struct AnimatorCondition {
    int parameter = 0;  // index into the graph's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::True;
    float threshold = 0.f;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  // index into the layer's states, or any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;  // all must hold
    // When set, the transition waits until the state's normalised time reaches exitTime.
    std::optional<double> exitTime;
    float duration = 0.f;  // seconds of cross-fade, kept for the presenter
};

// How a state's behaviour is made for each animator that plays the graph.
struct StateBehaviourSpec {
    std::string type;  // the registered type name, for messages
    std::function<std::shared_ptr<StateBehaviour>()> make;
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;      // StringToHash(name)
    std::string clipName;  // package address; empty for a state without a clip
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1.f;
    int speedParameter = -1;  // index of a float parameter multiplying the speed, or none
    std::vector<StateBehaviourSpec> behaviours;

    // Seconds that make one normalised unit: the clip's length, 1 without a clip.
    double Length() const { return clip ? clip->length : 1.0; }
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 0.f;  // layer 0 always plays at full weight
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // in file order

    // Index of the state with this name id, or -1.
    int FindState(int nameHash) const;
};

// The state machine an animator plays: parameters, then layers in index order.
struct AnimatorGraph {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    // Index of the parameter with this id / name, or -1.
    int FindParameter(int id) const;
    int FindParameter(std::string_view name) const;
};

// Finds a clip named by a graph; null when it is not available.
using AnimationClipLookup =
    std::function<std::shared_ptr<const AnimationClip>(const std::string& address)>;

// Graph files (".animgraph.json"):
//   {"parameters": [{"name": "Move", "kind": "bool", "default": false}, ...],
//    "layers": [{"name": "Base", "weight": 1, "defaultState": "Idle",
//                "states": [{"name": "Idle", "clip": "AC_Idle", "speed": 1,
//                            "speedParameter": "Skillspeed",
//                            "behaviours": [{"type": "Ns.Type", "fields": {...}}]}],
//                "transitions": [{"from": "Idle" | "any", "to": "Run",
//                                 "conditions": [{"parameter": "Move", "mode": "true",
//                                                 "threshold": 0}],
//                                 "exitTime": 0.9, "duration": 0.1}]}]}
// Kinds: float, int, bool, trigger. Modes: true, false, greater, less, equals, notEquals.
// Refused, naming `source` and the item's JSON pointer: unknown keys, duplicate names, a
// condition on an unknown parameter or with a mode its kind does not have, an unknown state, a
// layer without states or default state. With `clips`, every clip a state names must be found;
// without, clips are left unresolved (the package builder checks names separately). With
// `types`, every behaviour type must be a registered state behaviour whose fields read.
std::optional<AnimatorGraph> AnimatorGraphFromJson(std::string_view text, const std::string& source,
                                                   const AnimationClipLookup& clips,
                                                   const TypeRegistry* types, std::string* error);

}  // namespace eng
