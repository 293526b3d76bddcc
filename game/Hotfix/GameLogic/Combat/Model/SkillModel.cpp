/*
 * Drives a skill from idle through aiming to the cast and back. InternalUpdate reads the frame's
 * input bits and only returns the change it wants; InternalStart and InternalEnd do the work of
 * entering and leaving the cast and set mState themselves. The cooldown, the run time and the
 * aimed direction are plain fields that these methods share. InternalOnOtherModelStateChanged lets
 * the Dead and Born models cut a cast short, and InternalCanModelStart lets role 1003 dive out of
 * its own cast.
 */
#include "Hotfix/GameLogic/Combat/Model/SkillModel.h"

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/Skill/ISkillComponent.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"
#include "Other/GameConfig.h"
#include "SDK/Event/EventCenter.h"
#include "engine/anim/animator.h"

namespace Marrowfen::Quillory {

namespace {

bool InGuide() {
    return CombatLogicSingleton::isInstanceAlive() &&
           CombatLogicSingleton::Instance().playState == GamePlayStateType::Guide;
}

eng::Animator* AnimatorOf(const CharacterSystem& fighter) {
    PlayerView* view = fighter.MPlayerView();
    return view != nullptr ? view->MAnimator() : nullptr;
}

float Role03SkillLastTime() {
    const auto& config = GameDataMgr::Instance().GameConfig;
    return config ? config->Role03SkillLastTime : ::GameConfig{}.Role03SkillLastTime;
}

float Role03RotationUnlockDelay() {
    const auto& config = GameDataMgr::Instance().GameConfig;
    return config ? config->Role03RotationUnlockDelay : ::GameConfig{}.Role03RotationUnlockDelay;
}

}  // namespace

SkillModel::SkillModel(std::weak_ptr<CharacterSystem> system) : BaseCombatModel(std::move(system)) {
    mType = EModelType::Skill;
    mBlend = EBlendType::Blend;
    mPriority = 5;
    mState = EModelState::None;
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return;
    if (const cfg::Ferrowick::Skill* skill = fighter->SkillCfg())
        mMaxCd = skill->Cd;
    if (const cfg::Ferrowick::Role* role = fighter->RoleCfg())
        mNeedSkillJoy = !role->SkillIndicator.empty() ||
                        role->SkillCastType == cfg::Ferrowick::SkillCastType::ReleaseJoy;
    // The animator may give no speed at this point, so this can be the unscaled time;
    // InternalStart works it out again for each cast.
    mSkillTime = SkillDuration();
}

// 0 stands for a missing fighter, view or animator as well as for a real 0; the callers then leave
// their time unscaled.
float SkillModel::SkillSpeed() const {
    std::shared_ptr<CharacterSystem> fighter = System();
    eng::Animator* animator = fighter ? AnimatorOf(*fighter) : nullptr;
    return animator != nullptr ? animator->GetFloat("Skillspeed") : 0.f;
}

float SkillModel::SkillDuration() const {
    std::shared_ptr<CharacterSystem> fighter = System();
    const cfg::Ferrowick::Skill* skill = fighter ? fighter->SkillCfg() : nullptr;
    const float time = skill != nullptr ? skill->Skilltime : 0.f;
    const float speed = SkillSpeed();
    // A Skilltime of 2 at speed 1.25 lasts 1.6 seconds; at speed 0 it stays 2, which also avoids
    // dividing by zero.
    return speed > 0.f ? time / speed : time;
}

float SkillModel::Role03DiveTime() const {
    const float time = Role03SkillLastTime();
    const float speed = SkillSpeed();
    return speed > 0.f ? time / speed : time;
}

int SkillModel::Role03SkillBuff() const {
    std::shared_ptr<CharacterSystem> fighter = System();
    const cfg::Ferrowick::Skill* skill = fighter ? fighter->SkillCfg() : nullptr;
    return skill != nullptr && !skill->Attachedbuff.empty() ? skill->Attachedbuff.front() : 0;
}

bool SkillModel::IsRole03() const {
    std::shared_ptr<CharacterSystem> fighter = System();
    const cfg::Ferrowick::Role* role = fighter ? fighter->RoleCfg() : nullptr;
    return role != nullptr && role->Id == kRole03;
}

EModelStateChangeType SkillModel::InternalUpdate(float tick) {
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return EModelStateChangeType::None;
    // Counted before the state switch, so it also runs during aiming and the cast: a cooldown of 5
    // with a cast of 2 leaves 3 seconds to wait afterwards. It can end slightly below 0, which the
    // test for preparing accepts.
    if (mCurCd > 0.f)
        mCurCd -= tick;
    const InputData& input = fighter->MInputData;
    switch (mState) {
        case EModelState::None:
        case EModelState::Disable:
            if (mCurCd <= 0.f && input.HasOpt(StaticValue::NewOptMaskSkillPreparing)) {
                if (ISkillComponent* component = fighter->MSkillComponent())
                    component->Prepare();
                return EModelStateChangeType::Prepare;
            }
            return EModelStateChangeType::None;
        case EModelState::Prepare:
            // The stick is copied on the frame of the start bit too, so mCastingDir holds the last
            // aim and the cast keeps to it after the stick is let go.
            if (mNeedSkillJoy) {
                fighter->UpdateLookAtRotationDirection(mPriority, input.SkillJoy);
                mCastingDir = input.SkillJoy;
            }
            return input.HasOpt(StaticValue::NewOptMaskSkillStart) ? EModelStateChangeType::Start
                                                                   : EModelStateChangeType::None;
        case EModelState::Running: {
            const bool role03 = IsRole03();
            // The step comes before the lock is read, so an unlock ends the facing hold and
            // finishes the cast within the same update.
            if (role03)
                Role03RotationStep(tick);
            const bool locked = !role03 || mRole03RotationLocked;
            if (mNeedSkillJoy && locked)
                fighter->UpdateLookAtRotationDirection(mPriority, mCastingDir);
            mSkillRunningTime += tick;
            // Role 1003 finishes on its unlock or at the skill's duration, whichever comes first;
            // other roles finish by duration alone.
            if ((role03 && !mRole03RotationLocked) || mSkillRunningTime >= mSkillTime)
                return EModelStateChangeType::Finish;
            return EModelStateChangeType::None;
        }
    }
    return EModelStateChangeType::None;
}

// Waits for the skill buff to appear, then to vanish, then for a delay, and clears the lock. A
// countdown of -1 means the delay has not begun. With a delay of 0.1 and ticks of 0.04 the
// countdown goes 0.06, 0.02, -0.02 and unlocks on the third step. If the buff is never seen, the
// countdown never begins and the cast runs its full duration.
void SkillModel::Role03RotationStep(float tick) {
    std::shared_ptr<CharacterSystem> fighter = System();
    const int buff = Role03SkillBuff();
    if (buff > 0 && fighter && fighter->HasBuff(buff))
        mRole03HadSkillBuff = true;
    else if (mRole03HadSkillBuff && mRole03RotationUnlockCountdown < 0.f)
        mRole03RotationUnlockCountdown = Role03RotationUnlockDelay();
    if (mRole03RotationUnlockCountdown >= 0.f) {
        mRole03RotationUnlockCountdown -= tick;
        if (mRole03RotationUnlockCountdown <= 0.f) {
            mRole03RotationLocked = false;
            mRole03RotationUnlockCountdown = -1.f;
        }
    }
}

void SkillModel::InternalStart() {
    mState = EModelState::Running;
    mCurCd = mMaxCd;
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return;
    if (PlayerView* view = fighter->MPlayerView())
        view->StartSkill();
    if (fighter->IsLocalPlayer)
        GameBase::EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f, mMaxCd);
    mSkillRunningTime = 0.f;
    mSkillTime = SkillDuration();
    // The fighter puts the buffs on itself; for role 1003 the first of them is the one
    // Role03RotationStep then watches.
    if (const cfg::Ferrowick::Skill* skill = fighter->SkillCfg())
        for (int buff : skill->Attachedbuff)
            fighter->AttachBuff(fighter->MId, buff);
    fighter->StartSkill();
    // Marked as sent even without an analytics agent, so the step is tried once per model at most.
    if (InGuide() && !hasSendSkillGuide) {
        hasSendSkillGuide = true;
        if (AnalyticsAgent::Instance != nullptr)
            AnalyticsAgent::Instance->LogNewGuideSceneProg(kSkillGuideStep);
    }
    if (eng::Animator* animator = AnimatorOf(*fighter); animator && animator->LayerCount() > 2) {
        animator->SetLayerWeight(2, 1.f);
        animator->SetLayerWeight(1, 0.f);
    }
    if (ISkillComponent* component = fighter->MSkillComponent())
        component->Activate();
    if (IsRole03()) {
        mRole03RotationLocked = true;
        mRole03HadSkillBuff = false;
        mRole03RotationUnlockCountdown = -1.f;
    }
}

