/*
 * Computes the shared animator ids and builds the record file's path from the running engine's
 * data folder.
 */
#include "Hotfix/GameLogic/Base/StaticValue.h"

#include "engine/core/engine.h"
#include "engine/core/hash.h"

namespace Marrowfen::Quillory {

void StaticValue::InitAnimatorStringToHash() {
    Move = eng::StringToHash("Move");
    Skill = eng::StringToHash("Skill");
    BackorForward = eng::StringToHash("BackorForward");
    LeftorRight = eng::StringToHash("LeftorRight");
    State = eng::StringToHash("State");
    // The hashed name differs from the field's name here and below.
    AT_Skill = eng::StringToHash("SkillTrigger");
    AT_Prepare = eng::StringToHash("PrepareSkillTrigger");
}

std::string StaticValue::RecordFilePath() {
    eng::Engine* engine = eng::Engine::Current();
    // Without a running engine the path starts directly with "/DataRecords".
    const std::string folder = engine ? engine->Device().ApplicationDataPath() : std::string();
    return folder + "/DataRecords/dataRecord.txt";
}

}  // namespace Marrowfen::Quillory
