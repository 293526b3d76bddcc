/*
 * Builds the messages that the patch flow and its window exchange and puts them on the current
 * engine's bus. A sender fills a message on the stack from its arguments and passes it to Send,
 * which looks the engine up on each call and keeps nothing between calls. The patch side carries
 * progress and failures; the user side carries answers without data, told apart by type alone.
 * RegisterPatchEventTypes ties the classes to text names.
 */
#include "PatchLogic/PatchEventDefine.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/type_registry.h"

namespace {
// Taking the base class by reference keeps the message's real type, which the receivers test with
// typeid or dynamic_cast; passing by value would slice it to eng::Message. With no current engine
// the message is dropped without a log line.
void Send(const eng::Message& message) {
    if (eng::Engine* engine = eng::Engine::Current()) {
        engine->Bus().Send(message);
    }
}
}  // namespace

namespace PatchEventDefine {

void InitializeFailed::SendEventMessage() {
    Send(InitializeFailed());
}

void PatchStepsChange::SendEventMessage(std::string tips) {
    PatchStepsChange message;
    // The by-value argument belongs to this call, so its text is moved, not copied; tips must not
    // be read after this.
    message.Tips = std::move(tips);
    Send(message);
}

void FoundUpdateFiles::SendEventMessage(int totalCount, std::int64_t totalSizeBytes) {
    FoundUpdateFiles message;
    message.TotalCount = totalCount;
    message.TotalSizeBytes = totalSizeBytes;
    Send(message);
}

void DownloadUpdate::SendEventMessage(int totalDownloadCount, int currentDownloadCount,
                                      std::int64_t totalDownloadSizeBytes,
                                      std::int64_t currentDownloadSizeBytes) {
    DownloadUpdate message;
    message.TotalDownloadCount = totalDownloadCount;
    // Files done so far, out of the total: with 3 of 12 the window sets its bar to 3 / 12 = 0.25.
    message.CurrentDownloadCount = currentDownloadCount;
    message.TotalDownloadSizeBytes = totalDownloadSizeBytes;
    message.CurrentDownloadSizeBytes = currentDownloadSizeBytes;
    Send(message);
}

void PackageVersionRequestFailed::SendEventMessage() {
    Send(PackageVersionRequestFailed());
}

void PackageManifestUpdateFailed::SendEventMessage() {
    Send(PackageManifestUpdateFailed());
}

void WebFileDownloadFailed::SendEventMessage(std::string fileName, std::string error) {
    WebFileDownloadFailed message;
    message.FileName = std::move(fileName);
    message.Error = std::move(error);
    Send(message);
}

}  // namespace PatchEventDefine

namespace UserEventDefine {

void UserTryInitialize::SendEventMessage() {
    Send(UserTryInitialize());
}
void UserBeginDownloadWebFiles::SendEventMessage() {
    Send(UserBeginDownloadWebFiles());
}
void UserTryRequestPackageVersion::SendEventMessage() {
    Send(UserTryRequestPackageVersion());
}
void UserTryUpdatePackageManifest::SendEventMessage() {
    Send(UserTryUpdatePackageManifest());
}
void UserTryDownloadWebFiles::SendEventMessage() {
    Send(UserTryDownloadWebFiles());
}

}  // namespace UserEventDefine

void RegisterPatchEventTypes(eng::TypeRegistry& types) {
    using namespace PatchEventDefine;
    using namespace UserEventDefine;
    // The names are written by hand and include the namespace, so adding or renaming a message
    // class means changing its line here too.
    types.Register<InitializeFailed>("PatchEventDefine.InitializeFailed");
    types.Register<PatchStepsChange>("PatchEventDefine.PatchStepsChange");
    types.Register<FoundUpdateFiles>("PatchEventDefine.FoundUpdateFiles");
    types.Register<DownloadUpdate>("PatchEventDefine.DownloadUpdate");
    types.Register<PackageVersionRequestFailed>("PatchEventDefine.PackageVersionRequestFailed");
    types.Register<PackageManifestUpdateFailed>("PatchEventDefine.PackageManifestUpdateFailed");
    types.Register<WebFileDownloadFailed>("PatchEventDefine.WebFileDownloadFailed");
    types.Register<UserTryInitialize>("UserEventDefine.UserTryInitialize");
    types.Register<UserBeginDownloadWebFiles>("UserEventDefine.UserBeginDownloadWebFiles");
    types.Register<UserTryRequestPackageVersion>("UserEventDefine.UserTryRequestPackageVersion");
    types.Register<UserTryUpdatePackageManifest>("UserEventDefine.UserTryUpdatePackageManifest");
    types.Register<UserTryDownloadWebFiles>("UserEventDefine.UserTryDownloadWebFiles");
}
