#pragma once

#include <memory>
#include <vector>

#include "Hotfix/GameLogic/Combat/Model/ModelTypes.h"

namespace eng {
class Animator;
}

namespace Marrowfen::Quillory {

class CharacterSystem;

// One of a fighter's concurrent state models. The fighter never switches models directly: each
// model wishes to prepare, start or finish (from its update or in reaction to other models'
// changes), and the fighter applies the wishes in the next frame in priority order, admitting a
// start only when every model agrees (CharacterSystem_Model.cpp).
class BaseCombatModel {
public:
    static constexpr float kMaxModelLifeTime = 999999.f;
    using ChangedList = std::vector<BaseCombatModel*>;

    explicit BaseCombatModel(std::weak_ptr<CharacterSystem> system);
    virtual ~BaseCombatModel() = default;
    BaseCombatModel(const BaseCombatModel&) = delete;
    BaseCombatModel& operator=(const BaseCombatModel&) = delete;

    EModelType MType() const { return mType; }
    EModelState MState() const { return mState; }
    EBlendType MBlend() const { return mBlend; }
    int MPriority() const { return mPriority; }
    // Has no caller.
    void SetBlendType(EBlendType blend) { mBlend = blend; }

    // Seconds; 999999 unless the model sets its own.
    float MaxModelLifeTime = kMaxModelLifeTime;
    float CurModelLifeTime = 0.f;

    // Ascending priority number: -1 when this model's number is smaller, else 1 (never 0).
    virtual int CompareTo(const BaseCombatModel& other) const;
    virtual void Prepare() { InternalPrepare(); }

    void Start() { InternalStart(); }
    // The model's work of the frame (seconds) and its wish.
    EModelStateChangeType Update(float tick) { return InternalUpdate(tick); }
    void End() { InternalEnd(); }
    // True when the model has a wish, given in `wish`, in reaction to the models that changed.
    bool OnOtherModelStateChanged(const ChangedList& changed, EModelStateChangeType& wish) {
        return InternalOnOtherModelStateChanged(changed, wish);
    }
    // This model's vote on `candidate` starting.
    bool CanModelStart(const BaseCombatModel& candidate) {
        return InternalCanModelStart(candidate);
    }
    // Drops listeners; the fighter is being disposed.
    void Release() { onRelease(); }

protected:
    virtual void InternalPrepare();
    virtual void InternalStart();
    virtual EModelStateChangeType InternalUpdate(float tick);
    virtual void InternalEnd();
    // The common end rule: finish when a running death or birth model is reported while this
    // model runs.
    virtual bool InternalOnOtherModelStateChanged(const ChangedList& changed,
                                                  EModelStateChangeType& wish);
    // The admission rule by this model's state and kind.
    virtual bool InternalCanModelStart(const BaseCombatModel& candidate);
    virtual void onRelease() {}

    // The owning fighter, or null once it is gone.
    std::shared_ptr<CharacterSystem> System() const { return mSystem.lock(); }
    // Parameters of the fighter view's animator; nothing when fighter, view or animator is
    // missing.
    void SetAnimatorFloatParam(int id, float value);
    void SetAnimatorBoolParam(int id, bool value);
    void SetAnimatorTrigger(int id);
    void ResetAnimatorTrigger(int id);

    EModelType mType = EModelType::None;
    EModelState mState = EModelState::None;
    EBlendType mBlend = EBlendType::Disabled;
    std::weak_ptr<CharacterSystem> mSystem;
    int mPriority = 0;

private:
    eng::Animator* Animator() const;
};

}  // namespace Marrowfen::Quillory
