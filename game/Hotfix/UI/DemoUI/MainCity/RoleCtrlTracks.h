#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/timeline/timeline.h"
#include "engine/timeline/timeline_behaviour.h"
#include "engine/timeline/timeline_markers.h"

namespace eng {
class Animator;
class TypeRegistry;
}  // namespace eng

// Development tracks of the main city's timelines: they log what the player does with them, for
// trying timelines out. No shipped scene carries them.
namespace Marrowfen::Quillory {

// A scale track: each clip eases the bound object's scale from startScale to endScale, and the
// mixer writes the weighted sum of its clips' values after them.
class RoleCtrlPlayableAsset : public eng::TimelineClip {
public:
    glm::vec3 startScale{1.f};
    glm::vec3 endScale{1.f};
    std::unique_ptr<eng::TimelineBehaviour> CreateBehaviour(
        const eng::TimelineClipBuild& build) const override;
};

class RoleCtrlPlayableBehaviour : public eng::TimelineBehaviour {
public:
    glm::vec3 startScale{1.f};
    glm::vec3 endScale{1.f};
    // The clip's value at a clip-local time.
    glm::vec3 ValueAt(double localTime, double duration) const;
    void OnProcess(const eng::TimelineFrame& frame) override;
};

class RoleCtrlPlayableMixBehaviour : public eng::TimelineBehaviour {
public:
    void OnProcess(const eng::TimelineFrame& frame) override;
};

class RoleCtrlTrackAsset : public eng::TimelineTrack {
public:
    const std::type_info& ClipType() const override { return typeid(RoleCtrlPlayableAsset); }
    std::unique_ptr<eng::TimelineBehaviour> CreateMixer(
        eng::TimelineTrackBuild& build) const override;
};

class RoleUICtrl;

// A role-control track whose clips name a RoleUICtrl of the scene; it does nothing else.
class RoleCtrlClip : public eng::TimelineClip {
public:
    eng::TimelineReference role;
    eng::TimelineClipCaps Capabilities() const override { return {true, true, true, true}; }
    std::unique_ptr<eng::TimelineBehaviour> CreateBehaviour(
        const eng::TimelineClipBuild& build) const override;
};

class RoleCtrlBehaviour : public eng::TimelineBehaviour {
public:
    enum class RoleCtrlAction { Marker = 0, JumpToMarker = 1 };
    enum class RoleCtrlState {
        None = 0,
        HoldOnMainUI = 1,
        MainUIToRoleUI = 2,
        HoldOnRoleUI = 3,
        RoleUIToMainUI = 4
    };
    eng::Ref<RoleUICtrl> roleUICtrl;
};

class RoleCtrlMixerBehaviour : public eng::TimelineBehaviour {};

class RoleCtrlTrack : public eng::TimelineTrack {
public:
    const std::type_info& ClipType() const override { return typeid(RoleCtrlClip); }
    std::unique_ptr<eng::TimelineBehaviour> CreateMixer(
        eng::TimelineTrackBuild& build) const override;
};

// Logs the markers of the player on its object.
class RoleCtrlNotifyReceiver : public eng::Component, public eng::TimelineMarkerReceiver {
public:
    void OnTimelineMarker(eng::TimelinePlayer& player, const eng::TimelineMarker& marker) override;
};

void RegisterRoleCtrlTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
