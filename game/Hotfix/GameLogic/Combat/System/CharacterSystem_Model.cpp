/*
 * Keeps a fighter's combat models and moves them between states in two steps per frame. RecordWish
 * holds one wish per model type, BeforeUpdate sorts and carries them out, and OnModelStateChanged
 * collects the models that started or ended. LateUpdate shows that collection to the models and
 * records their answers as wishes for the next BeforeUpdate.
 */
#include <algorithm>

#include "Hotfix/GameLogic/Combat/Model/BornModel.h"
#include "Hotfix/GameLogic/Combat/Model/DeadModel.h"
#include "Hotfix/GameLogic/Combat/Model/DiveModel.h"
#include "Hotfix/GameLogic/Combat/Model/IdleModel.h"
#include "Hotfix/GameLogic/Combat/Model/MoveModel.h"
#include "Hotfix/GameLogic/Combat/Model/ShotModel.h"
#include "Hotfix/GameLogic/Combat/Model/SkillModel.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"

// The model scheduler: wishes recorded in a frame's model pass and late notification are applied
// at the start of the next frame, in priority order, a start admitted only when every model
// agrees; the models that changed are then told in the same frame's late notification.

namespace Marrowfen::Quillory {

namespace {
bool ByPriority(const BaseCombatModel* a, const BaseCombatModel* b) {
    return a->CompareTo(*b) < 0;
}
}  // namespace

// Needs a fighter already owned by a shared_ptr, so it can't run in the constructor:
// weak_from_this would be empty there. The pointer is weak because the fighter owns the models.
void CharacterSystem::CreateModels() {
    std::weak_ptr<CharacterSystem> self = weak_from_this();
    mModels.Set(EModelType::Born, std::make_unique<BornModel>(self));
    mModels.Set(EModelType::Dead, std::make_unique<DeadModel>(self));
    mModels.Set(EModelType::Dive, std::make_unique<DiveModel>(self));
    mModels.Set(EModelType::Idle, std::make_unique<IdleModel>(self));
    mModels.Set(EModelType::Move, std::make_unique<MoveModel>(self));
    mModels.Set(EModelType::Shot, std::make_unique<ShotModel>(self));
    mModels.Set(EModelType::Skill, std::make_unique<SkillModel>(self));
}

// The last wish wins: Start followed by Finish leaves one list entry, whose wish is Finish.
void CharacterSystem::RecordWish(BaseCombatModel* model, EModelStateChangeType wish) {
    if (EModelStateChangeType* pending = mBeforeDic.Find(model->MType())) {
        *pending = wish;
        return;
    }
    mBeforeDic.Set(model->MType(), wish);
    mBeforeList.push_back(model);
}

void CharacterSystem::BeforeUpdate() {
    if (mDisposed)
        return;
    // Stable: each model is in the list once and CompareTo never answers 0.
    std::stable_sort(mBeforeList.begin(), mBeforeList.end(), ByPriority);
    for (BaseCombatModel* model : mBeforeList) {
        const EModelStateChangeType* wish = mBeforeDic.Find(model->MType());
        if (wish == nullptr)
            continue;
        switch (*wish) {
            case EModelStateChangeType::Prepare:
                model->Prepare();
                break;
            case EModelStateChangeType::Start: {
                bool admitted = true;
                // The vote is taken now, not when the wish was recorded, so it sees what earlier
                // models in this pass have already done. The candidate votes too, and a refused
                // start is dropped by the clear below.
                for (auto& [type, voter] : mModels)
                    if (!voter->CanModelStart(*model)) {
                        admitted = false;
                        break;
                    }
                if (admitted) {
                    model->Start();
                    OnModelStateChanged(model);
                }
                break;
            }
            // Ending needs no vote.
            case EModelStateChangeType::Finish:
                model->End();
                OnModelStateChanged(model);
                break;
            case EModelStateChangeType::None:
                break;
        }
        // A model call may dispose the fighter, so nothing further is touched.
        if (mDisposed)
            return;
    }
    mBeforeList.clear();
    mBeforeDic.clear();
    mLookAtRottionPriority = kFacingPriorityNone;
}

void CharacterSystem::LateUpdate() {
    if (mDisposed)
        return;
    std::stable_sort(mAfterList.begin(), mAfterList.end(), ByPriority);
    // The changed models are asked as well, and a wish counts only when the model returns true.
    for (auto& [type, model] : mModels) {
        EModelStateChangeType wish = EModelStateChangeType::None;
        if (model->OnOtherModelStateChanged(mAfterList, wish))
            RecordWish(model.get(), wish);
    }
    mAfterList.clear();
}

void CharacterSystem::OnModelStateChanged(BaseCombatModel* model) {
    if (model != nullptr && !mDisposed)
        mAfterList.push_back(model);
}

bool CharacterSystem::IsModelRunning(EModelType type) const {
    const BaseCombatModel* model = GetModel(type);
    return model != nullptr && model->MState() == EModelState::Running;
}

// Only fills a slot that already exists; for an unknown type the passed model is destroyed on
// return. The wish and change lists hold raw pointers, so the old model must not be waiting in
// either.
void CharacterSystem::ReplaceModel(EModelType type, std::unique_ptr<BaseCombatModel> model) {
    if (std::unique_ptr<BaseCombatModel>* slot = mModels.Find(type)) {
        if (*slot)
            (*slot)->Release();
        *slot = std::move(model);
    }
}

BaseCombatModel* CharacterSystem::GetModel(EModelType type) const {
    const std::unique_ptr<BaseCombatModel>* model = mModels.Find(type);
    return model != nullptr ? model->get() : nullptr;
}

}  // namespace Marrowfen::Quillory
