/*
 * Plays the two matchmaking screens from opening to the switch of game mode on a stepped clock.
 * Each screen fills the room's roster, shows seats one after another under their anchors, changes
 * the play state and sends a close message. The tests stop between these waits and compare the
 * roster, the seat items, the number of switch messages in the log and the number of live render
 * targets. Several of them destroy the screen or its camera during a wait, to show that nothing
 * pending acts on what is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../MatchScreenFixture.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/GamePlay/GamePlayManager.h"
#include "Hotfix/UI/Logic/UIAutoMatch/UISeatItem.h"
#include "Hotfix/UI/Logic/UIBrawlMatch/UIBrawSeatItem.h"
#include "Hotfix/UI/UIAutoMatch/UIAutoMatch.h"
#include "Hotfix/UI/UIBrawlMatch/UIBrawlMatch.h"
#include "Hotfix/UI/UINewSkinRole.h"
#include "Other/CameraRT/CameraRT.h"
#include "SeatingTables.h"
#include "engine/core/object.h"
#include "engine/paint/render_target.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"

namespace match_screen_test {
namespace {

using Hotfix::UI::UIAutoMatch;
using Hotfix::UI::UIBrawlMatch;
using Hotfix::UI::UIBrawSeatItem;
using Hotfix::UI::UISeatItem;
using Marrowfen::Quillory::CameraRT;
using Marrowfen::Quillory::GameLogicSingleton;
using Marrowfen::Quillory::GamePlayStateType;
using profile_test::Cfg;
using profile_test::LevelRow;
using profile_test::RoleRow;
using seating_test::FirstRow;
using seating_test::RobotRow;

// The refs 3 and 4 name the child objects by id within the same template, so those numbers have to
// change together. Layer 30 is also the layer of the camera object in AddCamera. For role 2001 the
// root is called "Role2001".
std::string RoleModel(int role) {
    return R"({"format": 1, "objects": [{"id": 1, "name": "Role)" + std::to_string(role) +
           R"(", "layer": 30, "components": [{"id": 2, "type": "Marrowfen.Quillory.UINewSkinRole",
  "fields": {"FreeGORoot": {"ref": 4}, "BodyRoot": {"ref": 3}}}],
  "children": [{"id": 3, "name": "BodyRoot", "layer": 30},
               {"id": 4, "name": "FreeGORoot", "layer": 30, "active": false}]}]})";
}

// The first match's five scripted bots on seats 2-6, robots 101-107 for the brawl, the state
// machine without scene rows (a switch only changes the mode) and the screens' templates.
class MatchMakingScreens : public MatchScreenTest {
protected:
    MatchMakingScreens() {
        files = {"Bundles/UI/Prefabs/UIAutoMatch.template.json",
                 "Bundles/UI/Prefabs/SeatItem.template.json",
                 "Bundles/UI/Prefabs/UIBrawlMatch.template.json",
                 "Bundles/UI/Prefabs/BrawSeatItem.template.json"};
        tables.Put("ferrowick_tbrole", std::vector<F::Role>{RoleRow(1001), RoleRow(2001)});
        tables.Put("ferrowick_tbrolelevel",
                   std::vector<F::RoleLevel>{LevelRow(1001001, 0), LevelRow(1001002, 0),
                                             LevelRow(2001001, 0), LevelRow(2001002, 0)});
        std::vector<F::Robot> robots;
        // Robots 3 to 7 are the ones the first-match rows point at, and they pass an extra value
        // derived from their id, such as 203 for robot 3. The seven added next fill a brawl of
        // eight together with the player.
        for (int id : {3, 4, 5, 6, 7})
            robots.push_back(RobotRow(id, 200 + id));
        for (int id = 101; id <= 107; ++id)
            robots.push_back(RobotRow(id));
        tables.Put("ferrowick_tbrobot", robots);
        std::vector<F::Language> names;
        // Each robot gets a text row keyed by its id, so "RobotName3" reads "Bot 3". The seat
        // checks rely on this to tell which robot sits where.
        for (const auto& robot : robots)
            names.push_back(profile_test::LangRow("RobotName" + std::to_string(robot.Id), "",
                                                  "Bot " + std::to_string(robot.Id)));
        tables.Put("ferrowick_tblanguage", names);
        std::vector<F::FirstCombat> first;
        // Seat and robot are offset by one: seat 2 gets robot 3, and seat 6 gets robot 7.
        for (int seat = 2; seat <= 6; ++seat)
            first.push_back(FirstRow(seat, seat, seat + 1, 2001001));
        tables.Put("ferrowick_tbfirstcombat", first);
        tables.Put("ferrowick_tbgameconfig",
                   std::vector<F::GameConfig>{Cfg(2003, {1001001, 1, 500, 2, 10}),
                                              Cfg(1002, {1, 1, 2, 2, 1, 2})});
        // Bare models of the two seated roles for the avatar camera to render.
        for (int role : {1001, 2001})
            content.Write("Bundles/Roles/" + Marrowfen::Quillory::UINewSkinRole::RoleAddress(role) +
                              ".template.json",
                          RoleModel(role));
        // Runs last, once every table and model is written. The package itself is not built until
        // a test opens a screen, so the models written above still get into it.
        Load();
        GameLogicSingleton::Instance().InitializeGameLogic();
    }

    // Counts messages since the log was last cleared, not since the last screen was opened. A
    // second match in the same test therefore reads 2.
    int Switches() { return CountLogs(eng::LogType::Log, "-ChangeGamePlayState-1-"); }
    // A room without a player dictionary counts as empty, so this can be called before anyone is
    // seated.
    std::size_t Roster() {
        auto& room = GameDataMgr::Instance().MRoomData();
        return room.InfoDic ? room.InfoDic->size() : 0;
    }
    template <class Item>
    Item* SeatAt(eng::Transform& anchor) {
        // Looks at the first child only. Null can mean that the seat is not filled yet or that the
        // child has no such component.
        auto* child = anchor.ChildCount() > 0 ? &anchor.GetChild(0)->GetObject() : nullptr;
        return child != nullptr ? child->GetComponent<Item>() : nullptr;
    }
    void StartTrial() {
        auto& data = GameDataMgr::Instance();
        int role = 0, left = 0;
        data.HasTryUseRole(role, left);
        data.mTryUseData->TryUseRoleId = 2001;
        // The trial begins at the fixture's current time, so it is still running after the few
        // seconds a test steps through.
        data.mTryUseData->TryUseSetTimeTicks = now;
    }
    bool TrialActive() {
        int role = 0, left = 0;
        return GameDataMgr::Instance().HasTryUseRole(role, left);
    }
    // The avatar camera as the boot scene carries it: a camera with "AnimRoot/RoleRoot" under it.
    CameraRT& AddCamera() {
        // The whole "AnimRoot/RoleRoot" branch exists before CameraRT is added, so the component
        // finds its path complete from the start.
        auto& object = world().CreateObject("AvatarCamera");
        object.SetLayer(30);
        auto& anim = world().CreateObject("AnimRoot");
        anim.GetTransform().SetParent(&object.GetTransform(), false);
        auto& stage = world().CreateObject("RoleRoot");
        stage.GetTransform().SetParent(&anim.GetTransform(), false);
        object.AddComponent<eng::ui::Camera>();
        return object.AddComponent<CameraRT>();
    }
    // A count over all live render targets, whoever made them. Tests compare it with a value they
    // took earlier and do not expect a fixed number.
    static std::size_t LiveTargets() { return eng::RenderTarget::LiveCount(); }
};

// Every seat's portrait is a target of its own, shown in the seat, gone with the screen.
TEST_F(MatchMakingScreens, PortraitsFromTheAvatarCameraAreOwnedBySeatsAndFreedWithTheScreen) {
    auto& camera = AddCamera();
    // Taken with the camera present and no screen open, so the differences below come from the
    // screens alone.
    const std::size_t before = LiveTargets();
    auto& splash = Open<UIAutoMatch>("UIAutoMatch");
    StepSeconds(5.0);
    ASSERT_EQ(Switches(), 1);
    EXPECT_EQ(LiveTargets(), before + 6);
    std::vector<const eng::RenderTarget*> seen;
    for (auto* anchor : splash.mSeatRootList) {
        auto* seat = SeatAt<UISeatItem>(*anchor);
        ASSERT_NE(seat, nullptr);
        const auto& texture = seat->RoleIconTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(seat->ImgRoleIcon->GetTexture(), texture);
        // This must be an ASSERT: the static_cast that follows is valid only for a texture of this
        // kind.
        ASSERT_EQ(texture->GetKind(), eng::ui::Texture::Kind::RenderTarget);
        const auto& target = static_cast<eng::ui::RenderTargetTexture&>(*texture).Target();
        EXPECT_EQ(target->Desc().name, "CameraRT_Portrait");
        EXPECT_EQ(target->Width(), 512);
        seen.push_back(target.get());
    }
    // std::unique removes only neighbouring duplicates, so the pointers are sorted first. Getting
    // the end back means that no two seats share a target.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    DestroyNow(splash);
    EXPECT_EQ(LiveTargets(), before);

    auto& brawl = Open<UIBrawlMatch>("UIBrawlMatch");
    StepSeconds(8.0);
    ASSERT_EQ(Switches(), 2);
    // Eight brawl seats on top of the same baseline, which holds because the splash screen has
    // already given back its six.
    EXPECT_EQ(LiveTargets(), before + 8);
    for (auto* anchor : brawl.SeatAry) {
        auto* seat = SeatAt<UIBrawSeatItem>(*anchor);
        ASSERT_NE(seat, nullptr);
        EXPECT_NE(seat->RoleIconTexture(), nullptr);
        EXPECT_EQ(seat->ImgRoleIcon->GetTexture(), seat->RoleIconTexture());
    }
    DestroyNow(brawl);
    EXPECT_EQ(LiveTargets(), before);
    eng::Destroy(&camera.GetObject());
}

// A camera gone before its render arrives leaves the later seats without portraits.
TEST_F(MatchMakingScreens, ACameraGoneMidwayLeavesLaterSeatsWithoutPortraits) {
    auto& camera = AddCamera();
    auto& screen = Open<UIAutoMatch>("UIAutoMatch");
    // By now the player's own seat has appeared with its portrait, and the bots' seats have not.
    // Destroying the camera at this point splits the two groups.
    StepSeconds(1.7);
    auto* mine = SeatAt<UISeatItem>(*screen.mSeatRootList[0]);
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine->RoleIconTexture(), nullptr);
    eng::Destroy(&camera.GetObject());
    StepSeconds(5.0);
    EXPECT_EQ(Switches(), 1);
    for (std::size_t index = 1; index < 6; ++index) {
        auto* seat = SeatAt<UISeatItem>(*screen.mSeatRootList[index]);
        // The seat items must still appear. Losing the camera costs the portraits, but neither the
        // seats nor the switch.
        ASSERT_NE(seat, nullptr) << index;
        EXPECT_EQ(seat->RoleIconTexture(), nullptr) << index;
        EXPECT_EQ(seat->ImgRoleIcon->GetTexture(), nullptr) << index;
    }
}

TEST_F(MatchMakingScreens, SplashSeatsThePlayerThenTheBotsAndSwitchesOnce) {
    StartTrial();
    auto& screen = Open<UIAutoMatch>("UIAutoMatch");
    // The waits are bracketed by running totals: nobody at 1.4 s, the player at 1.7 s, all six at
    // 2.1 s, still no mode at 3.6 s and combat at 5.6 s. A change to one delay can therefore
    // affect several of these checks.
    StepSeconds(1.4);
    EXPECT_EQ(Roster(), 0u);
    StepSeconds(0.3);
    ASSERT_EQ(Roster(), 1u);
    // The trial role is seated at level 1.
    EXPECT_EQ(GameDataMgr::Instance().MRoomData().Find(1)->RoleConfigId, 2001001);
    auto* mine = SeatAt<UISeatItem>(*screen.mSeatRootList[0]);
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->MeGO->ActiveSelf());
    StepSeconds(0.4);
    EXPECT_EQ(Roster(), 6u);
    StepSeconds(1.5);
    EXPECT_EQ(GameLogicSingleton::CurrentPlayState(), GamePlayStateType::None);
    StepSeconds(2.0);
    EXPECT_EQ(GameLogicSingleton::CurrentPlayState(), GamePlayStateType::Combat);
    EXPECT_EQ(Switches(), 1);
    EXPECT_EQ(closed, std::vector<std::string>{"UIAutoMatch"});
    for (int index = 1; index < 6; ++index) {
        auto* seat = SeatAt<UISeatItem>(*screen.mSeatRootList[static_cast<std::size_t>(index)]);
        ASSERT_NE(seat, nullptr) << index;
        EXPECT_FALSE(seat->MeGO->ActiveSelf()) << index;
        // List index 1 is seat 2, whose first-match row names robot 3, hence the index plus 2.
        EXPECT_EQ(seat->TextName->Text(), "Bot " + std::to_string(index + 2))
            << index;  // robots 3-7
    }
    // More time after the switch shows that it is not repeated while the screen object still
    // exists.
    StepSeconds(2.0);
    EXPECT_EQ(Switches(), 1);
    // The splash screen ends the trial role when it goes.
    EXPECT_TRUE(TrialActive());
    DestroyNow(screen);
    EXPECT_FALSE(TrialActive());
}

TEST_F(MatchMakingScreens, ASplashScreenClosedDuringAnyWaitNeverSwitches) {
    AddCamera();
    const std::size_t targets = LiveTargets();
    // The times fall into different waits: before the player is seated, just after that, with the
    // roster full, and shortly before the switch.
    for (double at : {0.5, 1.75, 2.4, 3.6}) {
        // All rounds share one world, so the roster and the log are emptied each time. Otherwise
        // the seats of an earlier round would be counted again.
        GameDataMgr::Instance().MRoomData().ResetData();
        logs().messages.clear();
        auto& screen = Open<UIAutoMatch>("UIAutoMatch");
        StepSeconds(at);
        // Noted just before the screen goes and compared 6 s later, so a bot seated by a leftover
        // callback would be noticed.
        const std::size_t seated = Roster();
        DestroyNow(screen);
        StepSeconds(6.0);
        EXPECT_EQ(Switches(), 0) << at;
        EXPECT_EQ(Roster(), seated) << at;
        EXPECT_EQ(LiveTargets(), targets) << at;
    }
}

TEST_F(MatchMakingScreens, AMissingSeatTemplateStillReachesTheSwitch) {
    // Replacing the list here works because the package is built at the first Open() below. The
    // two screen templates stay in and the two seat templates are left out.
    files = {"Bundles/UI/Prefabs/UIAutoMatch.template.json",
             "Bundles/UI/Prefabs/UIBrawlMatch.template.json"};
    Open<UIAutoMatch>("UIAutoMatch");
    StepSeconds(6.0);
    // One error for six seats: the failed load is reported once, not for each seat. The roster
    // still fills because it does not depend on the seat objects.
    EXPECT_EQ(CountLogs(eng::LogType::Error, "[UIAutoMatch] 座位模板加载失败：SeatItem"), 1);
    EXPECT_EQ(Roster(), 6u);
    EXPECT_EQ(Switches(), 1);
    Open<UIBrawlMatch>("UIBrawlMatch");
    StepSeconds(8.0);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "[UIBrawlMatch] 座位模板加载失败：BrawSeatItem"), 1);
    EXPECT_EQ(GameLogicSingleton::CurrentPlayState(), GamePlayStateType::Brawl);
}

TEST_F(MatchMakingScreens, TheBrawlShowsThePlayerFirstAndSwitchesASecondAfterTheLast) {
    StartTrial();
    draws = {5};  // the player's seat: entry 5 of 1-8
    auto& screen = Open<UIBrawlMatch>("UIBrawlMatch");
    // All eight are on the roster as soon as the screen is open. Only their appearance in the
    // seats is spread over time.
    EXPECT_EQ(Roster(), 8u);
    // Entries are counted from 0, so entry 5 of 1 to 8 is seat 6. The same seat is SeatAry[5]
    // further down.
    EXPECT_EQ(screen.mMatchMaker.mLocalPlayerSeatId, 6);
    EXPECT_EQ(GameDataMgr::Instance().MRoomData().Find(6)->RoleConfigId, 2001001);
    const auto camp = screen.mMatchMaker.SeatCamp.at(6);
    // The camp is carried in the red channel as tenths, so camp 3 would be 0.3.
    EXPECT_FLOAT_EQ(screen.ImgLightColor()->GetColor().r, static_cast<float>(camp) / 10.f);
    // The player's seat is still empty at 0.6 s and filled at 0.8 s, which places its appearance
    // between the two.
    StepSeconds(0.6);
    EXPECT_EQ(SeatAt<UIBrawSeatItem>(*screen.SeatAry[5]), nullptr);
    StepSeconds(0.2);
    auto* mine = SeatAt<UIBrawSeatItem>(*screen.SeatAry[5]);
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->ImgSeatMe->GetObject().ActiveSelf());
    StepSeconds(5.0);
    EXPECT_EQ(GameLogicSingleton::CurrentPlayState(), GamePlayStateType::Brawl);
    EXPECT_EQ(Switches(), 1);
    EXPECT_EQ(closed, std::vector<std::string>{"UIBrawlMatch"});
    int shown = 0;
    for (auto* anchor : screen.SeatAry)
        if (auto* seat = SeatAt<UIBrawSeatItem>(*anchor)) {
            ++shown;
            // Every seat but the player's must have its own-seat mark off, so together with the
            // earlier check exactly one of the eight shows it.
            if (seat != mine) {
                EXPECT_FALSE(seat->ImgSeatMe->GetObject().ActiveSelf());
            }
        }
    EXPECT_EQ(shown, 8);
    // The brawl screen leaves a trial role running.
    DestroyNow(screen);
    EXPECT_TRUE(TrialActive());
}

TEST_F(MatchMakingScreens, ABrawlScreenClosedDuringItsWaitsNeverSwitches) {
    AddCamera();
    const std::size_t targets = LiveTargets();
    // The first time falls before the player's seat appears, the other two after it and before the
    // switch. The log is not cleared between rounds, so the expected 0 covers all rounds so far.
    for (double at : {0.3, 1.2, 3.0}) {
        auto& screen = Open<UIBrawlMatch>("UIBrawlMatch");
        StepSeconds(at);
        DestroyNow(screen);
        // Longer than a whole brawl opening needs to reach its switch, so one that was only
        // delayed would also be caught.
        StepSeconds(6.0);
        EXPECT_EQ(Switches(), 0) << at;
        EXPECT_EQ(LiveTargets(), targets) << at;
    }
}

}  // namespace
}  // namespace match_screen_test
