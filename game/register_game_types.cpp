#include "register_game_types.h"

#include "Hotfix/Tabrel/Loader/TabrelLoader.h"
#include "Other/GameConfig.h"
#include "Other/register_devlog_types.h"
#include "PatchLogic/PatchEventDefine.h"
#include "register_framework_types.h"

void RegisterGameTypes(eng::TypeRegistry& types) {
    RegisterGameFrameworkTypes(types);
    RegisterGameConfigTypes(types);
    RegisterPatchEventTypes(types);
    Marrowfen::Quillory::RegisterTabrelTypes(types);
    RegisterDevelopmentLogTypes(types);
}
