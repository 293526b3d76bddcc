#include "Hotfix/Timeline/Role3DUIControl/Role3DUIControl.h"

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/EventId.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/delegate.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {
using Holder = Role3DUIControlTimelineHolder;
using Action = Role3DUIControlBehaviour::ControlClipAction;
const char* const kMainScreenTrack = "主界面轨道";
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

void Role3DUIControlBehaviour::OnCreated(const eng::TimelineBehaviourContext& context) {
    if (!timelineHolder && context.owner != nullptr)
        timelineHolder = eng::Ref<Holder>(context.owner->GetComponent<Holder>());
}

void Role3DUIControlBehaviour::OnClipStarted(const eng::TimelineFrame&) {
    if (Holder* h = timelineHolder.Get())
        h->OnClipStart(*this);
}

void Role3DUIControlBehaviour::OnClipStopped(const eng::TimelineFrame&) {
    if (Holder* h = timelineHolder.Get())
        h->OnClipEnd(*this);
}

void Role3DUIControlMixerBehaviour::OnCreated(const eng::TimelineBehaviourContext& context) {
    director = eng::Ref<eng::TimelinePlayer>(context.player);
}

std::unique_ptr<eng::TimelineBehaviour> Role3DUIControlTrack::CreateMixer(
    eng::TimelineTrackBuild& build) const {
    auto mixer = std::make_unique<Role3DUIControlMixerBehaviour>();
    Holder* holder = build.owner != nullptr ? build.owner->GetComponent<Holder>() : nullptr;
    for (auto& view : build.clips) {
        const auto* clip = dynamic_cast<const Role3DUIControlClip*>(view.data);
        if (clip == nullptr)
            continue;
        // The clip's action is its show type.
        if (holder != nullptr)
            holder->AddClipTime(clip->roleId, static_cast<int>(clip->action), view.start, view.end);
        view.displayName = Holder::DisplayName(clip->action, clip->roleId);
    }
    return mixer;
}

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
    StartRoutine({}).Forget();
    auto& events = GameBase::EventCenter::Instance();
    events.AddListener<int>(EventId::OnRoleSelectChagned_0i,
                            ENG_METHOD(this, &Holder::EH_OnRoleChanged));
    events.AddListener<>(EventId::OnEnterRoleUI, ENG_METHOD(this, &Holder::EH_OnEnterRoleUI));
    events.AddListener<>(EventId::OnReturnMainCityFromRoleUI,
                         ENG_METHOD(this, &Holder::EH_OnLevelRoleUI));
    listening_ = true;
}

void Holder::OnDestroyed() {
    if (listening_) {
        auto& events = GameBase::EventCenter::Instance();
        events.RemoveListener<int>(EventId::OnRoleSelectChagned_0i,
                                   ENG_METHOD(this, &Holder::EH_OnRoleChanged));
        events.RemoveListener<>(EventId::OnEnterRoleUI,
                                ENG_METHOD(this, &Holder::EH_OnEnterRoleUI));
        events.RemoveListener<>(EventId::OnReturnMainCityFromRoleUI,
                                ENG_METHOD(this, &Holder::EH_OnLevelRoleUI));
    }
    listening_ = false;
}

void Holder::ShowRole(int roleId, ShowType showType, bool forward) {
    forbidLoop = true;
    eng::TimelinePlayer* player = Director();
    if (player == nullptr)
        return;
    player->Play();
    player->speed = forward ? 1.0 : -1.0;
    JumpClip(roleId * 100 + static_cast<int>(showType), forward);
}

void Holder::EH_OnRoleChanged(int roleId) {
    ShowRole(ShownRole(roleId), Action::RoleUIEnter, true);
}

void Holder::PlayBack() {
    eng::TimelinePlayer* player = Director();
    if (player == nullptr || player->Asset() == nullptr)
        return;
    player->MuteTracks(kMainScreenTrack);
    player->RebuildGraph();
    player->Evaluate();
}

void Holder::OnClipStart(Role3DUIControlBehaviour&) {}

void Holder::OnClipEnd(Role3DUIControlBehaviour& clip) {
    if (!isInited || Director() == nullptr)
        return;
    if (clip.action == Action::MainCityEnter || clip.action == Action::RoleUIEnter)
        forbidLoop = false;
    else if ((clip.action == Action::MainCityLoop || clip.action == Action::RoleUILoop) &&
             !forbidLoop)
        JumpClip(clip.roleId * 100 + static_cast<int>(clip.action), Forward());
}

}  // namespace Marrowfen::Quillory
