#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SDK/Stage/StageMgr.h"

namespace eng {
class SceneHandle;
}

namespace GameBase {

// Scenes by build index from the default asset package. The build list is sparse (a project
// lists the indices it has); an index without a scene logs an error and loads nothing.
class AssetStageScenes : public IStageScenes {
public:
    explicit AssetStageScenes(std::map<int, std::string> buildList);

    void LoadScene(int buildIndex) override;
    // Loaded assets are reference counted: the last release has already dropped them, so there
    // is nothing left to free here.
    void UnloadUnusedAssets() override {}

    const std::vector<std::shared_ptr<eng::SceneHandle>>& Loads() const { return loads_; }

private:
    std::map<int, std::string> buildList_;
    std::vector<std::shared_ptr<eng::SceneHandle>> loads_;
};

}  // namespace GameBase
