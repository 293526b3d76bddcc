/*
 * Runs the beginner match as a state machine: mState moves only forward, one GuideState at a time,
 * and each change is announced with TriggerGuide messages. OnFrame makes the first step once the
 * camera and player are there; after that zone messages, bot deaths and the skill cast each
 * advance it only from the step they belong to, so input that comes early or twice moves nothing.
 * A separate task paints the dive strip without touching mState. The last kill starts the way back
 * to the main city.
 */
#include "Hotfix/GameLogic/Combat/Guide/GuideDirector.h"

#include <string>

#include <fmt/format.h>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Other/GameConfig.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {

constexpr const char* kGuideOverKey = "CombatGuideOver";

void StoreGuideOver() {
    GameDataMgr::Instance().SetInt(kGuideOverKey, 1);
}

}  // namespace

void GuideDirector::SendProgress(const std::string& value) const {
    if (ProgressObserver)
        ProgressObserver(value);
    if (AnalyticsAgent::Instance != nullptr)
        AnalyticsAgent::Instance->LogNewGuideSceneProg(value);
}

void GuideDirector::OnWake() {
    // Taken before the task below starts, since the token is what ends it when the director is
    // destroyed.
    mDestroyToken = DestroyToken();
    mEventGroup.emplace();
    mEventGroup->Add<CombatEventDefine::TryTriggerGuide>(
        ENG_METHOD(this, &GuideDirector::OnTryTriggerGuide));
    mEventGroup->Add<CombatEventDefine::OnRoleDead>(ENG_METHOD(this, &GuideDirector::OnRoleDead));
    mEventGroup->Add<CombatEventDefine::OnRoleCastSkillSuccess>(
        ENG_METHOD(this, &GuideDirector::OnRoleCastSkillSuccess));
    if (mVCam.Get() == nullptr)
        eng::LogError("GuideDirector: no follow camera (mVCam); the fight cannot start");
    DivePaintAsync(mDestroyToken).Forget();
}

eng::Task<> GuideDirector::DivePaintAsync(eng::CancellationToken token) {
    // A cancelled wait ends the task quietly: nothing below runs after the director is gone.
    co_await eng::Delay(kDivePaintDelay, token);
    const bool canPaint = PaintManager::isInstanceAlive();
    if (!canPaint)
        eng::LogError(
            fmt::format("GuideDirector on \"{}\": no paint manager in the scene; the "
                        "dive strip is not painted",
                        GetObject().Name()));
    // Read after the first wait, so a config loaded in the meantime still counts. The pointer is
    // then kept across the waits in the loop, so the config must not be replaced while the strip
    // is painted.
    const GameDataMgr& data = GameDataMgr::Instance();
    const ::GameConfig* config = data.GameConfig.get();
    // An index, unlike an iterator, stays valid if the vector changes during a wait.
    for (std::size_t i = 0; i < mDivePaintTriggerPos.size(); ++i) {
        eng::GameObject* point = mDivePaintTriggerPos[i].Get();
        if (point == nullptr)
            continue;
        if (canPaint) {
            PaintParams params;
            params.PaintId = 1;
            params.Position = point->GetTransform().Position();
            params.ShapeIndex = 0;
            params.BrushIndex = 0;
            params.RotationAngle = 0.f;
            params.Ratio = 1.f;
            params.Length = 1.f;
            params.Width = 1.f;
            const ::GameConfig defaults;
            const ::GameConfig& tuning = config != nullptr ? *config : defaults;
            params.Radius = tuning.CharacterDieExplodeRange;
            params.Hardness = tuning.PaintHardness;
            params.Strength = tuning.PaintStrength;
            params.PaintColor = data.GetCampColor(1);
            if (StampObserver)
                StampObserver(params);
            PaintManager::Instance().UniversalPaint(params);
        }
        // The wait also runs when nothing can be painted, so the progress event keeps its time:
        // with 5 live points it comes after about 2 + 5 * 0.1 = 2.5 s. Missing points are skipped
        // with no wait.
        co_await eng::Delay(kDivePaintInterval, token);
    }
    SendProgress("00_开始引导");
}

void GuideDirector::OnFrame() {
    if (mState != GuideState::None)
        return;
    eng::FollowCamera* camera = mVCam.Get();
    // A camera that already follows something holds the start back; a missing match or player view
    // is simply tried again next frame.
    if (camera == nullptr || camera->follow.Get() != nullptr ||
        !CombatLogicSingleton::isInstanceAlive())
        return;
    CombatLogicSingleton& controller = CombatLogicSingleton::Instance();
    PlayerView* view = controller.LocalPlayer ? controller.LocalPlayer->MPlayerView() : nullptr;
    if (view == nullptr)
        return;
    camera->follow = eng::Ref<eng::Transform>(&view->GetTransform());
    controller.EnterFrameSyncState();
    // Set before the message, so a listener that asks MState() sees Move, and the start cannot run
    // twice.
    mState = GuideState::Move;
    CombatEventDefine::TriggerGuide::SendEventMessage(GuideState::Move, true);
}

void GuideDirector::OnTryTriggerGuide(const CombatEventDefine::TryTriggerGuide& message) {
    TryTriggerGuide(message.MState, message.MIsStart);
}

