/*
 * Carries a resource package from initialisation to game start, one state per step. The main path
 * sets up the package, asks for its version, updates the manifest and finishes the operation. A
 * second path creates a downloader, fetches the files, clears unused cache files and joins the
 * same end. States pass data on through the machine's blackboard, and those that wait run a
 * coroutine on the operation's routine host. When a request fails, the state sends an event and
 * does not move on, so going further takes a state change from outside these nodes.
 */
#include "PatchLogic/FsmNodes.h"

#include <fmt/format.h>

#include <memory>

#include "PatchLogic/PatchEventDefine.h"
#include "PatchLogic/PatchOperation.h"
#include "PatchLogic/PatchSettings.h"
#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace {

constexpr double kRequestTimeout = 60;
constexpr int kDownloadParallel = 10;
constexpr int kDownloadRetries = 3;
constexpr double kDownloadTimeout = 60;

// Null both when the blackboard holds no package name and when no package has that name, so
// callers must check.
eng::Package* PackageOf(eng::StateMachine& machine) {
    auto name = machine.GetBlackboardValue<std::string>("PackageName");
    return name ? eng::Engine::Current()->Assets().GetPackage(*name) : nullptr;
}

// Needs a machine whose owner is a PatchOperation, since the routine runs on that operation's
// host.
void StartOnHost(eng::StateMachine& machine, eng::Routine routine) {
    machine.Owner<PatchOperation>()->RoutineHost().StartRoutine(std::move(routine));
}

}  // namespace

void PatchStateNode::OnEnter() {
    eng::LogInfo(fmt::format("{} OnEnter", _name));
    PatchEventDefine::PatchStepsChange::SendEventMessage(_tip);
    // Comes last because Begin may change the state itself, as FsmDownloadPackageOver does; the
    // log line and the tip are then already out.
    Begin();
}

void PatchStateNode::OnExit() {
    eng::LogInfo(fmt::format("{} OnExit", _name));
}

// ---------------------------------------------------------------------------------------------

FsmInitializePackage::FsmInitializePackage()
    : PatchStateNode("FsmInitializePackage", "初始化资源包！") {}

void FsmInitializePackage::Begin() {
    StartOnHost(*_machine, InitPackage(this));
}

std::string FsmInitializePackage::GetHostServerURL() {
    const auto& settings = PatchSettings::Current();
    auto* engine = eng::Engine::Current();
    // Without an engine the Android address is used.
    auto platform = engine ? engine->Device().Platform() : eng::PlatformProfile::Android;
    // The two phone platforms share HostAddress and differ in the folder: a HostAddress of H gives
    // H/CDN/Android/v1.0 or H/CDN/IPhone/v1.0. Other platforms use ServerBaseAddress with a fixed
    // package path.
    if (platform == eng::PlatformProfile::Android) {
        return settings.HostAddress + "/CDN/Android/" + "v1.0";
    }
    if (platform == eng::PlatformProfile::IPhone) {
        return settings.HostAddress + "/CDN/IPhone/" + "v1.0";
    }
    return settings.ServerBaseAddress + "/Packages/DefaultPackage";
}

// Reads self before the first wait and afterwards works with the machine, which must therefore
// outlive the operation. The other routines here follow the same pattern.
eng::Routine FsmInitializePackage::InitPackage(FsmInitializePackage* self) {
    auto& machine = *self->_machine;
    // A missing mode or name does not stop the flow: it goes on with Custom and an empty name.
    auto playMode =
        machine.GetBlackboardValue<eng::PlayMode>("PlayMode").value_or(eng::PlayMode::Custom);
    auto packageName = machine.GetBlackboardValue<std::string>("PackageName").value_or("");
    eng::LogInfo(fmt::format("FsmInitializePackage.InitPackage-----playMode={}--packageName={}",
                             eng::PlayModeName(playMode), packageName));

    auto& assets = eng::Engine::Current()->Assets();
    eng::Package* package = assets.GetPackage(packageName);
    // Created just when the lookup finds none, so entering this state again reuses the package.
    if (package == nullptr) {
        package = &assets.CreatePackage(packageName);
    }
    eng::PackageParameters params;
    params.mode = playMode;
    // Only these two modes get remote services, with the same address for both arguments; for the
    // others params.remote keeps its default.
    if (playMode == eng::PlayMode::Host || playMode == eng::PlayMode::Web) {
        auto url = GetHostServerURL();
        params.remote = std::make_shared<RemoteServices>(url, url);
    }
    auto op = package->InitializeAsync(params);
    co_await op->Wait();
    if (op->Succeeded()) {
        machine.ChangeState<FsmRequestPackageVersion>();
    } else {
        eng::LogWarning(op->Error());
        // The state stays current after this event.
        PatchEventDefine::InitializeFailed::SendEventMessage();
    }
}

