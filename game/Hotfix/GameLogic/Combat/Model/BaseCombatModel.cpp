/*
 * Supplies the default behaviour of a fighter's state models: plain state changes, the reaction to
 * death and birth, and the vote on whether another model may start. Updates and reactions only
 * return wishes; the state itself changes in the prepare, start and end steps. Animator access
 * goes through a weak link to the fighter, so a model that outlives it does nothing instead of
 * failing.
 */
#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"

#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/anim/animator.h"

namespace Marrowfen::Quillory {

BaseCombatModel::BaseCombatModel(std::weak_ptr<CharacterSystem> system)
    : mSystem(std::move(system)) {}

int BaseCombatModel::CompareTo(const BaseCombatModel& other) const {
    return mPriority < other.mPriority ? -1 : 1;
}

void BaseCombatModel::InternalPrepare() {
    mState = EModelState::Prepare;
}

void BaseCombatModel::InternalStart() {
    mState = EModelState::Running;
}

EModelStateChangeType BaseCombatModel::InternalUpdate(float /*tick*/) {
    return EModelStateChangeType::None;
}

void BaseCombatModel::InternalEnd() {
    mState = EModelState::Disable;
}

bool BaseCombatModel::InternalOnOtherModelStateChanged(const ChangedList& changed,
                                                       EModelStateChangeType& wish) {
    wish = EModelStateChangeType::None;
    // Only a running model has anything to finish, so idle ones leave here with the wish still
    // None.
    if (mState != EModelState::Running)
        return false;
    for (const BaseCombatModel* model : changed) {
        // A model does not react to its own kind, or a birth would end itself as soon as it was
        // reported running.
        if (model == nullptr || model->mType == mType)
            continue;
        const bool lifeModel = model->mType == EModelType::Dead || model->mType == EModelType::Born;
        // The life model must be running: a death that has just ended, state Disable, interrupts
        // nobody.
        if (lifeModel && model->mState == EModelState::Running) {
            wish = EModelStateChangeType::Finish;
            return true;
        }
    }
    return false;
}

bool BaseCombatModel::InternalCanModelStart(const BaseCombatModel& candidate) {
    // A model that is not running has no objection, so only the running ones can block a start.
    if (mState != EModelState::Running)
        return true;
    switch (mBlend) {
        case EBlendType::Container:
            return true;
        case EBlendType::Disabled:
            // A smaller number outranks a larger one, and equals are refused. Against a running
            // model of priority 2, a candidate with 1 may start and one with 4 may not.
            return candidate.mPriority < mPriority;
        case EBlendType::Blend:
            // A running Blend model lets Disabled and Container candidates in whatever their
            // priority; only another Blend one must have a smaller number.
            if (candidate.mBlend == EBlendType::Disabled ||
                candidate.mBlend == EBlendType::Container)
                return true;
            return candidate.mBlend == EBlendType::Blend && candidate.mPriority < mPriority;
    }
    return false;
}

eng::Animator* BaseCombatModel::Animator() const {
    // The lock keeps the fighter alive while its view is read; the result is a plain pointer, so
    // callers use it at once and do not store it.
    std::shared_ptr<CharacterSystem> system = mSystem.lock();
    if (!system)
        return nullptr;
    PlayerView* view = system->MPlayerView();
    return view != nullptr ? view->MAnimator() : nullptr;
}

void BaseCombatModel::SetAnimatorFloatParam(int id, float value) {
    if (eng::Animator* animator = Animator())
        animator->SetFloat(id, value);
}

void BaseCombatModel::SetAnimatorBoolParam(int id, bool value) {
    if (eng::Animator* animator = Animator())
        animator->SetBool(id, value);
}

void BaseCombatModel::SetAnimatorTrigger(int id) {
    if (eng::Animator* animator = Animator())
        animator->SetTrigger(id);
}

void BaseCombatModel::ResetAnimatorTrigger(int id) {
    if (eng::Animator* animator = Animator())
        animator->ResetTrigger(id);
}

}  // namespace Marrowfen::Quillory
