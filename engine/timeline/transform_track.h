#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/timeline/timeline.h"

namespace eng {

// One pose of a transform clip, at seconds of clip-local time: the bound object's local
// position, rotation (Euler degrees in the transform's convention) and scale.
struct TransformKey {
    double time = 0.0;
    glm::vec3 position{0.f};
    glm::vec3 rotation{0.f};
    glm::vec3 scale{1.f};
};

// The pose of `keys` (ascending in time) at a clip-local time: linear between neighbouring
// keys, the first key before them and the last after them. Needs at least one key.
TransformKey SampleTransformKeys(const std::vector<TransformKey>& keys, double localTime);

// "eng.TransformClip": keys that drive the bound object's local transform while the clip is in.
// The asset check refuses keys out of ascending time or outside [0, clip duration].
class TransformClip : public TimelineClip {
public:
    std::vector<TransformKey> keys;

    std::unique_ptr<TimelineBehaviour> CreateBehaviour(
        const TimelineClipBuild& build) const override;
    std::string Check(double clipDuration) const override;
};

// "eng.TransformTrack": clips of TransformClip. Without a bound object, or with no clip in,
// nothing is written; two clips in at once write in clip order (the later wins).
class TransformTrack : public TimelineTrack {
public:
    const std::type_info& ClipType() const override { return typeid(TransformClip); }
};

}  // namespace eng
