/*
 * Links the camera stage track to the holder component. While the graph is built, CreateMixer
 * gives the holder the time span of each stage clip, and CreateBehaviour makes a playing instance
 * from a clip's settings. During play the instance passes its start and stop on to the holder,
 * which decides about loops and jumps; nothing here moves the timeline itself.
 */
#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraControl.h"

#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraControlTimelineHolder.h"

namespace Marrowfen::Quillory {

const char* CombatCameraStateTypeName(CombatCameraStateType state) {
    switch (state) {
        case CombatCameraStateType::None:
            return "None";
        case CombatCameraStateType::EnterScene:
            return "EnterScene";
        case CombatCameraStateType::FollowCharacter:
            return "FollowCharacter";
        case CombatCameraStateType::Revive:
            return "Revive";
        case CombatCameraStateType::WaitSettlement:
            return "WaitSettlement";
    }
    return "Unknown";
}

void CombatCameraControlBehaviour::OnCreated(const eng::TimelineBehaviourContext& context) {
    owner_ = eng::Ref<eng::GameObject>(context.owner);
}

// Keeps the holder once it is found; as long as there is none, each call searches the owner again,
// so a holder added later is still picked up.
CombatCameraControlTimelineHolder* CombatCameraControlBehaviour::Holder() {
    if (!timelineHolder)
        if (eng::GameObject* owner = owner_.Get())
            timelineHolder = eng::Ref<CombatCameraControlTimelineHolder>(
                owner->GetComponent<CombatCameraControlTimelineHolder>());
    return timelineHolder.Get();
}

void CombatCameraControlBehaviour::OnClipStarted(const eng::TimelineFrame&) {
    if (CombatCameraControlTimelineHolder* holder = Holder())
        holder->OnClipStart(*this);
}

void CombatCameraControlBehaviour::OnClipStopped(const eng::TimelineFrame&) {
    if (CombatCameraControlTimelineHolder* holder = Holder())
        holder->OnClipEnd(*this);
}

std::unique_ptr<eng::TimelineBehaviour> CombatCameraControlClip::CreateBehaviour(
    const eng::TimelineClipBuild&) const {
    auto behaviour = templateBehaviour
                         ? std::make_unique<CombatCameraControlBehaviour>(*templateBehaviour)
                         : std::make_unique<CombatCameraControlBehaviour>();
    // Written after the template copy, so the clip's own values override whatever the template
    // carries.
    behaviour->stage = state;
    behaviour->isLoop = isLoop;
    behaviour->jumpState = jumpState;
    behaviour->label = label;
    return behaviour;
}

std::unique_ptr<eng::TimelineBehaviour> CombatCameraControlTrack::CreateMixer(
    eng::TimelineTrackBuild& build) const {
    auto* holder = build.owner != nullptr
                       ? build.owner->GetComponent<CombatCameraControlTimelineHolder>()
                       : nullptr;
    // A graph rebuild runs this again, but AddClipTime keeps the times a stage already has, so a
    // moved clip's new times are not taken up until the tables are cleared.
    for (auto& view : build.clips) {
        const auto* clip = dynamic_cast<const CombatCameraControlClip*>(view.data);
        if (clip == nullptr)
            continue;
        view.displayName = clip->label;
        if (holder != nullptr)
            holder->AddClipTime(clip->state, view.start, view.end);
    }
    return std::make_unique<CombatCameraControlMixerBehaviour>();
}

}  // namespace Marrowfen::Quillory
