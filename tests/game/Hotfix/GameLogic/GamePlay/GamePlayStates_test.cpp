/*
 * Checks which scene row each game mode asks for, what leaving a mode clears up, and which screens
 * the modes open. The GameModes fixture puts its own callback into the static
 * GamePlayState::startSceneSwitch, so a mode change ends in a recorded Switch and not in a real
 * scene load. Modes() loads the tables and builds the manager on first use, so a test that needs
 * different tables puts them in before calling it. Two tests change that callback: one clears it
 * to run the real hub switch, the other replaces it to build a match a frame later.
 */
#include "Hotfix/GameLogic/GamePlay/GamePlayStates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/GamePlay/register_game_mode_types.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/core/errors.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace profile_test {
namespace {

using namespace Marrowfen::Quillory;
using Type = GamePlayStateType;

F::Scene SceneRow(int id, std::string name, std::string type) {
    auto row = Blank<F::Scene>();
    row.Id = id;
    row.Name = std::move(name);
    row.Type = std::move(type);
    return row;
}

std::vector<F::Scene> AllScenes() {
    // Five of the six rows share the type Combat, so a mode has to find its row by more than the
    // type.
    return {SceneRow(1, "Scene_MainCity", "MainCity"), SceneRow(2, "Scene_Splash_01", "Combat"),
            SceneRow(3, "Scene_Guide_01", "Combat"),   SceneRow(4, "Scene_Arena_01", "Combat"),
            SceneRow(5, "Scene_Brawl_01", "Combat"),   SceneRow(6, "Scene_Food_01", "Combat")};
}

constexpr const char* kReleaseLog = "------触发停止战斗，立即终止玩家创建------";

// The game-mode machine over test tables; the scene switch the enter steps start is recorded
// (row id, the mode at that moment, and how many log lines came before it).
class GameModes : public ProfileTest {
protected:
    struct Switch {
        int sceneId;
        Type modeAtStart;
        // Number of messages already logged when the switch began; a line with a smaller index was
        // logged earlier.
        std::size_t logsBefore;
    };
    std::vector<Switch> switches;

    GameModes() {
        tables.Put("ferrowick_tbscene", AllScenes());
        // The callback is static and captures this, so the destructor has to clear it or a later
        // call would reach a destroyed fixture.
        GamePlayState::startSceneSwitch = [this](int id) {
            switches.push_back(
                {id, GameLogicSingleton::CurrentPlayState(), logs().messages.size()});
        };
    }
    ~GameModes() override { GamePlayState::startSceneSwitch = nullptr; }

    // Load runs at each call, but InitializeGameLogic only while there is no manager: calling it
    // again would drop the current machine and its mode.
    GamePlayManager& Modes() {
        Load();
        auto& logic = GameLogicSingleton::Instance();
        if (logic.MGamePlayMgr() == nullptr)
            logic.InitializeGameLogic();
        return *logic.MGamePlayMgr();
    }

    std::vector<int> SwitchedRows() const {
        std::vector<int> rows;
        for (const auto& s : switches)
            rows.push_back(s.sceneId);
        return rows;
    }

    // Position of the first message equal to text, or SIZE_MAX when there is none; callers must
    // rule out SIZE_MAX before comparing positions.
    std::size_t IndexOfLog(const std::string& text) {
        for (std::size_t i = 0; i < logs().messages.size(); ++i)
            if (logs().messages[i].text == text)
                return i;
        return SIZE_MAX;
    }

