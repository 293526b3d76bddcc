/*
 * Runs a fighter's death from the moment its health is gone until it may revive. Starting stops
 * animation, movement and input and plays the death effect and sound; running counts the remaining
 * time down, and ending gives the mover back. The end also serves as the signal on which the birth
 * model starts. Brawl differs: there a death is final, so it neither repeats nor restores the
 * mover.
 */
#include "Hotfix/GameLogic/Combat/Model/DeadModel.h"

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "engine/physics/character_mover.h"

namespace Marrowfen::Quillory {

namespace {

constexpr int kDeathCameraShake = 5;

bool IsBrawl() {
    // The singleton is asked for only while it is alive; without one the answer is false and the
    // reviving rules apply.
    return CombatLogicSingleton::isInstanceAlive() &&
           CombatLogicSingleton::Instance().playState == GamePlayStateType::Brawl;
}

eng::CharacterMover* MoverOf(const CharacterSystem& system) {
    PlayerView* view = system.MPlayerView();
    return view != nullptr ? view->GetObject().GetComponent<eng::CharacterMover>() : nullptr;
}

}  // namespace

DeadModel::DeadModel(std::weak_ptr<CharacterSystem> system) : BaseCombatModel(std::move(system)) {
    mType = EModelType::Dead;
    mBlend = EBlendType::Disabled;
    mPriority = 2;
    mState = EModelState::None;
    // Replaces the base class's near-endless default, as this model really counts its time down.
    MaxModelLifeTime = kDeadLifeTime;
}

EModelStateChangeType DeadModel::InternalUpdate(float tick) {
    std::shared_ptr<CharacterSystem> system = System();
    if (!system)
        return EModelStateChangeType::None;
    switch (mState) {
        case EModelState::None:
            // Health is polled each frame, so no caller has to report a death; zero and below both
            // count.
            return system->CurHp() <= 0 ? EModelStateChangeType::Start
                                        : EModelStateChangeType::None;
        case EModelState::Disable:
            // A brawl fighter stays dead once its death is over.
            if (IsBrawl())
                return EModelStateChangeType::None;
            // Outside a brawl the model can be used again: once a revive has raised health above
            // 0, the next drop to 0 starts a new death.
            return system->CurHp() <= 0 ? EModelStateChangeType::Start
                                        : EModelStateChangeType::None;
        case EModelState::Running:
            // With 0.5 seconds left and ticks of 0.2 the value goes 0.3, 0.1, -0.1, and the third
            // update may finish. If CanRevive still says no, the count runs on below zero and the
            // question is repeated each update.
            CurModelLifeTime -= tick;
            if (CurModelLifeTime <= 0.f && system->CanRevive())
                return EModelStateChangeType::Finish;
            return EModelStateChangeType::None;
        case EModelState::Prepare:
            return EModelStateChangeType::None;
    }
    return EModelStateChangeType::None;
}

void DeadModel::InternalStart() {
    mState = EModelState::Running;
    // Reloaded on every start, because the last death left the count at or below zero.
    CurModelLifeTime = MaxModelLifeTime;
    // The animator is brought to rest: no move or skill flag, both direction values 0, and no
    // skill trigger waiting to fire.
    SetAnimatorBoolParam(StaticValue::Move, false);
    SetAnimatorBoolParam(StaticValue::Skill, false);
    SetAnimatorFloatParam(StaticValue::BackorForward, 0.f);
    SetAnimatorFloatParam(StaticValue::LeftorRight, 0.f);
    ResetAnimatorTrigger(StaticValue::AT_Skill);
    std::shared_ptr<CharacterSystem> system = System();
    if (!system)
        return;
    // Turns the mover off for as long as the body lies there; InternalEnd turns it on again
    // outside a brawl.
    if (eng::CharacterMover* mover = MoverOf(*system))
        mover->SetEnabled(false);
    if (system->IsLocalPlayer)
        CombatEventDefine::FireCameraShake::SendEventMessage(kDeathCameraShake);
    PlayerView* view = system->MPlayerView();
    const cfg::Ferrowick::Role* role = system->roleCfg;
    if (view != nullptr && role != nullptr) {
        const glm::vec3 position = view->GetTransform().Position();
        if (!role->DeadEft.empty()) {
            // The effect takes the killer's camp. The fighter's own camp is the fallback when the
            // match or the killer can no longer be found.
            CombatCamp camp = system->MCamp;
            if (CombatLogicSingleton::isInstanceAlive())
                if (auto killer =
                        CombatLogicSingleton::Instance().GetCharacterSystem(system->MAtkerId()))
                    camp = killer->MCamp;
            EffectManager::Instance()
                .ShowEffectAtPositionAsync(role->DeadEft, camp, position, glm::vec3(1.f))
                .Forget();
        }
        if (!role->DeadSfx.empty() && GameAudioMgr::Instance != nullptr) {
            // The local player's own death plays at full volume 1; others use the robot volume.
            if (system->IsLocalPlayer)
                GameAudioMgr::Instance->PlayCombatAudio(role->DeadSfx, position, 1, 1.f);
            else
                GameAudioMgr::Instance->PlayCombatAudio(role->DeadSfx, position, 0,
                                                        StaticValue::RobotAudioVolume);
        }
    }
    // The controller is switched off with the birth pose, and stays off until the birth model's
    // end enables it. Without a view it gets the origin and the identity rotation, since glm takes
    // w first.
    if (IInputController* controller = system->MInputController()) {
        if (view != nullptr)
            controller->DisableController(view->MBormPos, view->MBornRotation);
        else
            controller->DisableController(glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
    }
}

void DeadModel::InternalEnd() {
    // Set before the brawl check, so the death counts as ended in every mode and models watching
    // for Disable see it.
    mState = EModelState::Disable;
    // A brawl fighter stays dead and hidden: a solid capsule there would be an invisible wall.
    if (IsBrawl())
        return;
    if (std::shared_ptr<CharacterSystem> system = System())
        if (eng::CharacterMover* mover = MoverOf(*system))
            mover->SetEnabled(true);
}

}  // namespace Marrowfen::Quillory
