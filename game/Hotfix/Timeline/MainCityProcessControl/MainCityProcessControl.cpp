/*
 * Switches screens on one timeline by rewinding the current screen's entry and then playing the
 * next one's. OpenUI records the target and starts the motion, and OnClipEnd finishes the switch
 * when the rewound entry ends, so curUIName changes only at that point. Clip times are stored by
 * label, and a second map leads from screen type to label. Loop clips repeat until OpenUI sets
 * forbidLoop, and the end of an OpenUI clip allows them again.
 */
#include "Hotfix/Timeline/MainCityProcessControl/MainCityProcessControl.h"

#include "Hotfix/GameLogic/Base/EventId.h"
#include "SDK/Event/EventCenter.h"

namespace Marrowfen::Quillory {

namespace {
using Holder = MainCityProcessControlTimelineHolder;
using Action = MainCityProcessControlBehaviour::ControlClipAction;
}  // namespace

std::unique_ptr<eng::TimelineBehaviour> MainCityProcessControlClip::CreateBehaviour(
    const eng::TimelineClipBuild&) const {
    auto b = std::make_unique<MainCityProcessControlBehaviour>();
    b->action = action;
    b->condition = condition;
    b->labelToJumpToForward = labelToJumpToForward;
    b->labelToJumpToBackward = labelToJumpToBackward;
    b->label = label;
    b->uiTypeName = uiTypeName;
    return b;
}

std::unique_ptr<eng::TimelineBehaviour> MainCityProcessControlTrack::CreateMixer(
    eng::TimelineTrackBuild& build) const {
    using Clip = MainCityProcessControlClip;
    return BuildHubMixer<MainCityProcessControlMixerBehaviour, Clip, Holder>(
        build,
        [](Holder& holder, const Clip& clip, double start, double end) {
            holder.AddClipTime(clip.label, clip.uiTypeName, start, end);
        },
        [](const Clip& clip) { return clip.label; });
}

void Holder::AddClipTime(const std::string& label, UITypeName type, double start, double end) {
    StoreClipTime(label, start, end);
    // Clips without a screen type can still be jumped to by label, but OpenUI cannot find them.
    if (type != UITypeName::None)
        uiTypeNameLabelDic.emplace(type, label);
}

// Returns null for a screen with no labelled clip; otherwise the pointer leads into the map and
// holds as long as that entry stays.
const std::string* Holder::LabelOf(UITypeName type) const {
    auto it = uiTypeNameLabelDic.find(type);
    return it == uiTypeNameLabelDic.end() ? nullptr : &it->second;
}

void Holder::ReleaseTimelineData() {
    ClearTimes();
    nextUIName = UITypeName::None;
}

void Holder::OnFirstFrame() {
    StartRoutine([this] {
        if (StartOpenUIName != UITypeName::None)
            OpenUI(StartOpenUIName);
    }).Forget();
}

// From None, OpenUI(MainCity) makes MainCity current and plays its entry at speed 1. A following
// OpenUI(Role) stores Role as next and plays MainCity's entry at speed -1. Another call before
// that ends replaces the stored next screen, so the last request wins.
void Holder::OpenUI(UITypeName type) {
    forbidLoop = true;
    eng::TimelinePlayer* player = Director();
    if (player != nullptr)
        player->Play();
    const bool forward = curUIName == UITypeName::None;
    if (forward)
        curUIName = type;
    else
        nextUIName = type;
    if (player == nullptr)
        return;
    player->speed = forward ? 1.0 : -1.0;
    if (const std::string* label = LabelOf(curUIName))
        JumpClip(*label, forward);
}

void Holder::OpenUIById(int type) {
    OpenUI(static_cast<UITypeName>(type));
}

void Holder::OnClipStart(MainCityProcessControlBehaviour& clip) {
    if (!isInited)
        return;
    // Playing backward also starts this clip, but then the role screen is being left, hence the
    // direction test.
    if (clip.action == Action::OpenUI && Forward() && clip.uiTypeName == UITypeName::Role)
        GameBase::EventCenter::Instance().SendEvent<>(EventId::OnEnterRoleUI);
}

void Holder::OnClipEnd(MainCityProcessControlBehaviour& clip) {
    eng::TimelinePlayer* player = Director();
    if (!isInited || player == nullptr)
        return;
    if (clip.action == Action::OpenUI) {
        forbidLoop = false;
        // The current screen's entry has played out backward: on to the next screen.
        if (curUIName != UITypeName::None && player->speed < 0.0 && clip.uiTypeName == curUIName) {
            // The current screen changes only if the jump succeeds; without a label or a stored
            // time it stays as it was.
            if (nextUIName != UITypeName::None)
                if (const std::string* label = LabelOf(nextUIName))
                    if (JumpClip(*label, true))
                        curUIName = nextUIName;
            // Tests the clip's own type because curUIName may already name the next screen.
            if (clip.uiTypeName == UITypeName::Role)
                GameBase::EventCenter::Instance().SendEvent<>(EventId::OnReturnMainCityFromRoleUI);
        }
    } else if (clip.action == Action::Loop && !forbidLoop) {
        JumpClip(clip.label, Forward());
    }
}

}  // namespace Marrowfen::Quillory
