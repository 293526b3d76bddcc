/*
 * Chooses the camera to show each frame and writes its pose to this object's transform and lens,
 * blending when the choice changes. Step asks the engine's virtual cameras for the live one, has
 * it update its pose, and mixes that with the pose captured by Shown when the blend began. The
 * wake and destroy hooks add and remove the brain there.
 */
#include "engine/camera/camera_brain.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/camera/virtual_camera_system.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/camera.h"

namespace eng {

namespace {

CameraPose Mix(const CameraPose& a, const CameraPose& b, float w) {
    CameraPose out;
    out.position = glm::mix(a.position, b.position, w);
    out.rotation = glm::normalize(glm::slerp(a.rotation, b.rotation, w));
    out.fieldOfView = a.fieldOfView + (b.fieldOfView - a.fieldOfView) * w;
    out.nearClip = a.nearClip + (b.nearClip - a.nearClip) * w;
    out.farClip = a.farClip + (b.farClip - a.farClip) * w;
    return out;
}

}  // namespace

void CameraBrain::Step(double scaledDelta) {
    Engine* engine = Engine::Current();
    if (engine == nullptr)
        return;
    FollowCamera* pick = engine->VirtualCameras().PickLive();
    if (pick == nullptr) {
        // hadLive_ stays set, so a camera that turns up after a gap blends from the pose left on
        // screen.
        live_.Reset();
        blending_ = false;
        weight_ = 1.f;
        return;
    }
    if (pick != live_.Get()) {
        // Must run before hadLive_ is set below, or the first camera would blend instead of cut.
        blending_ = hadLive_ && defaultBlend > 0.f;
        if (blending_) {
            // Nothing has been written yet this frame, so a change in mid-blend starts from the
            // mixed pose last shown, without a jump.
            from_ = Shown();
            blendElapsed_ = 0.0;
            blendCurve_ = AnimationCurve::EaseInOut(0.f, 0.f, defaultBlend, 1.f);
        }
        live_ = Ref<FollowCamera>(pick);
        hadLive_ = true;
    }
    const CameraPose target = pick->UpdatePose(scaledDelta);
    weight_ = 1.f;
    if (blending_) {
        // Summed frame deltas fall a hair short of the blend's length: a nanosecond ends it.
        if (blendElapsed_ + 1e-9 >= static_cast<double>(blendCurve_.Keys().back().time)) {
            blending_ = false;
        } else {
            // Evaluated before the time is added, so the first blended frame has time 0 and still
            // shows the old pose.
            weight_ = blendCurve_.Evaluate(static_cast<float>(blendElapsed_));
            blendElapsed_ += scaledDelta;
        }
    }
    Write(blending_ ? Mix(from_, target, weight_) : target);
}

CameraPose CameraBrain::Shown() const {
    CameraPose pose;
    const Transform& t = GetTransform();
    pose.position = t.Position();
    pose.rotation = t.Rotation();
    if (const auto* camera = GetObject().GetComponent<ui::Camera>()) {
        pose.fieldOfView = camera->fieldOfView;
        pose.nearClip = camera->nearClip;
        pose.farClip = camera->farClip;
    }
    return pose;
}

void CameraBrain::Write(const CameraPose& pose) {
    Transform& t = GetTransform();
    t.SetPosition(pose.position);
    t.SetRotation(pose.rotation);
    if (auto* camera = GetObject().GetComponent<ui::Camera>()) {
        camera->fieldOfView = pose.fieldOfView;
        camera->nearClip = pose.nearClip;
        camera->farClip = pose.farClip;
    }
}

void CameraBrain::OnWake() {
    if (Engine* engine = Engine::Current())
        engine->VirtualCameras().AddBrain(this);
}

void CameraBrain::OnDestroyed() {
    if (Engine* engine = Engine::Current())
        engine->VirtualCameras().RemoveBrain(this);
}

}  // namespace eng
