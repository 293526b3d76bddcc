/*
 * Fires the normal attack while the shoot input is held. A first delay runs down, then Fire is
 * called each time the shot timer runs out; UpdateShotInterval sets that timer from the attack
 * type and speed, at the start and after buff events. InternalStart and InternalEnd frame the
 * burst with a looped effect and the weight of the animator's shoot layer. Besides a released
 * input, a dive, a death or a timed skill makes the model ask to finish.
 */
#include "Hotfix/GameLogic/Combat/Model/ShotModel.h"

#include <cstdint>

#include <fmt/format.h>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/anim/animator.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace F = cfg::Ferrowick;

namespace {

constexpr int kShootLayer = 1;
constexpr int kFacingPriority = 7;
constexpr float kLocalShotVolume = 0.5f;
const std::string kShotGuideStep = "03_完成射击动作";

bool InGuide() {
    return CombatLogicSingleton::isInstanceAlive() &&
           CombatLogicSingleton::Instance().playState == GamePlayStateType::Guide;
}

}  // namespace

ShotModel::ShotModel(std::weak_ptr<CharacterSystem> system)
    : BaseCombatModel(std::move(system)), life_(std::make_shared<ShotModel*>(this)) {
    mType = EModelType::Shot;
    mBlend = EBlendType::Blend;
    mPriority = 7;
    mState = EModelState::None;
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return;
    if (const F::Role* role = fighter->RoleCfg())
        mFirstShotLeftTime = role->NormalAtkDelay;
    // The config counts in ten-thousandths: 15000 gives a paint scale of 1.5. A fighter without an
    // AI entry keeps the member's initial value.
    if (const F::AICharacter* ai = fighter->MAICharacter())
        mPaintScale = static_cast<float>(ai->AIPaintScaleMultipy) / 10000.f;
    mEventGroup.Add<CombatEventDefine::OnAttributeValueChangedByBuff>(
        ENG_METHOD(this, &ShotModel::OnAttributeChanged));
}

// Repeats the removal done in onRelease, so a model destroyed without a release leaves no listener
// bound to it.
ShotModel::~ShotModel() {
    mEventGroup.RemoveAllListener();
}

void ShotModel::onRelease() {
    mEventGroup.RemoveAllListener();
}

void ShotModel::OnAttributeChanged(const CombatEventDefine::OnAttributeValueChangedByBuff&) {
    UpdateShotInterval();
}

void ShotModel::UpdateShotInterval() {
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter || fighter->RoleCfg() == nullptr)
        return;
    switch (fighter->RoleCfg()->NormalAtkType) {
        case F::NormalAtkType::ReleaseLaunch:
            // Taking a frame's tick from the largest float does not change it, so for this type
            // the timer in InternalUpdate never runs out.
            mCurShotInterval = std::numeric_limits<float>::max();
            mNextShotLeftTime = std::numeric_limits<float>::max();
            break;
        case F::NormalAtkType::AutoShot:
            // A speed of 0 would divide by zero and a negative one would give a negative interval,
            // so both leave the timers as they were. A speed of 4 gives 1 / 4 = 0.25 s between
            // shots.
            if (fighter->MAttribute.AtkSpeed > 0) {
                mCurShotInterval = 1.f / static_cast<float>(fighter->MAttribute.AtkSpeed);
                // At 0 the next update fires as soon as the first delay is over.
                mNextShotLeftTime = 0.f;
            }
            break;
    }
}

void ShotModel::SetShootLayer(float weight, bool onlyWhenZero) {
    std::shared_ptr<CharacterSystem> fighter = System();
    PlayerView* view = fighter ? fighter->MPlayerView() : nullptr;
    eng::Animator* animator = view != nullptr ? view->MAnimator() : nullptr;
    // The shoot layer has index 1, so it exists only in an animator with at least two layers.
    if (animator == nullptr || animator->LayerCount() <= 1)
        return;
    // Fire passes true to raise the layer again only if it has dropped to 0, leaving any other
    // weight alone; the start and the end of a burst force their value.
    if (onlyWhenZero && animator->GetLayerWeight(kShootLayer) != 0.f)
        return;
    animator->SetLayerWeight(kShootLayer, weight);
}

