/*
 * Turns a transform clip's keys into poses and writes them onto the bound object. The clip's check
 * tests key order and range, which the sampler relies on without testing them itself. The
 * behaviour created for a clip samples at the frame's local time and keeps nothing between calls,
 * so a jump or backward play gives the same pose as forward play.
 */
#include "engine/timeline/transform_track.h"

#include <fmt/format.h>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/timeline/timeline_behaviour.h"

namespace eng {

namespace {

class TransformClipBehaviour : public TimelineBehaviour {
public:
    explicit TransformClipBehaviour(const TransformClip& clip) : clip_(clip) {}

    void OnProcess(const TimelineFrame& frame) override {
        // The sampler reads the first key unconditionally, and Check accepts a clip without keys,
        // so the empty case has to end here.
        if (frame.bound == nullptr || clip_.keys.empty())
            return;
        const TransformKey pose = SampleTransformKeys(clip_.keys, frame.localTime);
        Transform& t = frame.bound->GetTransform();
        t.SetLocalPosition(pose.position);
        t.SetLocalEulerAngles(pose.rotation);
        t.SetLocalScale(pose.scale);
    }

private:
    // The clip data lives in the asset, which the graph holds.
    const TransformClip& clip_;
};

}  // namespace

TransformKey SampleTransformKeys(const std::vector<TransformKey>& keys, double localTime) {
    if (localTime <= keys.front().time)
        return keys.front();
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const TransformKey& b = keys[i];
        if (localTime > b.time)
            continue;
        const TransformKey& a = keys[i - 1];
        const double span = b.time - a.time;
        // Keys at 2 and 4 s sampled at 2.5 s give u = 0.25.
        const float u = span > 0.0 ? static_cast<float>((localTime - a.time) / span) : 1.f;
        TransformKey out;
        out.time = localTime;
        out.position = glm::mix(a.position, b.position, u);
        // Euler angles blend per component, so 350 to 10 degrees passes through 180, not through
        // 0.
        out.rotation = glm::mix(a.rotation, b.rotation, u);
        out.scale = glm::mix(a.scale, b.scale, u);
        return out;
    }
    return keys.back();
}

std::unique_ptr<TimelineBehaviour> TransformClip::CreateBehaviour(const TimelineClipBuild&) const {
    return std::make_unique<TransformClipBehaviour>(*this);
}

std::string TransformClip::Check(double clipDuration) const {
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const double t = keys[i].time;
        if (t < 0.0 || t > clipDuration)
            return fmt::format("/keys/{}/time: {} is outside the clip (0 to {})", i, t,
                               clipDuration);
        // Equal times pass and make a step: the earlier key holds at that exact time, the later
        // one starts the next blend.
        if (i > 0 && t < keys[i - 1].time)
            return fmt::format("/keys/{}/time: keys are not in ascending time ({} after {})", i, t,
                               keys[i - 1].time);
    }
    return "";
}

}  // namespace eng
