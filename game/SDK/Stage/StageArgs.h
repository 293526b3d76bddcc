#pragma once

#include <string>
#include <utility>

namespace GameBase {

// A stage change request, sent as the object of EvtId_ChangeScene_0o.
class StageArgs {
public:
    StageArgs() = default;
    StageArgs(int stageId, bool isAsync) : StageId(stageId), IsAsynchronous(isAsync) {}
    StageArgs(int stageId, int sceneId, std::string sceneParam, bool isAsync)
        : StageId(stageId),
          SceneId(sceneId),
          SceneParam(std::move(sceneParam)),
          IsAsynchronous(isAsync) {}

    int StageId = -1;
    int SceneId = 0;
    std::string SceneParam;
    bool IsAsynchronous = false;
};

}  // namespace GameBase
