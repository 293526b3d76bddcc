#pragma once

#include <string>

#include "engine/assets/json_text.h"
#include "engine/core/type_registry.h"

namespace eng {

// Registers eng::AnimationCurve (a custom field kind) and std::vector<AnimationCurve> (a list of
// curves) so scene and template files can set them. A curve reads and writes as
//   {"keys": [{"time": 0, "value": 1, "inTangent": 0, "outTangent": 0,
//              "inWeight": 0.333, "outWeight": 0.333}, ...]}
// where "time" and "value" are required, the rest default as in Keyframe, and keys may come in
// any order (they are sorted by time). Answers the curve's type; a second call finds it.
const TypeInfo& RegisterAnimationCurveTypes(TypeRegistry& registry);

class AnimationCurve;
// Reads one curve in the form above (files that hold curves outside a field table: clips);
// false with the reason, relative to the curve ("keys/1/time: missing").
bool CurveFromJson(const OrderedJson& value, AnimationCurve* out, std::string* why);

}  // namespace eng