// ---------------------------------------------------------------------------------------------

FsmRequestPackageVersion::FsmRequestPackageVersion()
    : PatchStateNode("FsmRequestPackageVersion", "请求资源版本 !") {}

void FsmRequestPackageVersion::Begin() {
    StartOnHost(*_machine, UpdatePackageVersion(this));
}

eng::Routine FsmRequestPackageVersion::UpdatePackageVersion(FsmRequestPackageVersion* self) {
    auto& machine = *self->_machine;
    auto* package = PackageOf(machine);
    if (package == nullptr) {
        eng::LogWarning("package not found");
        PatchEventDefine::PackageVersionRequestFailed::SendEventMessage();
        co_return;
    }
    auto op = package->RequestPackageVersionAsync(true, kRequestTimeout);
    co_await op->Wait();
    if (op->Succeeded()) {
        eng::LogInfo("Request package version : " + op->Version());
        // Stored before the state change, because the manifest state reads it as soon as its
        // routine runs.
        machine.SetBlackboardValue<std::string>("PackageVersion", op->Version());
        machine.ChangeState<FsmUpdatePackageManifest>();
    } else {
        eng::LogWarning(op->Error());
        PatchEventDefine::PackageVersionRequestFailed::SendEventMessage();
    }
}

// ---------------------------------------------------------------------------------------------

FsmUpdatePackageManifest::FsmUpdatePackageManifest()
    : PatchStateNode("FsmUpdatePackageManifest", "更新资源清单！") {}

void FsmUpdatePackageManifest::Begin() {
    StartOnHost(*_machine, UpdateManifest(this));
}

eng::Routine FsmUpdatePackageManifest::UpdateManifest(FsmUpdatePackageManifest* self) {
    auto& machine = *self->_machine;
    auto* package = PackageOf(machine);
    auto version = machine.GetBlackboardValue<std::string>("PackageVersion");
    // The version is absent if this state is entered without a successful version request before
    // it.
    if (package == nullptr || !version) {
        eng::LogWarning("no package version to update to");
        PatchEventDefine::PackageManifestUpdateFailed::SendEventMessage();
        co_return;
    }
    auto op = package->UpdatePackageManifestAsync(*version, kRequestTimeout);
    co_await op->Wait();
    if (op->Succeeded()) {
        // Goes straight to the game start; this path creates no downloader.
        machine.ChangeState<FsmStartGame>();
    } else {
        eng::LogWarning(op->Error());
        PatchEventDefine::PackageManifestUpdateFailed::SendEventMessage();
    }
}

// ---------------------------------------------------------------------------------------------

FsmCreateDownloader::FsmCreateDownloader()
    : PatchStateNode("FsmCreateDownloader", "创建资源下载器！") {}

void FsmCreateDownloader::Begin() {
    CreateDownloader();
}

