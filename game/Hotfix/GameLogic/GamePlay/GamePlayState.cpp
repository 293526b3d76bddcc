/*
 * Gives modes printable names and starts the scene switch that the enter steps share. EnterScene
 * checks the scene row first, then hands over to the replaceable hook or to ResMgr.
 */
#include "Hotfix/GameLogic/GamePlay/GamePlayState.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

const char* GamePlayStateTypeName(GamePlayStateType type) {
    switch (type) {
        case GamePlayStateType::None:
            return "None";
        case GamePlayStateType::MainCity:
            return "MainCity";
        case GamePlayStateType::Combat:
            return "Combat";
        case GamePlayStateType::Guide:
            return "Guide";
        case GamePlayStateType::Arena:
            return "Arena";
        case GamePlayStateType::Brawl:
            return "Brawl";
    }
    // The caller gets a raw pointer, so the text must outlive the call. The next value outside the
    // enumeration on the same thread overwrites it.
    static thread_local std::string number;
    number = std::to_string(static_cast<int>(type));
    return number.c_str();
}

void GamePlayState::EnterScene(int sceneId, const char* missingError) {
    const GameDataMgr& data = GameDataMgr::Instance();
    if (!data.ConfigTables || data.ConfigTables->TbScene().GetOrDefault(sceneId) == nullptr) {
        // Returning here does not stop the mode change: the manager still records the target
        // although no scene switch started.
        eng::LogError(missingError);
        return;
    }
    // The enter step returns at once; the manager records the new mode before the switch
    // reaches its first wait's continuation.
    if (startSceneSwitch)
        startSceneSwitch(sceneId);
    else
        ResMgr::Instance().ChageScene(sceneId).Forget();
}

}  // namespace Marrowfen::Quillory