EModelStateChangeType ShotModel::InternalUpdate(float tick) {
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return EModelStateChangeType::None;
    const InputData& input = fighter->MInputData;
    const bool shooting = input.HasOpt(StaticValue::NewOptMaskShoting);
    switch (mState) {
        case EModelState::None:
        case EModelState::Disable:
            return shooting ? EModelStateChangeType::Start : EModelStateChangeType::None;
        case EModelState::Prepare:
            return EModelStateChangeType::None;
        case EModelState::Running:
            break;
    }
    // The update that uses up the delay may fire as well: with a delay of 0.05 s and ticks of 0.02
    // s it goes to 0.03, 0.01 and -0.01, and the third update shoots if the shot timer is at 0.
    if (mFirstShotLeftTime > 0.f)
        mFirstShotLeftTime -= tick;
    // A delay that counts down to exactly 0 fires too, so the weapon does not depend on the
    // frame rate.
    if (mFirstShotLeftTime <= 0.f) {
        mNextShotLeftTime -= tick;
        if (mNextShotLeftTime <= 0.f) {
            Fire();
            // Set afresh, not added to, so an overshoot is not carried over: an interval of 0.25 s
            // with ticks of 0.1 s fires at each third update, 0.3 s apart.
            mNextShotLeftTime = mCurShotInterval;
        }
    }
    // Looked at only after the timers, so a shot that is due still goes out in the update that
    // sees the input released.
    if (shooting) {
        fighter->UpdateLookAtRotationDirection(kFacingPriority, input.ShotJoy);
        return EModelStateChangeType::None;
    }
    return EModelStateChangeType::Finish;
}

void ShotModel::Fire() {
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return;
    if (InGuide() && fighter->IsLocalPlayer && !hasSendShotGuide) {
        hasSendShotGuide = true;
        if (AnalyticsAgent::Instance != nullptr)
            AnalyticsAgent::Instance->LogNewGuideSceneProg(kShotGuideStep);
    }
    const F::Skill* skill = fighter->NormalAtkCfg();
    const F::Trajectory* trajectory = fighter->NormalAtkTrajectory();
    // Leaves before the bullet, the sound and the layer change. The caller still restarts the shot
    // timer, so the message repeats with the shot interval and not with each frame.
    if (skill == nullptr || trajectory == nullptr) {
        eng::LogError(fmt::format("------ShotModel player {} has no normal attack {}------",
                                  fighter->MId, skill == nullptr ? "Skill" : "Trajectory"));
        return;
    }
    const float radius =
        ProfileServices::RandomRange(skill->PaintMin, skill->PaintMax) * mPaintScale;
    // The multiplier is in ten-thousandths and is widened to 64 bits before the product, so that
    // large factors do not overflow 32 bits. A multiplier of 15000 with an attack of 200 gives
    // 3000000 / 10000 = 300; a fraction is cut off.
    const int damage = static_cast<int>(static_cast<std::int64_t>(skill->Damagemultipler) *
                                        fighter->MAttribute.Atk / 10000);
    PlayerView* view = fighter->MPlayerView();
    if (BulletManager::isInstanceAlive())
        BulletManager::Instance().SpawnBullet(view, glm::vec3(0.f), radius, trajectory->HoriDist,
                                              trajectory, damage);
    const F::Role* role = fighter->RoleCfg();
    if (role != nullptr && !role->ShotSfx.empty() && GameAudioMgr::Instance != nullptr &&
        view != nullptr) {
        const glm::vec3 position = view->GetTransform().Position();
        if (fighter->IsLocalPlayer)
            GameAudioMgr::Instance->PlayCombatAudio(role->ShotSfx, position, 1, kLocalShotVolume);
        else
            GameAudioMgr::Instance->PlayCombatAudio(role->ShotSfx, position, 0,
                                                    StaticValue::RobotAudioVolume);
    }
    SetShootLayer(1.f, true);
}

