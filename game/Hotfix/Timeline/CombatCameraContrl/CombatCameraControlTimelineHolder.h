#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/GamePlay/GamePlayStateType.h"
#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraStateType.h"
#include "engine/core/component.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/routine.h"

namespace eng {
class CameraNoise;
class FollowCamera;
class GameObject;
class TimelinePlayer;
}  // namespace eng

namespace Marrowfen::Quillory {

class CombatCameraControlBehaviour;

namespace CombatEventDefine {
class SetFollowTarget;
class FireCameraShake;
class WaitForSettlement;
class WaitForRevive;
}  // namespace CombatEventDefine

// What the match's camera timelines did, for a watcher outside the game ("camera: timeline
// CameraTimeline_P plays", "camera: stage FollowCharacter"). An engine service that the watcher
// installs; the holders only append to it when it is there.
struct CombatCameraEvents {
    std::vector<std::string> lines;
};

// Beside a match's camera timeline player: learns where each stage starts, starts the timeline
// once the scene switch has finished, starts the fight and shows the result bar at fixed times
// of it, moves it between stages on combat messages, points the follow camera at the local
// fighter and shakes it on request.
class CombatCameraControlTimelineHolder : public eng::Component {
public:
    using Times = std::map<CombatCameraStateType, double>;

    // Settings.
    CombatCameraStateType StartOpenStageName = CombatCameraStateType::None;
    float delay = 0.1f;
    eng::Ref<eng::FollowCamera> followCharVC;
    int SuitableFactor = 1;
    eng::Ref<eng::GameObject> OnAirCameraGO;
    float globalAmplitudeScale = 0.4f;
    float maxAmplitudeLimit = 1.8f;
    float frequencyScale = 0.8f;

    // State.
    eng::Ref<eng::TimelinePlayer> director;
    std::optional<Times> clipStartTimeDic;
    std::optional<Times> clipEndTimeDic;
    bool isInited = false;
    bool forbidLoop = false;
    bool isStart = false;
    bool mHasStart = false;
    bool mHasShowResult = false;
    std::unique_ptr<eng::ListenerGroup> mEventGroup;
    eng::Ref<eng::CameraNoise> noise;
    float currentAmplitude = 0.f;
    float currentFrequency = 0.f;
    float currentDuration = 0.f;
    // A copy of the row's id and float parameters, so a reload of the tables leaves nothing
    // dangling.
    struct ShakeRow {
        int Id = 0;
        std::vector<float> FloatParams;
    };
    std::optional<ShakeRow> mCurCameraShake;
    std::optional<eng::CancellationSource> mCts;

    CombatCameraControlTimelineHolder();
    ~CombatCameraControlTimelineHolder() override;

    // The first call starts the fight; later calls do nothing.
    void OnStartCombatLogic();
    // The first call asks for the splash result bar; later calls do nothing.
    void ShowCombatResultProg();
    void ShowOnTheAir();
    void HideOnTheAir();
    void OpenStageById(int stageId);
    // The first registration of a stage wins.
    void AddClipTime(CombatCameraStateType stage, double startTime, double endTime);
    // Forgets the player and empties both time tables.
    void ReleaseTimelineData();

    // The clip rules, applied by the playing clips.
    void OnClipStart(CombatCameraControlBehaviour& clip);
    void OnClipEnd(CombatCameraControlBehaviour& clip);

    // Sets the player's time to the stage's start; false (nothing changed) for a stage no clip
    // registered or without a player.
    bool JumpToStage(CombatCameraStateType stage);

    eng::TimelinePlayer* Director() const;
    // The stage of the clip that started last (None before any).
    CombatCameraStateType CurrentStage() const { return curStage_; }
    bool IsShaking() const { return mCts.has_value(); }

    // The message handlers.
    void EH_SetFollowTarget(const CombatEventDefine::SetFollowTarget& message);
    void EH_FireCameraShake(const CombatEventDefine::FireCameraShake& message);
    void EH_WaitForSettlement(const CombatEventDefine::WaitForSettlement& message);
    void EH_WaitForRevive(const CombatEventDefine::WaitForRevive& message);

protected:
    void OnWake() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    // What the holder reads of the game; tests answer their own.
    virtual GamePlayStateType CurrentMode() const;
    virtual bool SceneSwitchFinished() const;
    virtual int LocalFactor() const;

private:
    eng::Routine InitRoutine();
    eng::Routine ShakeRoutine(eng::CancellationToken token);
    void PrepareShaker();
    void StopShake(bool fromRoutine = false);
    void SetGains(float amplitude, float frequency);
    void RunWindows(double time, bool played);
    void Note(std::string line) const;

    CombatCameraStateType curStage_ = CombatCameraStateType::None;
    double lastTime_ = 0.0;
    eng::RoutineHandle shakeRoutine_;
};

}  // namespace Marrowfen::Quillory
