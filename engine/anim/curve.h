#pragma once

#include <vector>

namespace eng {

// One key of a curve: the value at a time with its incoming and outgoing slopes. The weights are
// kept as authored; evaluation is plain cubic Hermite between keys.
struct Keyframe {
    float time = 0.f;
    float value = 0.f;
    float inTangent = 0.f;
    float outTangent = 0.f;
    float inWeight = 1.f / 3.f;
    float outWeight = 1.f / 3.f;

    bool operator==(const Keyframe&) const = default;
};

// A keyframe curve: cubic Hermite between neighbouring keys, the first or last key's value
// outside them, 0 with no keys. Keys are kept sorted by time.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    float Evaluate(float time) const;

    const std::vector<Keyframe>& Keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);
    void AddKey(Keyframe key);
    bool Empty() const { return keys_.empty(); }

    // From (t0, v0) to (t1, v1) with flat ends: 3t² − 2t³ on the unit square.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace eng
