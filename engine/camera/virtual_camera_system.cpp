/*
 * Keeps plain pointers to cameras and brains without owning them, so each must be removed before
 * it dies. Step drives the brains, while PickLive scans the cameras afresh on each call, so a
 * changed priority counts from the next call.
 */
#include "engine/camera/virtual_camera_system.h"

#include <algorithm>

#include "engine/camera/camera_brain.h"
#include "engine/camera/follow_camera.h"

namespace eng {

void VirtualCameraSystem::AddCamera(FollowCamera* camera) {
    if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end())
        cameras_.push_back(camera);
}

void VirtualCameraSystem::RemoveCamera(FollowCamera* camera) {
    std::erase(cameras_, camera);
}

void VirtualCameraSystem::AddBrain(CameraBrain* brain) {
    if (std::find(brains_.begin(), brains_.end(), brain) == brains_.end())
        brains_.push_back(brain);
}

void VirtualCameraSystem::RemoveBrain(CameraBrain* brain) {
    std::erase(brains_, brain);
}

FollowCamera* VirtualCameraSystem::PickLive() const {
    FollowCamera* best = nullptr;
    for (FollowCamera* camera : cameras_) {
        if (!camera->IsActiveAndEnabled() || camera->IsPendingDestroy())
            continue;
        // With priority/stamp pairs 10/4, 20/2 and 20/5, the second wins on priority, then the
        // third on its later stamp.
        if (best == nullptr || camera->priority > best->priority ||
            (camera->priority == best->priority &&
             camera->ActivationOrder() > best->ActivationOrder()))
            best = camera;
    }
    return best;
}

void VirtualCameraSystem::Step(double scaledDelta) {
    // Destruction waits for the end of the frame, so the lists hold still during the walk.
    for (std::size_t i = 0; i < brains_.size(); ++i) {
        // Indexing against the current size also reaches a brain appended during this walk.
        CameraBrain* brain = brains_[i];
        if (brain->IsActiveAndEnabled() && !brain->IsPendingDestroy())
            brain->Step(scaledDelta);
    }
}

}  // namespace eng
