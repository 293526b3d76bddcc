/*
 * Brings the game from the boot scene to its first game mode. OnWake fixes the engine settings,
 * OnFirstFrame starts one coroutine, and InitializeAssets then takes the channel, asset system,
 * patch, atlases, tables, start press and first mode in that order. Later steps use what earlier
 * ones set up, such as the patched package, and FinishStep records how far the sequence got. An
 * error ends the sequence and leaves its text in FailureText. Alongside this the component passes
 * on frame ticks and pause notices.
 */
#include "Hotfix/GameAssetsMgr.h"

#include <fmt/format.h>

#include <array>
#include <exception>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/GameAdMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/UI/Base/SpriteAtlasLoader.h"
#include "PatchLogic/PatchOperation.h"
#include "SDK/Updater.h"
#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/core/errors.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/paint/render_target.h"
#include "engine/ui/camera.h"

namespace Marrowfen::Quillory {

namespace {

constexpr int kTargetFrameRate = 70;
constexpr std::int64_t kSeedModulus = 2147483647;

// Entry step - 1 describes a step, so these texts, kStepCount and the FinishStep calls must change
// together. One entry too few still compiles and leaves the last description empty.
constexpr std::array<std::string_view, GameAssetsMgr::kStepCount> kStepDescriptions{
    "channel SDK ready",       "channel login done",       "asset system ready", "package patched",
    "sprite atlases ready",    "tables and profile ready", "next frame",         "start pressed",
    "daily start event asked", "first game mode entered",
};

eng::Engine& CurrentEngine() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        throw eng::InvalidOperationError("GameAssetsMgr needs a running engine");
    return *engine;
}

}  // namespace

void DynamicQuality::ApplyLowQuality() {
    eng::Engine& engine = CurrentEngine();
    const auto& levels = engine.QualityLevels();
    // LowQualityLevel is 0, so an empty list is the one case in which the index below would be out
    // of range.
    if (levels.empty()) {
        eng::LogWarning(fmt::format("[DynamicQuality] 无效画质等级: {0}", LowQualityLevel));
        return;
    }
    engine.SetQualityLevel(LowQualityLevel, true);
    engine.SetVSync(false);
    eng::LogInfo("[DynamicQuality] 固定低画质 -> " + levels[LowQualityLevel]);
}

std::string_view GameAssetsMgr::StepDescription(int step) {
    if (step < 1 || step > kStepCount)
        return {};
    return kStepDescriptions[static_cast<std::size_t>(step - 1)];
}

eng::PlayMode GameAssetsMgr::ChoosePlayMode(eng::PlayMode configured) {
    switch (CurrentEngine().Device().Platform()) {
        case eng::PlatformProfile::WindowsEditor:
        case eng::PlatformProfile::MacEditor:
            // Only the editors keep the configured mode; a browser gets Web and every other
            // platform Offline, whatever the component was set to.
            return configured;
        case eng::PlatformProfile::Browser:
            return eng::PlayMode::Web;
        default:
            return eng::PlayMode::Offline;
    }
}

void GameAssetsMgr::OnWake() {
    Instance = this;
    DynamicQuality::ApplyLowQuality();
    eng::Engine& engine = CurrentEngine();
    engine.SetTargetFrameRate(kTargetFrameRate);
    // A seed given to the engine (repeatable runs) wins over the clock.
    const std::int64_t ticks = engine.Wall().Now().Ticks();
    // The remainder of a tick count lies between 0 and 2,147,483,646 and so fits 32 bits:
    // 2,147,483,650 ticks give 3.
    const auto clockSeed = static_cast<std::uint32_t>(ticks % kSeedModulus);
    engine.Rng().Seed(engine.SeedOverride().value_or(clockSeed));
    if (engine.Device().Platform() == eng::PlatformProfile::Android)
        eng::LogInfo("----当前渠道是ANDROID_JOVR--");
    StaticValue::InitAnimatorStringToHash();
}

