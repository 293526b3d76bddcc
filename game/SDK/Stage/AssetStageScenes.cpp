/*
 * Turns a build index into a scene path and starts an asynchronous load from the default package,
 * logging an error when the index or the package is missing.
 */
#include "SDK/Stage/AssetStageScenes.h"

#include "engine/assets/asset_handle.h"
#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace GameBase {

AssetStageScenes::AssetStageScenes(std::map<int, std::string> buildList)
    : buildList_(std::move(buildList)) {}

void AssetStageScenes::LoadScene(int buildIndex) {
    auto it = buildList_.find(buildIndex);
    if (it == buildList_.end()) {
        eng::LogError("no scene at build index " + std::to_string(buildIndex));
        return;
    }
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    if (package == nullptr) {
        eng::LogError("scene " + it->second + " cannot load: no asset package");
        return;
    }
    if (auto handle = package->LoadSceneAsync(it->second)) {
        // The handle is kept for Loads(); a null handle is not recorded.
        loads_.push_back(std::move(handle));
    }
}

}  // namespace GameBase