void FsmCreateDownloader::CreateDownloader() {
    auto* package = PackageOf(*_machine);
    if (package == nullptr) {
        eng::LogWarning("package not found");
        return;
    }
    auto downloader =
        package->CreateResourceDownloader(kDownloadParallel, kDownloadRetries, kDownloadTimeout);
    // Stored before the branch, so FsmDownloadPackageFiles finds it later. That state asks for a
    // shared_ptr to ResourceDownloader, so the stored type must stay the same.
    _machine->SetBlackboardValue("Downloader", downloader);
    // With no files to fetch the game starts at once. With 3 files, say, the event reports 3 and
    // their total bytes, and this state stays current.
    if (downloader->TotalDownloadCount() == 0) {
        eng::LogInfo("Not found any download files !");
        _machine->ChangeState<FsmStartGame>();
    } else {
        PatchEventDefine::FoundUpdateFiles::SendEventMessage(downloader->TotalDownloadCount(),
                                                             downloader->TotalDownloadBytes());
    }
}

// ---------------------------------------------------------------------------------------------

FsmDownloadPackageFiles::FsmDownloadPackageFiles()
    : PatchStateNode("FsmDownloadPackageFiles", "开始下载资源文件！") {}

void FsmDownloadPackageFiles::Begin() {
    StartOnHost(*_machine, BeginDownload(this));
}

eng::Routine FsmDownloadPackageFiles::BeginDownload(FsmDownloadPackageFiles* self) {
    auto& machine = *self->_machine;
    auto downloader =
        machine.GetBlackboardValue<std::shared_ptr<eng::ResourceDownloader>>("Downloader");
    // Two cases: no value on the blackboard, or a stored pointer that is null.
    if (!downloader || !*downloader) {
        co_return;
    }
    // This copy shares ownership, so the downloader lives through the wait even if the blackboard
    // entry is replaced.
    auto d = *downloader;
    // Both callbacks are set before BeginDownload, so that early errors and progress are not
    // missed.
    d->SetErrorCallback([](const std::string& fileName, const std::string& error) {
        PatchEventDefine::WebFileDownloadFailed::SendEventMessage(fileName, error);
    });
    d->SetProgressCallback(
        [](int totalCount, int currentCount, std::int64_t totalBytes, std::int64_t currentBytes) {
            PatchEventDefine::DownloadUpdate::SendEventMessage(totalCount, currentCount, totalBytes,
                                                               currentBytes);
        });
    d->BeginDownload();
    co_await d->Wait();
    // A failed download changes no state; errors have been reported per file by the callback
    // above.
    if (d->Succeeded()) {
        machine.ChangeState<FsmDownloadPackageOver>();
    }
}

// ---------------------------------------------------------------------------------------------

FsmDownloadPackageOver::FsmDownloadPackageOver()
    : PatchStateNode("FsmDownloadPackageOver", "资源文件下载完毕！") {}

void FsmDownloadPackageOver::Begin() {
    // A pass-through state: entering it sends the tip and moves on without waiting.
    _machine->ChangeState<FsmClearCacheBundle>();
}

FsmClearCacheBundle::FsmClearCacheBundle()
    : PatchStateNode("FsmClearCacheBundle", "清理未使用的缓存文件！") {}

void FsmClearCacheBundle::Begin() {
    auto* package = PackageOf(*_machine);
    if (package == nullptr) {
        // Clearing the cache is no condition for playing, so a missing package skips it.
        _machine->ChangeState<FsmStartGame>();
        return;
    }
    // The callback captures this copy and not the node, so the machine has to live until the
    // operation completes. It does not look at the outcome: the game starts even if the clearing
    // failed.
    auto* machine = _machine;
    package->ClearUnusedCacheFilesAsync()->OnCompleted(
        [machine](eng::AsyncOperation&) { machine->ChangeState<FsmStartGame>(); });
}

FsmStartGame::FsmStartGame() : PatchStateNode("FsmStartGame", "开始游戏！") {}

void FsmStartGame::OnCreate(eng::StateMachine& machine) {
    // The base version stores _machine, so an override has to call it.
    PatchStateNode::OnCreate(machine);
    // Begin uses this pointer unchecked, so OnCreate must have run first.
    _owner = machine.Owner<PatchOperation>();
}

void FsmStartGame::Begin() {
    // End of the flow: no further state is entered from here, and the owner is told that it has
    // finished.
    _owner->SetFinish();
}
