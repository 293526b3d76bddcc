#include "Hotfix/Timeline/MainCityCameraContrl/MainCityCameraControl.h"

#include "Hotfix/GameLogic/Base/EventId.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/delegate.h"

namespace Marrowfen::Quillory {

namespace {
using Holder = MainCityCameraControlTimelineHolder;
}

std::unique_ptr<eng::TimelineBehaviour> MainCityCameraControlClip::CreateBehaviour(
    const eng::TimelineClipBuild&) const {
    auto b = std::make_unique<MainCityCameraControlBehaviour>();
    b->stage = stage;
    b->action = action;
    b->roleId = roleId;
    b->label = label;
    return b;
}

void MainCityCameraControlBehaviour::OnCreated(const eng::TimelineBehaviourContext& context) {
    if (!timelineHolder && context.owner != nullptr)
        timelineHolder = eng::Ref<Holder>(context.owner->GetComponent<Holder>());
}

void MainCityCameraControlBehaviour::OnClipStarted(const eng::TimelineFrame&) {
    if (Holder* h = timelineHolder.Get())
        h->OnClipStart(*this);
}

void MainCityCameraControlBehaviour::OnClipStopped(const eng::TimelineFrame&) {
    if (Holder* h = timelineHolder.Get())
        h->OnClipEnd(*this);
}

void MainCityCameraControlMixerBehaviour::OnCreated(const eng::TimelineBehaviourContext& context) {
    director = eng::Ref<eng::TimelinePlayer>(context.player);
}

std::unique_ptr<eng::TimelineBehaviour> MainCityCameraControlTrack::CreateMixer(
    eng::TimelineTrackBuild& build) const {
    auto mixer = std::make_unique<MainCityCameraControlMixerBehaviour>();
    Holder* holder = build.owner != nullptr ? build.owner->GetComponent<Holder>() : nullptr;
    for (auto& view : build.clips) {
        const auto* clip = dynamic_cast<const MainCityCameraControlClip*>(view.data);
        if (clip == nullptr)
            continue;
        if (holder != nullptr)
            holder->AddClipTime(clip->roleId, clip->stage, clip->action, view.start, view.end);
        view.displayName = clip->label;
    }
    return mixer;
}

void Holder::AddClipTime(int roleId, CameraControlStage stage, CameraControlAction action,
                         double start, double end) {
    StoreClipTime(Key(roleId, stage, action), start, end);
}

void Holder::ReleaseTimelineData() {
    ClearTimes();
    nextStage = CameraControlStage::None;
}

void Holder::OnFirstFrame() {
    auto& events = GameBase::EventCenter::Instance();
    events.AddListener<int>(EventId::OnRoleSelectChagned_0i,
                            ENG_METHOD(this, &Holder::EH_OnRoleChanged));
    events.AddListener<>(EventId::OnEnterRoleUI, ENG_METHOD(this, &Holder::EH_OnEnterRoleUI));
    events.AddListener<>(EventId::OnReturnMainCityFromRoleUI,
                         ENG_METHOD(this, &Holder::EH_OnLevelRoleUI));
    listening_ = true;
    StartRoutine([this] {
        if (StartOpenStageName != CameraControlStage::None)
            OpenStage(StartOpenStageName);
    }).Forget();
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
    if (clip.action == CameraControlAction::Enter)
        forbidLoop = false;
    else if (clip.action == CameraControlAction::Loop && !forbidLoop)
        HubTimelineHolder::JumpClip(Key(clip.roleId, clip.stage, clip.action), Forward());
}

}  // namespace Marrowfen::Quillory
