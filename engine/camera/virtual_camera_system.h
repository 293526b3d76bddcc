#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class CameraBrain;
class FollowCamera;

// The virtual cameras and camera brains of one engine (Engine::VirtualCameras()) and their frame
// step, which the engine runs after the late-frame hooks and late-timing continuations: each
// brain active and enabled, in creation order, drives its camera from the live virtual camera.
class VirtualCameraSystem {
public:
    // Cameras and brains register when they wake and leave when destroyed.
    void AddCamera(FollowCamera* camera);
    void RemoveCamera(FollowCamera* camera);
    void AddBrain(CameraBrain* brain);
    void RemoveBrain(CameraBrain* brain);
    // Activation stamps, rising from 1.
    std::uint64_t NextActivation() { return ++activations_; }

    // The live virtual camera: active in the hierarchy and enabled, the highest priority, ties
    // to the most recently activated; null when there is none.
    FollowCamera* PickLive() const;

    // The frame phase, by the scaled frame delta.
    void Step(double scaledDelta);
    std::size_t CameraCount() const { return cameras_.size(); }

private:
    std::vector<FollowCamera*> cameras_;
    std::vector<CameraBrain*> brains_;
    std::uint64_t activations_ = 0;
};

}  // namespace eng