    void SeatGuideRoster() {
        auto& data = GameDataMgr::Instance();
        // The last argument, 6, is what the release test reads back as MaxPlayerNum, where 0 means
        // the room was cleared.
        data.SetRoomInfo(1, 1001001, 1, CombatCamp::Camp1, 6);
        data.AddAIPlayer(4, 1001001, 1, 0, 1, CombatCamp::Camp2);
    }
};

TEST_F(GameModes, EachModeSwitchesToItsOwnSceneRowWithoutWaiting) {
    struct Case {
        Type mode;
        int row;
    };
    const Case cases[] = {{Type::MainCity, 1},
                          {Type::Combat, 2},
                          {Type::Guide, 3},
                          {Type::Arena, 4},
                          {Type::Brawl, 5}};
    auto& modes = Modes();
    for (const Case& c : cases) {
        // The change starts from the mode of the previous case, so one pass also covers
        // match-to-match moves. No frame is stepped: the switch must have been asked for by the
        // time the change returns.
        switches.clear();
        modes.ChangeGamePlayState(c.mode);
        EXPECT_EQ(SwitchedRows(), std::vector<int>{c.row}) << GamePlayStateTypeName(c.mode);
        EXPECT_EQ(modes.CurState(), c.mode);
    }
}

TEST_F(GameModes, MissingSceneRowLogsTheModesErrorAndStillSetsTheMode) {
    struct Case {
        Type mode;
        const char* error;
    };
    const Case cases[] = {
        {Type::MainCity,
         "---GamePlayStateMainCity---Scene--Config not exist-主城场景配置不存在哈--"},
        {Type::Combat, "---GamePlayStateCombat---Scene--Config not exist-对喷场景配置不存在哈--"},
        {Type::Guide, "---GaemPlayStateGuide---Scene--Config not exist-引导场景配置不存在哈--"},
        {Type::Arena, "---GamePlayStateArena---Scene--Config not exist-训练场场景配置不存在哈--"},
        {Type::Brawl, "---GamePlayStateBrawl---Scene--Config not exist-吃鸡场景配置不存在哈--"},
    };
    // This replaces the fixture's table and has to come before Modes, which does the loading.
    tables.Put("ferrowick_tbscene", std::vector<F::Scene>{});
    auto& modes = Modes();
    for (const Case& c : cases) {
        logs().messages.clear();
        modes.ChangeGamePlayState(c.mode);
        EXPECT_TRUE(logs().Contains(eng::LogType::Error, c.error)) << c.error;
        EXPECT_EQ(modes.CurState(), c.mode);
    }
    EXPECT_TRUE(switches.empty());
}

TEST_F(GameModes, LeavingAMatchModeReleasesTheMatchAndLeavingTheHubDoesNothing) {
    struct Case {
        Type from;
        bool releases;
    };
    const Case cases[] = {{Type::MainCity, false},
                          {Type::Combat, true},
                          {Type::Guide, true},
                          {Type::Arena, true},
                          {Type::Brawl, true}};
    auto& modes = Modes();
    for (const Case& c : cases) {
        modes.ChangeGamePlayState(c.from);
        // The roster is seated after the mode was entered and the log is emptied after that, so
        // what is seen below comes from leaving c.from alone.
        SeatGuideRoster();
        logs().messages.clear();
        modes.ChangeGamePlayState(Type::MainCity);
        EXPECT_EQ(logs().Contains(eng::LogType::Log, kReleaseLog), c.releases)
            << GamePlayStateTypeName(c.from);
        const RoomData& room = GameDataMgr::Instance().MRoomData();
        EXPECT_EQ(room.MaxPlayerNum, c.releases ? 0 : 6) << GamePlayStateTypeName(c.from);
        Step(2);
    }
}

TEST_F(GameModes, LeavingTheSplashMatchReleasesItBeforeTheHubSwitchStarts) {
    auto& modes = Modes();
    modes.ChangeGamePlayState(Type::Combat);
    switches.clear();
    modes.ChangeGamePlayState(Type::MainCity);
    ASSERT_EQ(SwitchedRows(), std::vector<int>{1});
    const std::size_t release = IndexOfLog(kReleaseLog);
    ASSERT_NE(release, SIZE_MAX);
    // If the release were the message at index 7, at least 8 messages must exist when the switch
    // starts.
    EXPECT_LT(release, switches[0].logsBefore);
    // The switch starts inside the enter step, before the new mode is recorded.
    EXPECT_EQ(switches[0].modeAtStart, Type::Combat);
    EXPECT_EQ(modes.CurState(), Type::MainCity);
}

TEST_F(GameModes, TheRealHubSwitchStartsOnlyAfterTheMatchWasReleased) {
    auto& modes = Modes();
    modes.ChangeGamePlayState(Type::Combat);
    GamePlayState::startSceneSwitch = nullptr;
    // The hub switch's first visible effect: the canvases go to camera mode.
    std::vector<bool> releasedBeforeSwitch;
    Listen<UIEventDefine::ChangeUICanvasToScreenSpaceCameraMode>(
        [this, &releasedBeforeSwitch](const auto& m) {
            if (m.MIsCamera)
                releasedBeforeSwitch.push_back(IndexOfLog(kReleaseLog) != SIZE_MAX);
        });
    modes.ChangeGamePlayState(Type::MainCity);
    // No frame is stepped before this, so the canvas event has to be sent while
    // ChangeGamePlayState is still running.
    ASSERT_FALSE(releasedBeforeSwitch.empty());
    EXPECT_TRUE(releasedBeforeSwitch.front());
    EXPECT_EQ(modes.CurState(), Type::MainCity);
}

TEST_F(GameModes, SplashToSplashClearsTheRosterAndTheNewMatchBuildsNoFighters) {
    auto& modes = Modes();
    SeatGuideRoster();
    modes.ChangeGamePlayState(Type::Combat);
    // The second change leaves Combat although the target is Combat too, and it is this leave that
    // empties the roster seated above.
    modes.ChangeGamePlayState(Type::Combat);
    EXPECT_EQ(SwitchedRows(), (std::vector<int>{2, 2}));
    const RoomData& room = GameDataMgr::Instance().MRoomData();
    EXPECT_TRUE(!room.InfoDic || room.InfoDic->empty());
    EXPECT_TRUE(room.PlayerIdList && room.PlayerIdList->empty());
    Step(2);
    // What the switch hands over for an empty roster.
    std::vector<RolePreloadData> none;
    auto& controller = CombatLogicSingleton::Instance();
    // No local player: the set-up fails at once and the switch returns to the main city.
    bool failed = false;
    // The lambda has no captures and takes references as parameters, since the coroutine may
    // outlive the lambda object while the parameters stay in its frame. What they refer to belongs
    // to the test body.
    [](CombatLogicSingleton& c, std::vector<RolePreloadData>& list, bool& flag) -> eng::Task<> {
        try {
            co_await c.InitializeAsync(list, {}, true);
        } catch (const eng::InvalidOperationError&) {
            flag = true;
        }
    }(controller, none, failed)
                                                                                       .Forget();
    // True with no Step in between, so the error came up before InitializeAsync had to wait for a
    // frame.
    EXPECT_TRUE(failed);
    EXPECT_TRUE(controller.mSystems.empty());
    EXPECT_EQ(controller.LocalPlayer, nullptr);
}

TEST_F(GameModes, TheMatchBuiltByTheSwitchTakesTheNewModeAsItsPlayState) {
    auto& modes = Modes();
    std::vector<RolePreloadData> none;
    // As the real switch does: it builds the match frames after the enter step returned.
    GamePlayState::startSceneSwitch = [&none](int) {
        [](std::vector<RolePreloadData>& list) -> eng::Task<> {
            // The wait lets ChangeGamePlayState return and record the mode first; run directly,
            // the match would be built while the previous mode was still current.
            co_await eng::NextFrame();
            try {
                co_await CombatLogicSingleton::Instance().InitializeAsync(list, {}, false);
            } catch (const eng::InvalidOperationError&) {
                // No roster, no local player: only the mode is looked at here.
            }
        }(none)
                                                      .Forget();
    };
    for (Type mode : {Type::Brawl, Type::Guide}) {
        modes.ChangeGamePlayState(mode);
        Step(3);
        EXPECT_EQ(CombatLogicSingleton::Instance().playState, mode);
        EXPECT_TRUE(CombatLogicSingleton::Instance().IsPauseCombat);
    }
}

TEST_F(GameModes, FoodSceneIsLoadedOnlyOnTheWindowsEditor) {
    struct Case {
        eng::PlatformProfile platform;
        bool foodScene;
        int row;
    };
    // Row 6 needs both the Windows editor and the flag; with either missing, Combat uses row 2.
    const Case cases[] = {{eng::PlatformProfile::Android, true, 2},
                          {eng::PlatformProfile::Browser, true, 2},
                          {eng::PlatformProfile::WindowsEditor, false, 2},
                          {eng::PlatformProfile::WindowsEditor, true, 6}};
    for (const Case& c : cases) {
        auto options = DefaultOptions();
        options.device.platform = c.platform;
        // The platform comes in through the engine options, so each case needs a Rebuild before
        // Modes loads the tables again.
        Rebuild(options);
        switches.clear();
        auto& modes = Modes();
        // Modes has to run first, as it loads the GameConfig copied here. The flag is set on a
        // copy that then replaces the shared config.
        auto config = std::make_shared<::GameConfig>(*GameDataMgr::Instance().GameConfig);
        config->IsFoodScene = c.foodScene;
        GameDataMgr::Instance().GameConfig = config;
        modes.ChangeGamePlayState(Type::Combat);
        EXPECT_EQ(SwitchedRows(), std::vector<int>{c.row})
            << eng::PlatformProfileName(c.platform) << " " << c.foodScene;
    }
}

TEST_F(GameModes, UnusedScreenRoutinesOpenTheModesScreen) {
    RegisterGameModeTypes(engine().Types());
    struct Case {
        // Plain function pointers suffice because the lambdas capture nothing. Each builds a
        // temporary state that is gone when the call returns, before the Step in which the screen
        // opens.
        eng::Task<> (*open)();
        const char* screen;
    };
    const Case cases[] = {
        {[] { return GamePlayStateCombat().OpenUI(); }, "UICombatMain"},
        {[] { return GamePlayStateGuide().OpenUI(); }, "UICombatGuide"},
        {[] { return GamePlayStateArena().OpenUI(); }, "UICombatArena"},
        {[] { return GamePlayStateBrawl().OpenUI(); }, "UICombatBrawl"},
    };
    std::vector<bool> avatar;
    Listen<UIEventDefine::SetRoleSkinAvaterVisible>(
        [&avatar](const auto& m) { avatar.push_back(m.MShow); });
    for (const Case& c : cases) {
        opened.clear();
        avatar.clear();
        c.open().Forget();
        EXPECT_TRUE(opened.empty());
        Step();
        EXPECT_EQ(opened, std::vector<std::string>{c.screen});
        EXPECT_EQ(avatar, std::vector<bool>{false});
    }
    std::vector<bool> cameraMode;
    Listen<UIEventDefine::ChangeUICanvasToScreenSpaceCameraMode>(
        [&cameraMode](const auto& m) { cameraMode.push_back(m.MIsCamera); });
    avatar.clear();
    GamePlayStateMainCity hub;
    hub.OpenMainUI().Forget();
    // Five frames take 0.071 s, so eight take about 0.114 s: the camera switch falls somewhere
    // between the two.
    Step(5);  // 0.071 s
    EXPECT_TRUE(cameraMode.empty());
    Step(3);
    EXPECT_EQ(cameraMode, std::vector<bool>{true});
    EXPECT_EQ(avatar, std::vector<bool>{true});
}

}  // namespace
}  // namespace profile_test
