/*
 * Plays a role's entry and loop clips for the main and the role screen on one timeline. Building
 * the track stores clip times under a number made of role and action, and ShowRole builds the same
 * number to jump to a clip. A role change from the role screen's events leads to ShowRole with the
 * role-screen entry. While forbidLoop is set a loop runs out instead of repeating; the end of an
 * entry clip clears it.
 */
#include "Hotfix/Timeline/Role3DUIControl/Role3DUIControl.h"

#include <fmt/format.h>

#include "Hotfix/Timeline/HubRoleScreenEvents.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {
using Holder = Role3DUIControlTimelineHolder;
using Action = Role3DUIControlBehaviour::ControlClipAction;
}  // namespace

std::unique_ptr<eng::TimelineBehaviour> Role3DUIControlClip::CreateBehaviour(
    const eng::TimelineClipBuild&) const {
    auto b = std::make_unique<Role3DUIControlBehaviour>();
    b->action = action;
    b->roleId = roleId;
    b->showType = showType;
    b->label = label;
    return b;
}

std::unique_ptr<eng::TimelineBehaviour> Role3DUIControlTrack::CreateMixer(
    eng::TimelineTrackBuild& build) const {
    using Clip = Role3DUIControlClip;
    return BuildHubMixer<Role3DUIControlMixerBehaviour, Clip, Holder>(
        build,
        [](Holder& holder, const Clip& clip, double start, double end) {
            // The clip's action is its show type.
            holder.AddClipTime(clip.roleId, static_cast<int>(clip.action), start, end);
        },
        [](const Clip& clip) { return Holder::DisplayName(clip.action, clip.roleId); });
}

// Role 1001 with RoleUILoop reads "1001角色界面循环"; None falls to the default text, which carries no
// role.
std::string Holder::DisplayName(ShowType action, int roleId) {
    switch (action) {
        case Action::MainCityEnter:
            return fmt::format("{}进入主界面", roleId);
        case Action::MainCityLoop:
            return fmt::format("{}主界面循环", roleId);
        case Action::RoleUIEnter:
            return fmt::format("{}进入角色界面", roleId);
        case Action::RoleUILoop:
            return fmt::format("{}角色界面循环", roleId);
        default:
            return "节点无效";
    }
}

void Holder::AddClipTime(int roleId, int showType, double start, double end) {
    // Role 1001 with RoleUILoop is stored under 1001 × 100 + 4 = 100104. The two flags tell
    // whether a start or an end was already there, which means two clips share role and action.
    const auto [hadStart, hadEnd] = StoreClipTime(roleId * 100 + showType, start, end);
    if (hadStart)
        eng::LogError(fmt::format("--Error--AddClipTimeStartTime重复了-{}==={}", roleId, showType));
    if (hadEnd)
        eng::LogError(fmt::format("--Error--AddClipTimeEndTime重复了-{}==={}", roleId, showType));
}

void Holder::ReleaseTimelineData() {
    ClearTimes();
}

void Holder::OnFirstFrame() {
    // No opening clip is chosen here, so the routine gets an empty callback.
    StartRoutine({}).Forget();
    HearRoleScreen(this, true);
    listening_ = true;
}

void Holder::OnDestroyed() {
    if (listening_)
        HearRoleScreen(this, false);
    listening_ = false;
}

void Holder::ShowRole(int roleId, ShowType showType, bool forward) {
    // Set before the jump, so that a loop clip ending meanwhile does not pull playback back to
    // itself.
    forbidLoop = true;
    eng::TimelinePlayer* player = Director();
    if (player == nullptr)
        return;
    player->Play();
    player->speed = forward ? 1.0 : -1.0;
    JumpClip(roleId * 100 + static_cast<int>(showType), forward);
}

void Holder::EH_OnRoleChanged(int roleId) {
    // Role 1007 is shown by (1007 + 1) % 2 + 1001 = 1001, so the jump goes to key 100103; role
    // 1006 gives 1002 and key 100203.
    ShowRole(ShownRole(roleId), Action::RoleUIEnter, true);
}

void Holder::OnClipStart(Role3DUIControlBehaviour&) {}

void Holder::OnClipEnd(Role3DUIControlBehaviour& clip) {
    if (!isInited || Director() == nullptr)
        return;
    // Either entry allows looping again, and the loop after it then jumps to its own key in the
    // current direction.
    if (clip.action == Action::MainCityEnter || clip.action == Action::RoleUIEnter)
        forbidLoop = false;
    else if ((clip.action == Action::MainCityLoop || clip.action == Action::RoleUILoop) &&
             !forbidLoop)
        JumpClip(clip.roleId * 100 + static_cast<int>(clip.action), Forward());
}

}  // namespace Marrowfen::Quillory
