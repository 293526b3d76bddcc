/*
 * Runs the dive as a state driven by paint checks. While the button is held, InternalUpdate calls
 * CheckColor at intervals, OnColorChecked turns the answer into _mUpdateRet, and InternalUpdate
 * hands that wish out once. InternalStart hides the body, requests the diving effect and shrinks
 * the capsule; InternalEnd undoes this from the saved values, so the two must come in pairs.
 * Callbacks that can arrive late hold a weak pointer to life_ instead of the model.
 */
#include "Hotfix/GameLogic/Combat/Model/DiveModel.h"

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Other/GameConfig.h"
#include "engine/physics/character_mover.h"

namespace Marrowfen::Quillory {

namespace F = cfg::Ferrowick;

namespace {

const std::string kDiveGuideStep = "06_完成潜水动作";
const std::string kDiveStartEffect = "divestart001";
const std::string kDivingEffect = "diveing001";
// The centre lies at half the height, 0.25 / 2 = 0.125, so the bottom of the small capsule is at
// local height 0.
constexpr glm::vec3 kDiveCapsuleCenter{0.f, 0.125f, 0.f};
constexpr float kDiveCapsuleRadius = 0.1f;
constexpr float kDiveCapsuleHeight = 0.25f;

bool InGuide() {
    return CombatLogicSingleton::isInstanceAlive() &&
           CombatLogicSingleton::Instance().playState == GamePlayStateType::Guide;
}

// Null without a view; InternalStart and InternalEnd then leave the capsule alone.
eng::CharacterMover* MoverOf(const CharacterSystem& fighter) {
    PlayerView* view = fighter.MPlayerView();
    return view != nullptr ? view->GetObject().GetComponent<eng::CharacterMover>() : nullptr;
}

}  // namespace

// The 0 doubles as "no team": CheckColor then skips the team paint lookup and compares colours
// instead.
std::uint8_t DiveModel::ToPaintCampTeamId(CombatCamp camp) {
    const int n = static_cast<int>(camp);
    return n >= 1 && n <= 8 ? static_cast<std::uint8_t>(n) : 0;
}

DiveModel::DiveModel(std::weak_ptr<CharacterSystem> system)
    : BaseCombatModel(std::move(system)), life_(std::make_shared<DiveModel*>(this)) {
    mType = EModelType::Dive;
    mBlend = EBlendType::Blend;
    mPriority = 6;
    mState = EModelState::None;
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return;
    _mCampColor = GameDataMgr::Instance().GetCampColor(fighter->MId);
    _mCampTeamId = ToPaintCampTeamId(fighter->MCamp);
    if (PlayerView* view = fighter->MPlayerView())
        _mViewTransform = eng::Ref<eng::Transform>(&view->GetTransform());
    // Without a level entry the cure speed stays 0 and Cure never pays out a point.
    if (const F::RoleLevel* level = fighter->LevelCfg())
        _mCureSpeed = level->DiveCureSpeed;
}

// Destroying life_ makes later locks of its weak copies fail, which is how a late answer learns
// that the model is gone.
DiveModel::~DiveModel() = default;

void DiveModel::CheckColor() {
    if (!PaintManager::isInstanceAlive())
        return;
    const eng::Transform* transform = _mViewTransform.Get();
    if (transform == nullptr)
        return;
    PaintManager& paint = PaintManager::Instance();
    const glm::vec3 position = transform->Position();
    // The team lookup answers at once, so its wish is already set when InternalUpdate reads
    // _mUpdateRet in the same call. The colour check further down answers through a callback,
    // whose wish may only be read in a later frame.
    if (_mCampTeamId != 0 && PaintManager::ShouldUsePaintCampWebGL()) {
        OnColorChecked(paint.CheckDiveOnTeamPaintSync(position, _mCampTeamId));
        return;
    }
    std::weak_ptr<DiveModel*> life = life_;
    paint.CheckInColor(position, _mCampColor, [life](bool inColor) {
        // The model may have gone with its fighter before the answer came.
        if (std::shared_ptr<DiveModel*> alive = life.lock())
            (*alive)->OnColorChecked(inColor);
    });
}

void DiveModel::OnColorChecked(bool inColor) {
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return;
    // Read again here because the answer may arrive after the button was released. Comparing with
    // the whole mask requires each of its bits to be set.
    const bool pressed = (fighter->MInputData.NewOptMask & _mCheckMask) == _mCheckMask;
    if (inColor) {
        // A start refused because of the cooldown is not remembered; the check repeats while the
        // button is held, so a later one can still start the dive.
        if ((mState == EModelState::None || mState == EModelState::Disable) && pressed &&
            _mCurDiveCdTime <= 0.f)
            _mUpdateRet = EModelStateChangeType::Start;
    } else if (mState == EModelState::Running) {
        _mUpdateRet = EModelStateChangeType::Finish;
    }
}

// Heals in whole points: time gathers until at least 0.2 s have passed and more than 1 point is
// due. With a cure speed of 4, 0.2 s give 0.8 and nothing is paid; at 0.3 s it is 1.2 and 1 point
// is healed. At full hp the method returns before adding, so time already gathered is kept.
void DiveModel::Cure(float tick) {
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter || fighter->CurHp() >= fighter->MaxHp())
        return;
    _mCureTimeDelta += tick;
    if (_mCureTimeDelta < kCureInterval)
        return;
    _mCureDelta = _mCureTimeDelta * _mCureSpeed;
    if (_mCureDelta > 1.f) {
        // The fraction is dropped with the gathered time.
        fighter->ChangeHp(0, static_cast<int>(_mCureDelta));
        _mCureTimeDelta = 0.f;
    }
}

