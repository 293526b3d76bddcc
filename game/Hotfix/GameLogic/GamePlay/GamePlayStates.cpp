/*
 * Supplies the enter and leave steps of the playable modes. Entering starts a switch to the mode's
 * scene row through EnterScene, and leaving a match mode releases the combat singleton, while
 * leaving the hub does nothing. The coroutines that open screens are separate from both hooks.
 */
#include "Hotfix/GameLogic/GamePlay/GamePlayStates.h"

#include <string>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Common/UICommonMgr.h"
#include "Other/GameConfig.h"
#include "engine/core/engine.h"

namespace Marrowfen::Quillory {

namespace {

// No mode has this number, so it cannot come from GamePlayStateType; the current mode is still
// Combat while this row is played.
constexpr int kFoodSceneId = 6;

// The manager runs leave steps before the enter step, so the old match is released before the next
// scene switch starts.
void ReleaseMatch() {
    CombatLogicSingleton::Instance().Release();
}

void ShowCommonBackground(bool show) {
    if (UICommonMgr::Instance != nullptr)
        UICommonMgr::Instance->ShowUIBG(show);
}

// A match screen by its class when that is registered, else by its name.
eng::Task<> OpenMatchScreen(std::string screen) {
    // The coroutine owns its copy of `screen`, so the text survives this wait although callers
    // pass a temporary.
    co_await eng::NextFrame();
    const eng::TypeInfo* type = nullptr;
    // UICombatMain is looked up as Hotfix.UI.UICombatMain. Without an engine or a registration the
    // type stays null and the event carries the bare name.
    if (eng::Engine* engine = eng::Engine::Current())
        type = engine->Types().ByFullName("Hotfix.UI." + screen);
    if (type != nullptr)
        UIEventDefine::OpenUI::SendEventMessage(type, eng::AnyRef::Empty());
    else
        UIEventDefine::OpenUI::SendEventMessage(screen, eng::AnyRef::Empty());
    ShowCommonBackground(false);
    UIEventDefine::SetRoleSkinAvaterVisible::SendEventMessage(false);
}

}  // namespace

void GamePlayStateMainCity::OnEnter() {
    // The row id is written out here and has to stay equal to the number of MainCity in the
    // enumeration.
    EnterScene(1, "---GamePlayStateMainCity---Scene--Config not exist-主城场景配置不存在哈--");
}

void GamePlayStateMainCity::OnLeave(bool /*isShutdown*/) {}

eng::Task<> GamePlayStateMainCity::OpenMainUI() {
    co_await eng::Delay(0.1);
    ShowCommonBackground(true);
    UIEventDefine::ChangeUICanvasToScreenSpaceCameraMode::SendEventMessage(true);
    UIEventDefine::SetRoleSkinAvaterVisible::SendEventMessage(true);
}

int GamePlayStateCombat::SceneId() {
    // The food scene is a development case of the Windows editor; every other build plays row 2.
    eng::Engine* engine = eng::Engine::Current();
    const auto& config = GameDataMgr::Instance().GameConfig;
    // A missing engine or config falls through to the ordinary row instead of failing.
    if (engine != nullptr && config && config->IsFoodScene &&
        engine->Device().Platform() == eng::PlatformProfile::WindowsEditor)
        return kFoodSceneId;
    return static_cast<int>(GamePlayStateType::Combat);
}

void GamePlayStateCombat::OnEnter() {
    EnterScene(SceneId(),
               "---GamePlayStateCombat---Scene--Config not exist-对喷场景配置不存在哈--");
}

void GamePlayStateCombat::OnLeave(bool /*isShutdown*/) {
    ReleaseMatch();
}

eng::Task<> GamePlayStateCombat::OpenUI() {
    // Not a coroutine itself: it hands the task of OpenMatchScreen to the caller.
    return OpenMatchScreen("UICombatMain");
}

void GamePlayStateGuide::OnEnter() {
    EnterScene(3, "---GaemPlayStateGuide---Scene--Config not exist-引导场景配置不存在哈--");
}

void GamePlayStateGuide::OnLeave(bool /*isShutdown*/) {
    ReleaseMatch();
}

eng::Task<> GamePlayStateGuide::OpenUI() {
    return OpenMatchScreen("UICombatGuide");
}

void GamePlayStateArena::OnEnter() {
    EnterScene(4, "---GamePlayStateArena---Scene--Config not exist-训练场场景配置不存在哈--");
}

void GamePlayStateArena::OnLeave(bool /*isShutdown*/) {
    ReleaseMatch();
}

eng::Task<> GamePlayStateArena::OpenUI() {
    return OpenMatchScreen("UICombatArena");
}

void GamePlayStateBrawl::OnEnter() {
    EnterScene(5, "---GamePlayStateBrawl---Scene--Config not exist-吃鸡场景配置不存在哈--");
}

void GamePlayStateBrawl::OnLeave(bool /*isShutdown*/) {
    ReleaseMatch();
}

eng::Task<> GamePlayStateBrawl::OpenUI() {
    return OpenMatchScreen("UICombatBrawl");
}

}  // namespace Marrowfen::Quillory