// The cooldown is left alone and goes on running in Disable, from which InternalUpdate accepts the
// next preparing bit.
void SkillModel::InternalEnd() {
    std::shared_ptr<CharacterSystem> fighter = System();
    if (fighter)
        if (ISkillComponent* component = fighter->MSkillComponent())
            component->Finish();
    mRole03RotationLocked = false;
    mRole03HadSkillBuff = false;
    mRole03RotationUnlockCountdown = -1.f;
    mState = EModelState::Disable;
    if (fighter)
        if (eng::Animator* animator = AnimatorOf(*fighter); animator && animator->LayerCount() > 2)
            animator->SetLayerWeight(2, 0.f);
}

// Death clears the cooldown whatever the state and ends aiming or a cast, after cancelling the
// skill component; Born clears it too but ends only a running cast. A false return leaves wish at
// None.
bool SkillModel::InternalOnOtherModelStateChanged(const ChangedList& changed,
                                                  EModelStateChangeType& wish) {
    wish = EModelStateChangeType::None;
    std::shared_ptr<CharacterSystem> fighter = System();
    for (const BaseCombatModel* model : changed) {
        if (model == nullptr || model->MType() == mType || model->MState() != EModelState::Running)
            continue;
        if (model->MType() == EModelType::Dead) {
            mCurCd = 0.f;
            if (mState == EModelState::Prepare || mState == EModelState::Running) {
                if (fighter)
                    if (ISkillComponent* component = fighter->MSkillComponent())
                        component->Cancel();
                wish = EModelStateChangeType::Finish;
                return true;
            }
        } else if (model->MType() == EModelType::Born) {
            mCurCd = 0.f;
            if (mState == EModelState::Running) {
                wish = EModelStateChangeType::Finish;
                return true;
            }
        }
    }
    return false;
}

// Role 1003 may dive once its cast has run long enough: a last time of 3 at speed 1.5 opens the
// dive after 2 seconds. Before that, and for other roles or models, the base rule decides.
bool SkillModel::InternalCanModelStart(const BaseCombatModel& candidate) {
    if (mState == EModelState::Running && candidate.MType() == EModelType::Dive && IsRole03() &&
        mSkillRunningTime >= Role03DiveTime())
        return true;
    return BaseCombatModel::InternalCanModelStart(candidate);
}

}  // namespace Marrowfen::Quillory
