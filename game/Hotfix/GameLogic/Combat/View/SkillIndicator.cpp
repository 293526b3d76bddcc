/*
 * Shows a skill arrow after a short hold and follows the cast after release, using two delayed
 * tasks that share one cancellation source. ShowIndicator waits in ShowStep before the state
 * becomes Showing, and only in that state does OnFrame turn the arrow. HideIndicator cancels that
 * wait, enters Casting and lets EndStep move on to Cding. Each new step is preceded by
 * CancelPending, so a task from an earlier press cannot change the state later.
 */
#include "Hotfix/GameLogic/Combat/View/SkillIndicator.h"

#include <cmath>

#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"
#include "Other/GameConfig.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"

namespace Marrowfen::Quillory {

namespace {

constexpr float kRadToDeg = 57.29578f;

float ShowDelay() {
    const auto& config = GameDataMgr::Instance().GameConfig;
    return config ? config->ShowRole03SkillUIDelayTime : ::GameConfig{}.ShowRole03SkillUIDelayTime;
}

float LastTime() {
    const auto& config = GameDataMgr::Instance().GameConfig;
    return config ? config->Role03SkillLastTime : ::GameConfig{}.Role03SkillLastTime;
}

}  // namespace

void SkillIndicator::InitializeIndicator(const std::shared_ptr<CharacterSystem>& system) {
    GetTransform().SetLocalPosition(_offset);
    mSystem = system;
    initialWorldRotation = GetTransform().Rotation();
    // Initialization can run again for another fighter; the flag keeps the two listeners from
    // being added twice.
    if (!listening_) {
        auto& events = GameBase::EventCenter::Instance();
        events.AddListener<>(EventId::BreakRole03Skill,
                             ENG_METHOD(this, &SkillIndicator::ResetIndicator));
        events.AddListener<>(EventId::PrepareSettlement,
                             ENG_METHOD(this, &SkillIndicator::ResetIndicator));
        listening_ = true;
    }
    if (eng::ui::Image* image = ImgAim.Get())
        image->SetColor(GameDataMgr::Instance().GetLocalPlayerCampColor());
}

void SkillIndicator::ShowIndicator() {
    if (!GetObject().ActiveSelf())
        return;
    _mState = Role03SkillState::Waiting;
    // The old wait is cancelled before ShowStep stores a new source in the same field, otherwise
    // it could no longer be reached.
    CancelPending();
    ShowStep().Forget();
}

void SkillIndicator::HideIndicator() {
    if (!GetObject().ActiveSelf())
        return;
    // A release within the show delay stops ShowStep here, so the arrow does not appear after the
    // stick is let go.
    CancelPending();
    _mState = Role03SkillState::Casting;
    EndStep().Forget();
    ShowAimRoot(false);
    const cfg::Ferrowick::Skill* skill = mSystem ? mSystem->SkillCfg() : nullptr;
    // The cooldown event goes out at release, not when the casting time ends, and carries 0 when
    // there is no skill row.
    GameBase::EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f,
                                                       skill ? skill->Cd : 0.f);
}

void SkillIndicator::OnEnabled() {
    // Being enabled before InitializeIndicator has given a fighter with a view changes nothing.
    if (mSystem && mSystem->MPlayerView() != nullptr)
        ResetIndicator();
}

void SkillIndicator::OnFrame() {
    if (_mState != Role03SkillState::Showing || !mSystem)
        return;
    GetTransform().SetRotation(initialWorldRotation);
    const glm::vec2 aim = mSystem->MInputData.SkillJoy;
    // The arrow points up at angle 0, hence the 90 degrees: stick (0, 1) gives 90 - 90 = 0 and
    // stick (1, 0) gives 0 - 90 = -90. A factor of -1 turns either by a further half circle.
    float angle = std::atan2(aim.y, aim.x) * kRadToDeg - 90.f;
    if (mSystem->MFactor() == -1)
        angle -= 180.f;
    if (eng::ui::RectBox* root = _AimRootRectTransform.Get())
        root->GetTransform().SetLocalEulerAngles(glm::vec3(0.f, 0.f, angle));
}

void SkillIndicator::OnDestroyed() {
    CancelPending();
    if (listening_) {
        auto& events = GameBase::EventCenter::Instance();
        events.RemoveListener<>(EventId::BreakRole03Skill,
                                ENG_METHOD(this, &SkillIndicator::ResetIndicator));
        events.RemoveListener<>(EventId::PrepareSettlement,
                                ENG_METHOD(this, &SkillIndicator::ResetIndicator));
        listening_ = false;
    }
}

void SkillIndicator::ResetIndicator() {
    CancelPending();
    _mState = Role03SkillState::None;
    ShowAimRoot(false);
}

void SkillIndicator::CancelPending() {
    if (!mCancellationTokenSource)
        return;
    // Cancelling comes before disposal, so the waiting task sees the request and ends without
    // touching the state.
    if (!mCancellationTokenSource->IsCancellationRequested())
        mCancellationTokenSource->Cancel();
    mCancellationTokenSource->Dispose();
    mCancellationTokenSource.reset();
}

void SkillIndicator::ShowAimRoot(bool show) {
    if (eng::ui::RectBox* root = _AimRootRectTransform.Get())
        root->GetObject().SetActive(show);
}

eng::Task<> SkillIndicator::ShowStep() {
    // Linking to the destroy token ends the wait when the component is destroyed, before the code
    // below uses its members.
    mCancellationTokenSource = eng::CancellationSource::CreateLinked({DestroyToken()});
    // This local copy still identifies the task's own source after the field has been reset or
    // replaced.
    const eng::CancellationSource source = *mCancellationTokenSource;
    co_await eng::Delay(ShowDelay(), eng::DelayKind::Scaled, source.Token());
    if (source.IsCancellationRequested())
        co_return;
    // Only the task's own source is released; one stored by a later step stays in place.
    if (mCancellationTokenSource && *mCancellationTokenSource == source) {
        mCancellationTokenSource->Dispose();
        mCancellationTokenSource.reset();
    }
    _mState = Role03SkillState::Showing;
    ShowAimRoot(true);
}

eng::Task<> SkillIndicator::EndStep() {
    mCancellationTokenSource = eng::CancellationSource::CreateLinked({DestroyToken()});
    const eng::CancellationSource source = *mCancellationTokenSource;
    co_await eng::Delay(LastTime(), eng::DelayKind::Scaled, source.Token());
    if (source.IsCancellationRequested())
        co_return;
    _mState = Role03SkillState::Cding;
}

}  // namespace Marrowfen::Quillory
