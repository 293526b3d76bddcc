/*
 * Moves a camera timeline between stages by letting its loop clips repeat or run out. Building the
 * track stores each clip's start and end under a key, and at a loop clip's end the holder jumps by
 * that same key to play the clip again. The flag forbidLoop links requests to playback: a request
 * to move sets it, so the running loop is left at its end, and the end of an Enter clip clears it.
 */
#include "Hotfix/Timeline/MainCityCameraContrl/MainCityCameraControl.h"

#include "Hotfix/Timeline/HubRoleScreenEvents.h"

namespace Marrowfen::Quillory {

namespace {
using Holder = MainCityCameraControlTimelineHolder;
}

// The holder's callbacks see the behaviour and not the clip, so a clip setting reaches them only
// if it is copied here.
std::unique_ptr<eng::TimelineBehaviour> MainCityCameraControlClip::CreateBehaviour(
    const eng::TimelineClipBuild&) const {
    auto b = std::make_unique<MainCityCameraControlBehaviour>();
    b->stage = stage;
    b->action = action;
    b->roleId = roleId;
    b->label = label;
    return b;
}

std::unique_ptr<eng::TimelineBehaviour> MainCityCameraControlTrack::CreateMixer(
    eng::TimelineTrackBuild& build) const {
    using Clip = MainCityCameraControlClip;
    return BuildHubMixer<MainCityCameraControlMixerBehaviour, Clip, Holder>(
        build,
        [](Holder& holder, const Clip& clip, double start, double end) {
            holder.AddClipTime(clip.roleId, clip.stage, clip.action, start, end);
        },
        [](const Clip& clip) { return clip.label; });
}

void Holder::AddClipTime(int roleId, CameraControlStage stage, CameraControlAction action,
                         double start, double end) {
    // Role 1001 looping in RoleUI gets 1001 × 100 + 2 × 10 + 1 = 100121.
    StoreClipTime(Key(roleId, stage, action), start, end);
}

void Holder::ReleaseTimelineData() {
    ClearTimes();
    nextStage = CameraControlStage::None;
}

void Holder::OnFirstFrame() {
    HearRoleScreen(this, true);
    listening_ = true;
    StartRoutine([this] {
        if (StartOpenStageName != CameraControlStage::None)
            OpenStage(StartOpenStageName);
    }).Forget();
}

void Holder::OnDestroyed() {
    // A holder destroyed before its first frame has not subscribed, so there is nothing to take
    // back.
    if (listening_)
        HearRoleScreen(this, false);
    listening_ = false;
}

void Holder::OpenStage(CameraControlStage) {
    forbidLoop = true;
    if (eng::TimelinePlayer* player = Director())
        player->Play();
}

void Holder::OpenStageById(int stage) {
    OpenStage(static_cast<CameraControlStage>(stage));
}

void Holder::OpenStateByIdWithoutBackSelf(int stage) {
    forbidLoop = true;
    curStage = static_cast<CameraControlStage>(stage);
}

void Holder::EH_OnRoleChanged(int) {
    forbidLoop = true;
}

void Holder::EH_OnEnterRoleUI() {
    forbidLoop = true;
    curStage = CameraControlStage::RoleUI;
}

void Holder::EH_OnLevelRoleUI() {
    forbidLoop = true;
    OpenStage(CameraControlStage::MainCity);
}

void Holder::OnClipStart(MainCityCameraControlBehaviour&) {}

void Holder::OnClipEnd(MainCityCameraControlBehaviour& clip) {
    if (!isInited || Director() == nullptr)
        return;
    // Entry played out: from here the stage's loop may repeat until the next request to move.
    if (clip.action == CameraControlAction::Enter)
        forbidLoop = false;
    else if (clip.action == CameraControlAction::Loop && !forbidLoop)
        HubTimelineHolder::JumpClip(Key(clip.roleId, clip.stage, clip.action), Forward());
}

}  // namespace Marrowfen::Quillory