void GuideDirector::TryTriggerGuide(GuideState state, bool isStart) {
    // Hint objects are shown for any start message, even when the table below turns the step down.
    if (isStart)
        for (const GuideTriggerConfig& config : mGuideTriggerConfigs)
            if (config.mGuideState == state)
                for (const auto& ref : config.mGuideGoes)
                    if (eng::GameObject* object = ref.Get())
                        object->SetActive(true);
    eng::LogInfo(fmt::format("----TryTriggerGuide{0}-{1}-", static_cast<int>(state), isStart));
    using Ev = CombatEventDefine::TriggerGuide;
    // Each branch checks both the wanted step and the current one. A Dive request during Shot
    // changes no step and has to come again after ShotFinish. isStart is not looked at here.
    if (state == GuideState::Shot && mState == GuideState::Move) {
        Ev::SendEventMessage(GuideState::Move, false);
        mState = GuideState::Shot;
        Ev::SendEventMessage(GuideState::Shot, true);
        SendProgress("02_启动射击引导");
    } else if (state == GuideState::Dive && mState == GuideState::ShotFinish) {
        // No end message for Shot here: OnRoleDead has already sent it with the kill.
        mState = GuideState::Dive;
        Ev::SendEventMessage(GuideState::Dive, true);
        SendProgress("05_启动潜水引导");
    } else if (state == GuideState::DiveFinish && mState == GuideState::Dive) {
        mState = GuideState::DiveFinish;
        Ev::SendEventMessage(GuideState::Dive, false);
        Ev::SendEventMessage(GuideState::DiveFinish, true);
        SendProgress("07_结束潜水引导");
    } else if (state == GuideState::Skill && mState == GuideState::DiveFinish) {
        mState = GuideState::Skill;
        Ev::SendEventMessage(GuideState::Skill, true);
        SendProgress("08_启动技能引导");
    }
}

void GuideDirector::OnRoleDead(const CombatEventDefine::OnRoleDead& message) {
    CharacterSystem* fighter = message.MCharacter.get();
    if (fighter == nullptr)
        return;
    // The player's own death moves no step: it would strand the player before the dive zone
    // or end the match as won.
    if (CombatLogicSingleton::isInstanceAlive() &&
        CombatLogicSingleton::Instance().LocalPlayer.get() == fighter)
        return;
    if (mState == GuideState::SkillFinish) {
        fighter->ForbidRevive();
        StoreGuideOver();
        if (CombatLogicSingleton::isInstanceAlive())
            CombatLogicSingleton::Instance().FinishCombat();
        ReturnToMainCityAsync().Forget();
        if (AnalyticsAgent::Instance != nullptr)
            AnalyticsAgent::Instance->LogNewBeginnerLevel();
        SendProgress("10_结束击杀技能引导");
    } else if (mState == GuideState::Shot) {
        // The kill ends the shooting step, and only ShotFinish lets the dive zone start the next
        // one.
        mState = GuideState::ShotFinish;
        fighter->ForbidRevive();
        CombatEventDefine::TriggerGuide::SendEventMessage(GuideState::Shot, false);
        SendProgress("04_结束射击引导");
    } else {
        // A kill in any other step, such as Dive, is only reported: mState stays and ForbidRevive
        // is not called.
        SendProgress("11_没放技能杀死了AI");
    }
}

void GuideDirector::OnRoleCastSkillSuccess(const CombatEventDefine::OnRoleCastSkillSuccess&) {
    if (mState != GuideState::Skill)
        return;
    mState = GuideState::SkillFinish;
    // Stored already at the cast, so a player who leaves before the last kill has the flag too;
    // OnRoleDead then just writes the same 1 again.
    StoreGuideOver();
    CombatEventDefine::TriggerGuide::SendEventMessage(GuideState::Skill, false);
    CombatEventDefine::TriggerGuide::SendEventMessage(GuideState::SkillFinish, true);
}

eng::Task<> GuideDirector::ReturnToMainCityAsync() {
    co_await eng::Delay(kReturnDelay);
    // A wait that outlived its match must not change the mode a second time.
    if (GameLogicSingleton::CurrentPlayState() != GamePlayStateType::Guide)
        co_return;
    eng::Engine* engine = eng::Engine::Current();
    const eng::TypeInfo* screen =
        engine != nullptr ? engine->Types().ByFullName("Hotfix.UI.UICombatGuide") : nullptr;
    // If the lookup by name finds no type, closing is skipped and the mode changes all the same.
    if (screen != nullptr)
        UIEventDefine::CloseUI::SendEventMessage(screen, eng::AnyRef::Empty());
    if (GamePlayManager* modes = GameLogicSingleton::Instance().MGamePlayMgr())
        modes->ChangeGamePlayState(GamePlayStateType::MainCity);
}

void GuideDirector::OnDestroyed() {
    // The handlers are bound to this object, so they have to leave the bus before it goes. The
    // group is empty if OnWake never ran.
    if (mEventGroup)
        mEventGroup->RemoveAllListener();
}

}  // namespace Marrowfen::Quillory