void GameAssetsMgr::OnFirstFrame() {
    eng::MarkSurvivor(GetObject());
    LogFrameBufferDiagnostics();
    if (sequenceStarted_)
        return;
    // Set before the start, so a repeated call cannot run a second sequence. Nothing in this class
    // clears it, so a failed sequence is not tried again.
    sequenceStarted_ = true;
    // The sign-in's day-boundary waits end with this component.
    GameDataMgr::Instance().SetLifetimeToken(DestroyToken());
    // Nobody awaits the sequence: a failure goes to the unobserved-error log.
    InitializeAssets().Forget();
}

void GameAssetsMgr::OnFrame() {
    GameBase::Updater::Instance().Tick();
}

void GameAssetsMgr::OnPause(bool paused) {
    ChannelSdkMgr::Instance().OnApplicationPause(paused);
}

void GameAssetsMgr::OnDestroyed() {
    // Disposes the channel, so OnPause must not be called after this: its notice would throw.
    ChannelSdkMgr::Instance().Release();
    // A component that woke later has put itself into Instance, and the older one must not clear
    // that.
    if (Instance == this)
        Instance = nullptr;
}

void GameAssetsMgr::FinishStep(int step) {
    // Stored before the observer is called, so an observer that reads LastFinishedStep sees the
    // step it is being told of.
    lastFinishedStep_ = step;
    StaticValue::DebugStartup(StepDescription(step));
    if (stepFinishedObserver)
        stepFinishedObserver(step);
}

eng::Task<> GameAssetsMgr::InitializeAssets() {
    // Waits end with this component: a sequence outliving its host would touch a dead object.
    const eng::CancellationToken token = DestroyToken();
    try {
        // 1. Store login, auxiliary SDK ready, ad network started.
        co_await ChannelSdkMgr::Instance().InitSdk();
        FinishStep(1);
        // 2.
        co_await ChannelSdkMgr::Instance().LoginSdk();
        FinishStep(2);

        // 3.
        eng::AssetSystem& assets = eng::Engine::Current()->Assets();
        assets.Initialize();
        // The result replaces the field itself, so the patch below and later readers see the mode
        // really in use.
        PlayMode = ChoosePlayMode(PlayMode);
        FinishStep(3);

        // 4. The patch flow, polled once per frame.
        std::shared_ptr<eng::GameOperation> patch =
            patchOperationFactory ? patchOperationFactory(kPackageName, PlayMode, *this)
                                  : std::make_shared<PatchOperation>(kPackageName, PlayMode, *this);
        assets.StartOperation(patch);
        auto patched = eng::WaitUntil([patch] { return patch->IsDone(); }, token);
        co_await std::move(patched);
        // IsDone says only that the operation has ended. A failed patch throws here and leaves
        // LastFinishedStep at 3, so the atlas and table steps do not run.
        if (!patch->Succeeded())
            throw eng::InvalidOperationError("patch of " + std::string(kPackageName) +
                                             " failed: " + patch->Error());
        FinishStep(4);

        // 5.
        eng::Package* package = assets.GetPackage(kPackageName);
        if (package == nullptr)
            throw eng::InvalidOperationError("package " + std::string(kPackageName) +
                                             " does not exist after its patch");
        assets.SetDefaultPackage(*package);
        co_await EnsureSpriteAtlasLoaderAsync(package->shared_from_this());
        FinishStep(5);

        // 6.
        co_await GameDataMgr::Instance().InitConfigAsync();
        FinishStep(6);

        // 7.
        co_await eng::NextFrame(token);
        FinishStep(7);

        // 8. Passes at once when start was pressed earlier.
        auto pressed = eng::WaitUntil([] { return isLogin; }, token);
        co_await std::move(pressed);
        FinishStep(8);

        // 9. Not awaited.
        if (AnalyticsAgent::Instance != nullptr)
            AnalyticsAgent::Instance->TryLogNewStartGameOncePerDay();
        else
            eng::LogWarning("GameAssetsMgr: no AnalyticsAgent in the boot scene");
        FinishStep(9);

        // 10.
        if (GameDataMgr::Instance().GetInt(StaticValue::LS_CombatGuideOver, 0) != 0) {
            // Loading here puts the cooldown check after step 6. Without the shop table
            // CheckAllCooldowns would find no rows and skip every record, leaving expired
            // cooldowns in place.
            GameAdMgr& ads = GameAdMgr::Instance();
            ads.LoadRecords();
            ads.CheckAllCooldowns();
            EnterMainCity();
        } else {
            Utils::EnterCombatGuideScene();
        }
        FinishStep(10);
    } catch (const eng::OperationCanceled&) {
        // A cancelled sequence leaves FailureText empty; any other standard exception is noted
        // there first and then thrown on, since no caller awaits the task.
        throw;
    } catch (const std::exception& error) {
        failureText_ = eng::ExceptionText(error);
        throw;
    }
}

