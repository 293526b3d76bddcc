#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {

class Transform;

// Where a camera looks from and how: world position and rotation, and its lens.
struct CameraPose {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.f;
};

// A virtual camera that follows a target ("eng.FollowCamera"). The live one (see CameraBrain)
// moves its own object toward the target's position plus `bodyOffset`, damped; its rotation is
// its own transform's. Without a target it stays where its transform is. A CameraNoise on the
// same object shakes the pose it answers (not its transform).
class FollowCamera : public Component {
public:
    // Set at run time (none: no target).
    Ref<Transform> follow;
    // World-space metres added to the target's position.
    glm::vec3 bodyOffset{0.f};
    // Seconds; 0 is rigid. position = goal + (position − goal) × e^(−dt / damping).
    float damping = 0.f;
    // The highest priority among the live candidates wins.
    int priority = 0;
    float fieldOfView = 60.f;
    float nearClip = 0.3f;
    float farClip = 1000.f;

    // Moves toward the goal by a scaled delta and answers the pose with the noise applied. Once
    // a frame: later calls in the same frame answer the same pose without moving again.
    CameraPose UpdatePose(double scaledDelta);
    // Rises each time the camera becomes active and enabled: later activations win ties.
    std::uint64_t ActivationOrder() const { return activation_; }

protected:
    void OnWake() override;
    void OnEnabled() override;
    void OnDestroyed() override;

private:
    std::uint64_t activation_ = 0;
    std::int64_t poseFrame_ = -1;
    CameraPose pose_;
};

}  // namespace eng
