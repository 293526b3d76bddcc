#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Hotfix/GameLogic/Base/DownloadAgent.h"
#include "engine/anim/curve.h"
#include "engine/assets/async_operation.h"
#include "engine/assets/play_mode.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace eng {
class Package;
}  // namespace eng

namespace Marrowfen::Quillory {

// The game always runs at its cheapest quality level.
class DynamicQuality {
public:
    DynamicQuality() = delete;

    static constexpr int LowQualityLevel = 0;

    // Selects LowQualityLevel with its expensive changes and vsync off; only a warning when the
    // engine has no quality levels.
    static void ApplyLowQuality();
};

// The start-up component of the boot scene: fixes quality, frame rate and seed when it wakes,
// then runs the start-up sequence once, and for the rest of the run ticks the framework's
// updater, forwards application pause to the channel layer and holds the bullet curves.
class GameAssetsMgr : public eng::Component {
public:
    static constexpr int kStepCount = 10;
    static constexpr const char* kPackageName = "DefaultPackage";

    // The start-up component; null before it wakes and after it is destroyed.
    static inline GameAssetsMgr* Instance = nullptr;
    // Set by the start page when the player presses start; never cleared.
    static inline bool isLogin = false;

    // The mode the package opens with; replaced at start-up outside the desktop editors.
    eng::PlayMode PlayMode = eng::PlayMode::EditorSimulation;
    // Nothing reads it.
    eng::Ref<::Marrowfen::Quillory::DownloadAgent> DownloadAgent;
    // Bullet height curves by curve number; an empty curve is an unused slot.
    std::vector<eng::AnimationCurve> bulletCurveCfg;

    void OnWake() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPause(bool paused) override;
    void OnDestroyed() override;

    // The ten start-up steps, each awaited before the next; started once, never awaited.
    eng::Task<> InitializeAssets();
    void EnterMainCity();
    // 0 for a curve number out of range and for an empty slot.
    float GetBulletCurveValue(int idx, float time) const;
    // Takes the sprite atlas loader of this object (adding one when missing) and awaits its
    // initialisation with the package.
    eng::Task<> EnsureSpriteAtlasLoaderAsync(std::shared_ptr<eng::Package> package);
    // Logs the rendering diagnostics.
    void GetFrameBufferSize();
    void OnScreenResolutionChanged(int width, int height);

    // How far the sequence got: the number of the last finished step (0 before the first).
    int LastFinishedStep() const { return lastFinishedStep_; }
    // The error that ended the sequence; empty while it runs or after it finished.
    const std::string& FailureText() const { return failureText_; }
    // Told of each step the moment it finishes (before the next one starts), for progress
    // output that must keep its place among the log lines; empty: nobody listens.
    static inline std::function<void(int step)> stepFinishedObserver;
    // A short description of a step (1..kStepCount) for progress output; "" otherwise.
    static std::string_view StepDescription(int step);

    // The play mode a package opens with on this platform, given the component's own.
    static eng::PlayMode ChoosePlayMode(eng::PlayMode configured);

    // Makes the patch operation of step 4; tests put one in that fails or throws. Empty: the
    // patch flow of the game.
    using PatchOperationFactory = std::function<std::shared_ptr<eng::GameOperation>(
        const std::string& packageName, eng::PlayMode mode, eng::Component& host)>;
    static inline PatchOperationFactory patchOperationFactory;

private:
    void FinishStep(int step);
    void LogFrameBufferDiagnostics();

    int lastFinishedStep_ = 0;
    std::string failureText_;
    bool sequenceStarted_ = false;
};

}  // namespace Marrowfen::Quillory