void GameAssetsMgr::EnterMainCity() {
    GameLogicSingleton& logic = GameLogicSingleton::Instance();
    logic.InitializeGameLogic();
    // The play manager is fetched after InitializeGameLogic and used without a null check, so it
    // must exist by then.
    logic.MGamePlayMgr()->ChangeGamePlayState(GamePlayStateType::MainCity);
}

float GameAssetsMgr::GetBulletCurveValue(int idx, float time) const {
    // With 4 curves, 0 to 3 are valid, while -1 and 4 give 0.
    if (idx < 0 || idx >= static_cast<int>(bulletCurveCfg.size()))
        return 0.f;
    // An empty slot evaluates to 0 as well.
    return bulletCurveCfg[static_cast<std::size_t>(idx)].Evaluate(time);
}

eng::Task<> GameAssetsMgr::EnsureSpriteAtlasLoaderAsync(std::shared_ptr<eng::Package> package) {
    // A loader already on the object is reused, so a repeated call does not add a second one.
    SpriteAtlasLoader* loader = GetObject().GetComponent<SpriteAtlasLoader>();
    if (loader == nullptr)
        loader = &GetObject().AddComponent<SpriteAtlasLoader>();
    co_await loader->InitializeAsync(std::move(package));
}

void GameAssetsMgr::GetFrameBufferSize() {
    LogFrameBufferDiagnostics();
}

void GameAssetsMgr::OnScreenResolutionChanged(int /*width*/, int /*height*/) {
    eng::LogInfo("\n📱 分辨率发生变化！");
    LogFrameBufferDiagnostics();
}

void GameAssetsMgr::LogFrameBufferDiagnostics() {
    const eng::DeviceServices& device = CurrentEngine().Device();
    const glm::ivec2 screen = eng::ui::ScreenSize();
    const int nativeWidth = device.NativeDisplayWidth();
    const int nativeHeight = device.NativeDisplayHeight();
    eng::LogInfo(fmt::format("✅ 帧缓存（实际渲染）尺寸：{0} × {1}", screen.x, screen.y));
    eng::LogInfo(
        fmt::format("🖥️ 显示器原生分辨率：{0} × {1}", nativeWidth, nativeHeight));
    // A frame 1280 wide on a display 2560 wide gives 0.50; the cast prevents whole-number
    // division, which would give 0. A native width of 0 gives 0.00 and is never divided by.
    const double scaleX = nativeWidth > 0 ? static_cast<double>(screen.x) / nativeWidth : 0.0;
    const double scaleY = nativeHeight > 0 ? static_cast<double>(screen.y) / nativeHeight : 0.0;
    eng::LogInfo(fmt::format("📌 渲染缩放比例：X={0:.2f} | Y={1:.2f}", scaleX, scaleY));
    const eng::ui::Camera* main = eng::ui::Camera::Main();
    if (main != nullptr && main->targetTexture)
        eng::LogInfo(fmt::format("🎯 相机RenderTarget帧缓存：{0} × {1}",
                                 main->targetTexture->Width(), main->targetTexture->Height()));
}

}  // namespace Marrowfen::Quillory
