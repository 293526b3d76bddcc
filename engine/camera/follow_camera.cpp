/*
 * Computes a follow camera's pose once per frame: damped movement of its own transform first, then
 * noise on the returned pose. The hooks register the camera with the engine and number its
 * activations.
 */
#include "engine/camera/follow_camera.h"

#include <cmath>

#include "engine/camera/camera_noise.h"
#include "engine/camera/virtual_camera_system.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace eng {

CameraPose FollowCamera::UpdatePose(double scaledDelta) {
    Engine* engine = Engine::Current();
    const std::int64_t frame = engine != nullptr ? engine->Clock().FrameCount() : -1;
    // A repeated call must not damp or advance the noise twice. Without an engine the frame is -1
    // and each call computes anew.
    if (frame >= 0 && frame == poseFrame_)
        return pose_;
    poseFrame_ = frame;

    Transform& own = GetTransform();
    if (Transform* target = follow.Get()) {
        const glm::vec3 goal = target->Position() + bodyOffset;
        glm::vec3 position = goal;
        if (damping > 0.f) {
            // The share of the remaining distance kept: damping 0.5 and a delta of 0.5 keep e^-1,
            // about 0.37. The exponential makes the result independent of how the time is split
            // into frames while the goal stands still.
            const float keep = static_cast<float>(std::exp(-scaledDelta / damping));
            position = goal + (own.Position() - goal) * keep;
        }
        own.SetPosition(position);
    }
    CameraPose pose;
    pose.position = own.Position();
    pose.rotation = own.Rotation();
    pose.fieldOfView = fieldOfView;
    pose.nearClip = nearClip;
    pose.farClip = farClip;
    if (auto* noise = GetObject().GetComponent<CameraNoise>();
        noise != nullptr && noise->Enabled()) {
        noise->Advance(scaledDelta);
        const CameraNoise::Offsets offsets = noise->Current();
        // Changes the pose but not the transform, so shake doesn't build up in the next frame's
        // start position.
        pose.position += pose.rotation * offsets.position;
        pose.rotation = glm::normalize(pose.rotation * Transform::EulerToQuat(offsets.rotation));
    }
    pose_ = pose;
    return pose;
}

void FollowCamera::OnWake() {
    if (Engine* engine = Engine::Current())
        engine->VirtualCameras().AddCamera(this);
}

void FollowCamera::OnEnabled() {
    if (Engine* engine = Engine::Current())
        activation_ = engine->VirtualCameras().NextActivation();
}

void FollowCamera::OnDestroyed() {
    if (Engine* engine = Engine::Current())
        engine->VirtualCameras().RemoveCamera(this);
}

}  // namespace eng