EModelStateChangeType DiveModel::InternalUpdate(float tick) {
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return EModelStateChangeType::None;
    // Runs on below 0 without a clamp; OnColorChecked only asks whether it is at or below 0.
    _mCurDiveCdTime -= tick;
    const bool pressed = (fighter->MInputData.NewOptMask & _mCheckMask) == _mCheckMask;
    if (pressed) {
        hasPressDiveBtn = true;
        // Counts only while the button is held and is not reset on release, so a new press may
        // first wait out the rest of the last interval. It begins at 0, so the very first press
        // checks at once.
        _mCheckDelay -= tick;
        if (_mCheckDelay <= 0.f) {
            _mCheckDelay = kCheckInterval;
            CheckColor();
        }
    } else if (hasPressDiveBtn) {
        // The first update after a release starts the cooldown, even if the press never led to a
        // dive. Without a config the cooldown is 0.
        const std::shared_ptr<const ::GameConfig>& config = GameDataMgr::Instance().GameConfig;
        _mCurDiveCdTime = config ? config->DiveCdTime : 0.f;
        if (fighter->IsLocalPlayer)
            UIEventDefine::OnDiveOver::SendEventMessage();
        hasPressDiveBtn = false;
    }
    if (mState == EModelState::Running) {
        if (InGuide() && !hasSendDiveGuide) {
            hasSendDiveGuide = true;
            if (AnalyticsAgent::Instance != nullptr)
                AnalyticsAgent::Instance->LogNewGuideSceneProg(kDiveGuideStep);
        }
        Cure(tick);
        // A release ends the dive in this very update, without waiting for another colour answer.
        if (!pressed)
            return EModelStateChangeType::Finish;
    }
    // Taken once and cleared, so that one colour answer is not returned again in later frames.
    const EModelStateChangeType wish = _mUpdateRet;
    _mUpdateRet = EModelStateChangeType::None;
    return wish;
}

void DiveModel::InternalStart() {
    // Set before the effect is requested, because its callback keeps the id only while the state
    // is Running.
    mState = EModelState::Running;
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return;
    PlayerView* view = fighter->MPlayerView();
    if (view != nullptr) {
        view->ShowViewWithScale(false);
        view->ShowDiveStartAgent();
    }
    const glm::vec3 position = view != nullptr ? view->GetTransform().Position() : glm::vec3(0.f);
    EffectManager& effects = EffectManager::Instance();
    effects.ShowEffectAtPositionAsync(kDiveStartEffect, fighter->MCamp, position, glm::vec3(1.f))
        .Forget();
    std::weak_ptr<DiveModel*> life = life_;
    effects
        .ShowPlayerEffectAsync(kDivingEffect, view, 1.f,
                               [life](int id) {
                                   std::shared_ptr<DiveModel*> alive = life.lock();
                                   if (!alive || (*alive)->mState != EModelState::Running) {
                                       // The dive (or its fighter) is over: nobody would hand
                                       // it back.
                                       EffectManager::Instance().RecycleEffect(id);
                                       return;
                                   }
                                   (*alive)->_mCurDivingEffectGuid = id;
                               })
        .Forget();
    const F::Role* role = fighter->RoleCfg();
    if (role != nullptr && !role->DiveSfx.empty() && GameAudioMgr::Instance != nullptr) {
        if (fighter->IsLocalPlayer)
            GameAudioMgr::Instance->PlayCombatAudio(role->DiveSfx, position, 1, 1.f);
        else
            GameAudioMgr::Instance->PlayCombatAudio(role->DiveSfx, position, 0,
                                                    StaticValue::RobotAudioVolume);
    }
    if (eng::CharacterMover* mover = MoverOf(*fighter)) {
        // Must be read before the setters below, or InternalEnd would restore the small dive
        // capsule.
        _mOriganCenter = mover->Center();
        _mOriganRadius = mover->Radius();
        _mOriganHeight = mover->Height();
        mover->SetCenter(kDiveCapsuleCenter);
        mover->SetRadius(kDiveCapsuleRadius);
        mover->SetHeight(kDiveCapsuleHeight);
    }
}

void DiveModel::InternalEnd() {
    // From here on a diving effect that still arrives recycles itself in its callback.
    mState = EModelState::Disable;
    std::shared_ptr<CharacterSystem> fighter = System();
    if (!fighter)
        return;
    if (PlayerView* view = fighter->MPlayerView())
        view->ShowViewWithScale(true);
    // Only ids above 0 count as a held effect; the reset to -1 keeps a second end from handing the
    // same id back again.
    if (_mCurDivingEffectGuid > 0)
        EffectManager::Instance().RecycleEffect(_mCurDivingEffectGuid);
    _mCurDivingEffectGuid = -1;
    if (eng::CharacterMover* mover = MoverOf(*fighter)) {
        mover->SetCenter(_mOriganCenter);
        mover->SetRadius(_mOriganRadius);
        mover->SetHeight(_mOriganHeight);
    }
}

}  // namespace Marrowfen::Quillory