void ShotModel::InternalStart() {
    // Must come before the effect is requested, since the callback keeps the id only for a running
    // model.
    mState = EModelState::Running;
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return;
    const F::Role* role = fighter->RoleCfg();
    // Each burst waits the role's first delay anew, so letting go and pressing again does not skip
    // it.
    if (role != nullptr)
        mFirstShotLeftTime = role->NormalAtkDelay;
    // Picks up the current attack speed; for AutoShot with a positive speed it also drops the wait
    // left over from the last burst.
    UpdateShotInterval();
    if (role != nullptr && !role->LoopedShotEft.empty()) {
        // The effect may arrive after the model is destroyed; the lock then fails and the callback
        // hands the effect back.
        std::weak_ptr<ShotModel*> life = life_;
        EffectManager::Instance()
            .ShowPlayerEffectAsync(
                role->LoopedShotEft, fighter->MPlayerView(), 1.f,
                [life](int id) {
                    std::shared_ptr<ShotModel*> alive = life.lock();
                    ShotModel* model = alive ? *alive : nullptr;
                    if (model != nullptr && model->mState == EModelState::Running) {
                        model->mLoopedShotEftGuid = id;
                        return;
                    }
                    // Arrived after the fire ended (or the fighter went).
                    EffectManager::Instance().RecycleEffect(id);
                    if (model != nullptr)
                        model->mLoopedShotEftGuid = 0;
                })
            .Forget();
    }
    SetShootLayer(1.f, false);
}

void ShotModel::InternalEnd() {
    mState = EModelState::Disable;
    // 0 means that no looped effect is held. One still on its way is recycled by its own callback,
    // which sees the Disable state set above.
    if (mLoopedShotEftGuid != 0) {
        EffectManager::Instance().RecycleEffect(mLoopedShotEftGuid);
        mLoopedShotEftGuid = 0;
    }
    SetShootLayer(0.f, false);
}

bool ShotModel::InternalOnOtherModelStateChanged(const ChangedList& changed,
                                                 EModelStateChangeType& wish) {
    EModelStateChangeType common = EModelStateChangeType::None;
    if (BaseCombatModel::InternalOnOtherModelStateChanged(changed, common)) {
        // The fire ends through its own update once the input stops.
        wish = EModelStateChangeType::None;
        return false;
    }
    wish = EModelStateChangeType::None;
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return false;
    for (const BaseCombatModel* model : changed) {
        // Only models that have just begun to run can interrupt the fire; those reported as ended
        // are passed over.
        if (model == nullptr || model->MState() != EModelState::Running)
            continue;
        const EModelType type = model->MType();
        // A skill cuts in only on a running fire and only if it lasts: a Skilltime of 1.5 ends the
        // burst, 0 lets it go on. Dive and death count whatever state this model is in.
        const bool timedSkill = type == EModelType::Skill && mState == EModelState::Running &&
                                fighter->SkillCfg() != nullptr &&
                                fighter->SkillCfg()->Skilltime > 0.f;
        if (type == EModelType::Dive || type == EModelType::Dead || timedSkill) {
            wish = EModelStateChangeType::Finish;
            return true;
        }
    }
    return false;
}

// The location is taken by value, because a reference could dangle once the coroutine is
// suspended.
eng::Task<> ShotModel::_initializeShotIndicator(std::string location) {
    // Copied before the wait. The model may be gone when the coroutine resumes, so from there on
    // it is reached through this pointer and not through its members.
    std::weak_ptr<ShotModel*> life = life_;
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    std::shared_ptr<eng::AssetHandle> handle =
        package != nullptr ? package->LoadAssetAsync(location) : nullptr;
    if (handle)
        co_await eng::AwaitOperation(handle);
    eng::GameObject* instance = nullptr;
    // The lock shows that the model exists now but does not keep it alive, since life_ owns only a
    // pointer to it. No further wait may come between this line and the use below.
    std::shared_ptr<ShotModel*> alive = life.lock();
    if (alive && handle && handle->Succeeded()) {
        std::shared_ptr<CharacterSystem> fighter = (*alive)->System();
        if (PlayerView* view = fighter ? fighter->MPlayerView() : nullptr)
            instance = handle->Instantiate(&view->GetTransform(), true);
    }
    // Given back on each path, also after a failed load or when the model has gone.
    if (handle)
        handle->Release();
    // A missing package, a failed load and a lost model, fighter or view all end in this one
    // message.
    if (instance == nullptr)
        eng::LogError("----_initializeShotIndicator----");
    co_return;
}

}  // namespace Marrowfen::Quillory
