#pragma once

#include "engine/anim/curve.h"
#include "engine/camera/follow_camera.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {

// Drives the camera on its object from the live virtual camera ("eng.CameraBrain", on the main
// camera). Once per frame, after the late-frame hooks and late-timing continuations and before
// the GUI pass (Engine::Step), it picks the live follow camera (VirtualCameraSystem::PickLive),
// computes its pose and writes it to this object's transform and to the fieldOfView, nearClip
// and farClip of its eng::ui::Camera. When the live camera changes it blends from the pose shown
// to the new camera's over `defaultBlend` seconds of scaled time on an ease-in-out curve (0 cuts;
// the first live camera is a cut). Without a live camera the pose stays. Cameras stacked on the
// main camera are left alone; headless runs compute the same numbers.
class CameraBrain : public Component {
public:
    float defaultBlend = 0.5f;

    FollowCamera* LiveCamera() const { return live_.Get(); }
    bool IsBlending() const { return blending_; }
    // The weight of the new camera in the blend written last (1 when not blending).
    float BlendWeight() const { return weight_; }

    // The frame's step (the engine runs it through its virtual cameras).
    void Step(double scaledDelta);

protected:
    void OnWake() override;
    void OnDestroyed() override;

private:
    CameraPose Shown() const;
    void Write(const CameraPose& pose);

    Ref<FollowCamera> live_;
    bool hadLive_ = false;
    bool blending_ = false;
    double blendElapsed_ = 0.0;
    AnimationCurve blendCurve_;
    float weight_ = 1.f;
    CameraPose from_;
};

}  // namespace eng
