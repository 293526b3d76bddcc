#pragma once

#include <memory>
#include <string>

#include "Hotfix/Timeline/HubTimelineHolder.h"
#include "Hotfix/Timeline/HubTimelineTrack.h"
#include "engine/timeline/timeline.h"

namespace Marrowfen::Quillory {

class Role3DUIControlTimelineHolder;

// The clip while it plays: hands its starts and ends to the holder beside the player.
class Role3DUIControlBehaviour
    : public HubClipBehaviour<Role3DUIControlBehaviour, Role3DUIControlTimelineHolder> {
public:
    enum class ControlClipAction {
        None = 0,
        MainCityEnter = 1,
        MainCityLoop = 2,
        RoleUIEnter = 3,
        RoleUILoop = 4
    };
    ControlClipAction action = ControlClipAction::None;
    int roleId = 0;
    int showType = 0;  // carried, not read
    std::string label;
};

// A clip of the 3D-role timeline: one role entering or looping on the main or the role screen.
class Role3DUIControlClip : public eng::TimelineClip {
public:
    using ControlClipAction = Role3DUIControlBehaviour::ControlClipAction;
    ControlClipAction action = ControlClipAction::None;
    int roleId = 0;
    int showType = 0;
    std::string label;

    std::unique_ptr<eng::TimelineBehaviour> CreateBehaviour(
        const eng::TimelineClipBuild& build) const override;
};

class Role3DUIControlMixerBehaviour : public HubTimelineMixer {};

class Role3DUIControlTrack : public HubTimelineTrack<Role3DUIControlClip> {
public:
    std::unique_ptr<eng::TimelineBehaviour> CreateMixer(
        eng::TimelineTrackBuild& build) const override;
};

// Beside the 3D-role timeline's player: keys are role × 100 + show type (the clip's action).
// A role change (22) shows that role's entry into the role screen.
class Role3DUIControlTimelineHolder : public HubTimelineHolder<int> {
public:
    using ShowType = Role3DUIControlBehaviour::ControlClipAction;

    // The clip's display name for its action and role.
    static std::string DisplayName(ShowType action, int roleId);
    // The role whose clips show a role id: its own below 1005, else 1001 for odd ids and 1002
    // for even ones.
    static int ShownRole(int roleId) { return roleId < 1005 ? roleId : (roleId + 1) % 2 + 1001; }

    void AddClipTime(int roleId, int showType, double start, double end);
    void ReleaseTimelineData();
    void ShowRole(int roleId, ShowType showType, bool forward);
    void EH_OnRoleChanged(int roleId);
    void EH_OnEnterRoleUI() {}
    void EH_OnLevelRoleUI() {}
    void PlayBack() { PlayWithoutMainScreenTrack(); }

    void OnClipStart(Role3DUIControlBehaviour& clip);
    void OnClipEnd(Role3DUIControlBehaviour& clip);

protected:
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    bool listening_ = false;
};

}  // namespace Marrowfen::Quillory
