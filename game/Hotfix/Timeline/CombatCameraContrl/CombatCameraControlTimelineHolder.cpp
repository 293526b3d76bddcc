/*
 * Runs a match's camera timeline: it waits for the scene switch, starts play, fires fight events
 * at fixed times and jumps between stages. The frame update starts play and then checks the time
 * windows, the clips report their start and end to set the stage and to loop or jump, and combat
 * messages jump to a stage of their own, with forbidLoop holding back the clip they interrupt.
 * Jumps need the stage times that the track registers at graph build. The camera shake is a
 * separate cancellable routine that shares its current values with StopShake.
 */
#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraControlTimelineHolder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraControl.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "engine/camera/camera_noise.h"
#include "engine/camera/follow_camera.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/timeline/timeline_player.h"

namespace Marrowfen::Quillory {

namespace {

using Stage = CombatCameraStateType;
// Length of a window in seconds of timeline time: the mark 3.0 is hit from 3.0 to 3.1.
constexpr double kWindow = 0.1;
constexpr double kShakeDecay = 2.5;
// Keeps the divisor of the fade above zero: a row with duration 0 still shakes for 0.05 seconds.
constexpr float kMinShakeDuration = 0.05f;

}  // namespace

CombatCameraControlTimelineHolder::CombatCameraControlTimelineHolder() = default;
CombatCameraControlTimelineHolder::~CombatCameraControlTimelineHolder() = default;

eng::TimelinePlayer* CombatCameraControlTimelineHolder::Director() const {
    return director.Get();
}

void CombatCameraControlTimelineHolder::OnWake() {
    director = eng::Ref<eng::TimelinePlayer>(GetObject().GetComponent<eng::TimelinePlayer>());
}

void CombatCameraControlTimelineHolder::OnFirstFrame() {
    // Comes before the listeners, because a shake message that finds no noise component is
    // dropped.
    PrepareShaker();
    mEventGroup = std::make_unique<eng::ListenerGroup>();
    using H = CombatCameraControlTimelineHolder;
    mEventGroup->Add<CombatEventDefine::SetFollowTarget>(ENG_METHOD(this, &H::EH_SetFollowTarget));
    mEventGroup->Add<CombatEventDefine::FireCameraShake>(ENG_METHOD(this, &H::EH_FireCameraShake));
    mEventGroup->Add<CombatEventDefine::WaitForSettlement>(
        ENG_METHOD(this, &H::EH_WaitForSettlement));
    mEventGroup->Add<CombatEventDefine::WaitForRevive>(ENG_METHOD(this, &H::EH_WaitForRevive));
    // The player built its graph when the scene loaded; it waits until the switch is done.
    if (eng::TimelinePlayer* player = Director())
        player->StopGraph();
    StartRoutine(InitRoutine());
}

eng::Routine CombatCameraControlTimelineHolder::InitRoutine() {
    co_await eng::routine::Seconds(delay);
    // Switching itself off ends this routine at its next wait; the opening jump still happens.
    GetObject().SetActive(LocalFactor() == SuitableFactor);
    // Set before the opening jump, so that clip ends the jump brings about already follow the loop
    // and jump rules.
    isInited = true;
    JumpToStage(StartOpenStageName);
}

void CombatCameraControlTimelineHolder::OnFrame() {
    eng::TimelinePlayer* player = Director();
    if (player == nullptr)
        return;
    if (!isStart) {
        // All three must hold: a built graph, a player at rest and a finished scene switch. Until
        // then isStart stays false and no window is checked.
        if (!player->IsGraphValid() || player->IsPlaying() || !SceneSwitchFinished())
            return;
        eng::LogInfo("----CombatCameraTimeline Play----");
        player->Play();
        isStart = true;
        // Windows are measured from where play begins, so a mark before that point does not count
        // as passed over.
        lastTime_ = player->Time();
        Note(fmt::format("camera: timeline {} plays", GetObject().Name()));
        return;
    }
    const double time = player->Time();
    // A window passed over by play still fires (a long frame must not skip the fight start);
    // one a jump passed over does not.
    const bool played = !player->LastEvaluationJumped() && !player->HasPendingJump();
    RunWindows(time, played);
    // Stored after a jump as well, so the next frame compares with the place where play went on.
    lastTime_ = time;
}

void CombatCameraControlTimelineHolder::RunWindows(double time, bool played) {
    // A window is hit when the time lies inside it, or when play went from before it to beyond it
    // in one frame: for 3.0, from 2.95 to 3.2. The first case can hold for several frames in a
    // row, so each action must bear being repeated.
    auto hit = [&](double from) {
        const double to = from + kWindow;
        if (time >= from && time <= to)
            return true;
        return played && lastTime_ < from && time > to;
    };
    switch (CurrentMode()) {
        case GamePlayStateType::Combat:
            if (hit(3.0))
                OnStartCombatLogic();
            if (hit(4.0))
                HideOnTheAir();
            // The marks are tested one by one in rising order, since a long frame can pass
            // several. From 21.0 to 30.0 it passes 21.5 and 29.0: the hide runs first and the
            // object ends up shown.
            if (hit(21.5))
                HideOnTheAir();
            if (hit(29.0))
                ShowOnTheAir();
            if (hit(30.5))
                ShowCombatResultProg();
            break;
        case GamePlayStateType::Brawl:
            if (hit(2.0))
                HideOnTheAir();
            if (hit(3.0))
                OnStartCombatLogic();
            break;
        default:
            break;
    }
}

void CombatCameraControlTimelineHolder::OnDisabled() {
    // The shake routine ends with the object and would leave its last gains on the camera, so they
    // are zeroed here.
    StopShake();
}

void CombatCameraControlTimelineHolder::OnDestroyed() {
    // The group exists only after the first frame, so a holder destroyed earlier has no listeners
    // to remove.
    if (mEventGroup)
        mEventGroup->RemoveAllListener();
    mEventGroup.reset();
    if (mCts) {
        mCts->Cancel();
        mCts->Dispose();
        mCts.reset();
    }
}

GamePlayStateType CombatCameraControlTimelineHolder::CurrentMode() const {
    return GameLogicSingleton::CurrentPlayState();
}

bool CombatCameraControlTimelineHolder::SceneSwitchFinished() const {
    return ResMgr::Instance().State() == ResMgr::MgrState::Finished;
}

// Answers 0 without game data or a room entry for the local player; with the default
// SuitableFactor of 1, InitRoutine then switches the object off.
int CombatCameraControlTimelineHolder::LocalFactor() const {
    if (!GameDataMgr::isInstanceAlive())
        return 0;
    const RoomData& room = GameDataMgr::Instance().MRoomData();
    const RoomInfo* info = room.Find(room.LocalPlayerId);
    return info != nullptr ? info->FactorId : 0;
}

void CombatCameraControlTimelineHolder::Note(std::string line) const {
    if (eng::Engine* engine = eng::Engine::Current())
        if (auto* events = engine->GetService<CombatCameraEvents>())
            events->lines.push_back(std::move(line));
}

// ----- operations -----

void CombatCameraControlTimelineHolder::OnStartCombatLogic() {
    // The window at 3.0 can hit on several frames; the flag lets only the first one through.
    if (mHasStart)
        return;
    mHasStart = true;
    eng::LogInfo("----OnStartCombatLogic----");
    if (CombatLogicSingleton::isInstanceAlive())
        CombatLogicSingleton::Instance().EnterFrameSyncState();
}

void CombatCameraControlTimelineHolder::ShowCombatResultProg() {
    if (mHasShowResult)
        return;
    mHasShowResult = true;
    CombatEventDefine::ShowCombatProgResult::SendEventMessage();
}

void CombatCameraControlTimelineHolder::ShowOnTheAir() {
    if (eng::GameObject* overview = OnAirCameraGO.Get())
        overview->SetActive(true);
}

void CombatCameraControlTimelineHolder::HideOnTheAir() {
    if (eng::GameObject* overview = OnAirCameraGO.Get())
        overview->SetActive(false);
}

// The id is the integer value of the stage, such as 3 for Revive. An id that no clip registered
// leaves the timeline where it is.
void CombatCameraControlTimelineHolder::OpenStageById(int stageId) {
    JumpToStage(static_cast<Stage>(stageId));
}

void CombatCameraControlTimelineHolder::AddClipTime(Stage stage, double startTime, double endTime) {
    if (!clipStartTimeDic)
        clipStartTimeDic.emplace();
    if (!clipEndTimeDic)
        clipEndTimeDic.emplace();
    // An existing entry is left alone: if clips of one stage are registered at 5.0 and then 12.0,
    // jumps go to 5.0.
    clipStartTimeDic->emplace(stage, startTime);
    clipEndTimeDic->emplace(stage, endTime);
}

void CombatCameraControlTimelineHolder::ReleaseTimelineData() {
    // Only OnWake sets this reference here, so afterwards the frame update, the jumps and the clip
    // end rules find no player and do nothing.
    director = {};
    if (clipStartTimeDic)
        clipStartTimeDic->clear();
    if (clipEndTimeDic)
        clipEndTimeDic->clear();
}

bool CombatCameraControlTimelineHolder::JumpToStage(Stage stage) {
    eng::TimelinePlayer* player = Director();
    if (player == nullptr || !clipStartTimeDic)
        return false;
    const auto found = clipStartTimeDic->find(stage);
    if (found == clipStartTimeDic->end())
        return false;
    player->SetTime(found->second);
    return true;
}

// ----- clip rules -----

void CombatCameraControlTimelineHolder::OnClipStart(CombatCameraControlBehaviour& clip) {
    // Noted only on a change, so a loop clip that starts again adds no further line.
    if (clip.stage != curStage_) {
        curStage_ = clip.stage;
        Note(fmt::format("camera: stage {}", CombatCameraStateTypeName(clip.stage)));
    }
    // The start of a clip that does not loop ends the hold set by a message, and later loops
    // repeat again. A loop clip leaves the hold in place.
    if (isInited && !clip.isLoop && forbidLoop)
        forbidLoop = false;
}

void CombatCameraControlTimelineHolder::OnClipEnd(CombatCameraControlBehaviour& clip) {
    // Clip ends before the start delay is over, such as any that stopping the graph brings about,
    // must not move the timeline.
    if (!isInited || Director() == nullptr)
        return;
    if (!clip.isLoop) {
        // While a message moves the timeline, its jump stands: the clip left behind does not
        // send it elsewhere.
        if (clip.jumpState != Stage::None && !forbidLoop)
            JumpToStage(clip.jumpState);
        // The end of a clip that does not loop uses up the hold, whether or not it has a jump
        // stage.
        forbidLoop = false;
    } else if (!forbidLoop) {
        // A loop repeats by jumping to its own registered start: a stage from 5.0 to 12.0 goes
        // back to 5.0 when it ends. Under a hold the timeline runs on instead.
        JumpToStage(clip.stage);
    }
}

// ----- messages -----

void CombatCameraControlTimelineHolder::EH_SetFollowTarget(
    const CombatEventDefine::SetFollowTarget& message) {
    if (eng::FollowCamera* camera = followCharVC.Get())
        camera->follow = message.MTarget;
}

void CombatCameraControlTimelineHolder::EH_WaitForSettlement(
    const CombatEventDefine::WaitForSettlement&) {
    // In a brawl the message changes nothing: no hold, no jump, and the on-air object stays as it
    // is.
    if (CurrentMode() == GamePlayStateType::Brawl)
        return;
    // Must come before the jump, which can end a playing loop clip; without the hold, that clip's
    // end would send the timeline back to its own start.
    forbidLoop = true;
    ShowOnTheAir();
    JumpToStage(Stage::WaitSettlement);
}

void CombatCameraControlTimelineHolder::EH_WaitForRevive(const CombatEventDefine::WaitForRevive&) {
    // Unlike settlement, this applies in every mode; the hold again comes before the jump.
    forbidLoop = true;
    ShowOnTheAir();
    JumpToStage(Stage::Revive);
}

// ----- shake -----

void CombatCameraControlTimelineHolder::PrepareShaker() {
    eng::FollowCamera* camera = followCharVC.Get();
    if (camera == nullptr)
        return;
    // A noise component already on the camera is used with the gains it has. A new one starts at
    // zero, so the camera stays still until the first shake.
    eng::CameraNoise* stage = camera->GetObject().GetComponent<eng::CameraNoise>();
    if (stage == nullptr) {
        stage = &camera->GetObject().AddComponent<eng::CameraNoise>();
        stage->amplitudeGain = 0.f;
        stage->frequencyGain = 0.f;
    }
    noise = eng::Ref<eng::CameraNoise>(stage);
}

void CombatCameraControlTimelineHolder::EH_FireCameraShake(
    const CombatEventDefine::FireCameraShake& message) {
    if (!GetObject().ActiveInHierarchy())
        return;
    const int id = message.MConfigId;
    // The same id twice in a row uses the stored copy, so changed table values are read only after
    // another id was asked for. A failed lookup leaves the copy empty and is tried again next
    // time.
    if (!mCurCameraShake || mCurCameraShake->Id != id) {
        const cfg::Tables* tables =
            GameDataMgr::isInstanceAlive() ? GameDataMgr::Instance().ConfigTables.get() : nullptr;
        const auto* found = tables != nullptr ? tables->TbGameConfig().GetOrDefault(id) : nullptr;
        mCurCameraShake.reset();
        if (found != nullptr)
            mCurCameraShake = ShakeRow{found->Id, found->FloatParams};
    }
    const std::optional<ShakeRow>& row = mCurCameraShake;
    // All three parameters are read below: amplitude, duration in seconds and frequency, in that
    // order.
    if (!row || row->FloatParams.size() < 3) {
        eng::LogError(
            fmt::format("摄像机震动配置错误：ID={0} 不存在或参数不足（需至少3个Float参数）", id));
        return;
    }
    if (!noise)
        return;
    // With the default scale 0.4 and limit 1.8, a parameter of 3 gives 1.2, while 6 gives 2.4 and
    // is cut to 1.8. A negative one gives 0.
    const float amplitude =
        std::clamp(row->FloatParams[0] * globalAmplitudeScale, 0.f, maxAmplitudeLimit);
    const float duration = std::max(row->FloatParams[1], kMinShakeDuration);
    const float frequency = std::max(row->FloatParams[2] * frequencyScale, 0.f);
    // A running shake stands only against a request that is weaker and not longer. While 1.2 runs
    // for 0.5 seconds, 0.8 for 0.5 is dropped, but 0.8 for 1.0 takes over. The comparison uses the
    // starting amplitude, not the faded one.
    if (mCts && amplitude < currentAmplitude && duration <= currentDuration)
        return;
    // Comes before the new values are stored, because it sets all three to zero and drops the old
    // token source.
    StopShake();
    currentAmplitude = amplitude;
    currentDuration = duration;
    currentFrequency = frequency;
    mCts.emplace();
    shakeRoutine_ = StartRoutine(ShakeRoutine(mCts->Token()));
}

eng::Routine CombatCameraControlTimelineHolder::ShakeRoutine(eng::CancellationToken token) {
    double elapsed = 0.0;
    SetGains(currentAmplitude, currentFrequency);
    while (elapsed < currentDuration) {
        // The share kept falls from 1 at the start to about 0.29 halfway and 0.08 at the end,
        // where StopShake sets the gains to zero.
        const float keep = static_cast<float>(std::exp(-kShakeDecay * elapsed / currentDuration));
        SetGains(currentAmplitude * keep, currentFrequency * keep);
        if (eng::Engine* engine = eng::Engine::Current())
            elapsed += engine->Clock().DeltaTime();
        co_await eng::routine::NextFrame();
        // Checked right after the wait: once cancelled, the gains and current values may belong to
        // a newer shake, so this routine leaves without touching them.
        if (token.IsCancellationRequested())
            co_return;
    }
    // The flag keeps StopShake from stopping the very routine that is calling it.
    StopShake(true);
}

// With no shake running it only zeroes the gains and values, so callers need not check first.
void CombatCameraControlTimelineHolder::StopShake(bool fromRoutine) {
    if (mCts) {
        mCts->Cancel();
        mCts->Dispose();
        mCts.reset();
    }
    if (!fromRoutine && shakeRoutine_)
        StopRoutine(shakeRoutine_);
    shakeRoutine_ = {};
    SetGains(0.f, 0.f);
    currentAmplitude = currentFrequency = currentDuration = 0.f;
}

void CombatCameraControlTimelineHolder::SetGains(float amplitude, float frequency) {
    if (eng::CameraNoise* stage = noise.Get()) {
        stage->amplitudeGain = amplitude;
        stage->frequencyGain = frequency;
    }
}

}  // namespace Marrowfen::Quillory
