/*
 * Opens the result screen shown after a match and checks its texts, colours and sounds, the reward
 * claim, the return to the main city and the cleanup on closing. The constructor builds the roster
 * and an audio manager that records requests; OpenWith() then sets the play mode and hands over a
 * shared result record. Opening with a valid record raises the global NeedMidgameAd flag, which
 * the way back reads to choose its advert branch. Many checks count log lines or recorded
 * requests, so running a step twice shows up as well as skipping it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../MatchScreenFixture.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/SettlementData.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Hotfix/UI/UISettlement/UISettlement.h"
#include "Other/CameraRT/CameraRT.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"

namespace match_screen_test {
namespace {

using Hotfix::UI::RewardCollectionParams;
using Hotfix::UI::UISettlement;
using Marrowfen::Quillory::CombatCamp;
using Marrowfen::Quillory::CombatLogicSingleton;
using Marrowfen::Quillory::GameAudioMgr;
using Marrowfen::Quillory::GameLogicSingleton;
using Marrowfen::Quillory::GamePlayStateType;
using Marrowfen::Quillory::SettlementData;
using profile_test::ItemRow;
using profile_test::LangRow;
using profile_test::LevelRow;
using profile_test::RoleRow;

// A roster of the player (seat 1, camp 3, role 1001), a team-mate (seat 2, role 1002) and an
// opponent (seat 4, camp 4); texts in English; item 5 is the ad-free item.
class Settlement : public MatchScreenTest {
protected:
    // Load() needs the tables in place, and the roster is written into the room data it returns
    // access to, so the order is tables, Load(), players, then audio and game logic.
    Settlement() {
        files = {"Bundles/UI/Prefabs/UISettlement.template.json"};
        tables.Put("ferrowick_tbrole", std::vector<F::Role>{RoleRow(1001), RoleRow(1002)});
        // The level ids join role and level: 1001001 is role 1001 at level 1. The roster below
        // refers to its players' roles by these ids.
        tables.Put("ferrowick_tbrolelevel",
                   std::vector<F::RoleLevel>{LevelRow(1001001, 0), LevelRow(1002001, 0)});
        tables.Put("ferrowick_tbitem", std::vector<F::Item>{ItemRow(1, F::ItemType::Money),
                                                            ItemRow(3, F::ItemType::Trophy),
                                                            ItemRow(5, F::ItemType::ADS, 1)});
        // The Chinese column is left empty, so a text taken from the wrong language would come out
        // blank and fail the comparison.
        tables.Put("ferrowick_tblanguage",
                   std::vector<F::Language>{
                       LangRow("VarnWin", "", "Win"), LangRow("VarnLost", "", "Lost"),
                       LangRow("BrawlRank", "", "Rank"), LangRow("胜利", "", "V"),
                       LangRow("失败", "", "D"), LangRow("胜利者", "", "Winner"),
                       LangRow("失败者", "", "Loser"), LangRow("排名", "", "Place"),
                       LangRow("RoleName1001", "", "R1"), LangRow("RoleName1002", "", "R2")});
        auto& data = Load();
        // A reference, so the player id and the three seats are written into the live room data
        // and not into a copy.
        auto& room = data.MRoomData();
        room.LocalPlayerId = 1;
        // Camp 3 gets two players although the splash layout has three name slots, which leaves
        // the third slot to be tested as empty.
        room.AddPlayer(1, 1001001, 0, 1, {}, CombatCamp::Camp3, "me");
        room.AddPlayer(2, 1002001, 3, 1, {}, CombatCamp::Camp3, "mate");
        room.AddPlayer(4, 1001001, 4, -1, {}, CombatCamp::Camp4, "foe");
        // The world owns the component; the fixture keeps a plain pointer to read back the sounds
        // and music that were requested.
        audio = &world().CreateObject("GameAudioMgr").AddComponent<GameAudioMgr>();
        GameLogicSingleton::Instance().InitializeGameLogic();
    }

    // The result record does not say which mode was played, so the play state has to be set before
    // the screen opens and picks its layout.
    UISettlement& OpenWith(GamePlayStateType mode, std::shared_ptr<SettlementData> result) {
        CombatLogicSingleton::Instance().playState = mode;
        // The fixture keeps its own share, which lets a test check that the screen holds this very
        // object.
        record = std::move(result);
        return Open<UISettlement>("UISettlement", eng::AnyRef::Share(record));
    }

    // The reward is fixed at 60 of item 1, the pair the claim test expects to find in the reward
    // parameters. Rank stays 0 for splash results.
    static std::shared_ptr<SettlementData> Result(bool win, int trophies, int rank = 0) {
        auto r = std::make_shared<SettlementData>();
        r->IsWin = win;
        r->TrophyNum = trophies;
        r->BrawlRank = rank;
        r->ItemId = 1;
        r->ItemNum = 60;
        return r;
    }

    static bool Shown(const eng::Component* c) { return c->GetObject().ActiveSelf(); }
    // Counts over the whole test, so a repeated press that switched again would raise the total
    // from 1 to 2.
    int Switches() { return CountLogs(eng::LogType::Log, "-ChangeGamePlayState-1-"); }
    // Whether the sound was asked for since the record's entry `from`.
    bool Played(const std::string& key, std::size_t from = 0) {
        const auto& played = audio->Played();
        // Starting at the index saved before a screen opened skips earlier sounds: if 3 were
        // already recorded, entry 3 is the first one examined.
        for (std::size_t i = from; i < played.size(); ++i)
            if (played[i].key == key)
                return true;
        return false;
    }

    GameAudioMgr* audio = nullptr;
    std::shared_ptr<SettlementData> record;
};

// All six results run in one world, so the audio lists keep growing and each case has to look at
// its own part of them.
TEST_F(Settlement, EachResultHasItsLayoutTextsColoursAndSounds) {
    struct Case {
        const char* what;
        GamePlayStateType mode;
        bool win;
        int trophies, rank;
        const char *tip, *word, *line;
    };
    // A splash draw arrives as a win with fewer trophies and is displayed as one. In brawl, fourth
    // place still counts as a win and shows "Place:4", while fifth shows the loser line, though
    // its tip still names the rank.
    const std::vector<Case> cases{
        {"splash win", GamePlayStateType::Combat, true, 10, 0, "Win", "V", "Winner"},
        {"splash draw", GamePlayStateType::Combat, true, 5, 0, "Win", "V", "Winner"},
        {"splash loss", GamePlayStateType::Combat, false, 0, 0, "Lost", "D", "Loser"},
        {"brawl 1st", GamePlayStateType::Brawl, true, 8, 1, "Rank1", "V", "Place:1"},
        {"brawl 4th", GamePlayStateType::Brawl, true, 2, 4, "Rank4", "V", "Place:4"},
        {"brawl 5th", GamePlayStateType::Brawl, false, 0, 5, "Rank5", "D", "Loser"},
    };
    for (const auto& c : cases) {
        // Remembered before opening, because the screen asks for its sounds and music as it opens.
        const std::size_t sounds = audio->Played().size();
        const std::size_t music = audio->BgmRequests().size();
        auto& screen = OpenWith(c.mode, Result(c.win, c.trophies, c.rank));
        EXPECT_EQ(screen.SettlementRecord(), record.get()) << c.what;
        EXPECT_EQ(screen.TextResultTip()->Text(), c.tip) << c.what;
        EXPECT_EQ(screen.TextTrophyNum()->Text(), "+" + std::to_string(c.trophies)) << c.what;
        EXPECT_EQ(screen.TextResult_1()->Text(), c.word) << c.what;
        EXPECT_EQ(screen.TextResult()->Text(), c.line) << c.what;
        // A winner first sees the claim button and a loser the way back; the two are never shown
        // together here.
        EXPECT_EQ(Shown(screen.BtnShowReward()), c.win) << c.what;
        EXPECT_EQ(Shown(screen.BtnGobackMainCity()), !c.win) << c.what;
        // The side colour is camp 3's (red 0.3) after a win, camp 0's after a loss.
        const float red = c.win ? 0.3f : 0.f;
        for (int i = 1; i <= 4; ++i)
            EXPECT_FLOAT_EQ(screen.ImgBG(i)->GetColor().r, red) << c.what;
        EXPECT_FLOAT_EQ(screen.ImgTrophyBG()->GetColor().r, red) << c.what;
        EXPECT_TRUE(Played("postBattleResult2SFX", sounds)) << c.what;
        EXPECT_EQ(Played("combatlose001", sounds), !c.win) << c.what;
        // The growth test matters after a win: on the splash loss, the last request could still be
        // the victory music of the draw before it, and looking at the last entry alone would take
        // it for a new one.
        const bool victory =
            audio->BgmRequests().size() > music && audio->BgmRequests().back().key == "victoryBGM";
        EXPECT_EQ(victory, c.win) << c.what;
        const bool brawl = c.mode == GamePlayStateType::Brawl;
        EXPECT_EQ(screen.NegoBrawlIcon()->ActiveSelf(), brawl) << c.what;
        EXPECT_EQ(screen.NegoCombatIcon()->ActiveSelf(), !brawl) << c.what;
        // Brawl names a single role, while splash fills the slots with the player's own side, so
        // the opponent does not appear.
        if (brawl) {
            EXPECT_EQ(screen.TextRole_Brawl()->Text(), "R1") << c.what;
        } else {
            EXPECT_EQ(screen.TextRole_(1)->Text(), "R1") << c.what;
            EXPECT_EQ(screen.TextRole_(2)->Text(), "R2") << c.what;
            EXPECT_EQ(screen.TextRole_(3)->Text(), "") << c.what;  // a short side
        }
        EXPECT_TRUE(GameDataMgr::Instance().MGlobal().NeedMidgameAd);
        DestroyNow(screen);
        // Lowered again so that the next case proves its own opening raised the flag.
        GameDataMgr::Instance().MGlobal().NeedMidgameAd = false;
    }
}

// The claim hands the item and a callback to the reward screen; running that callback finishes the
// settlement and goes back to the main city.
TEST_F(Settlement, TheClaimOpensTheRewardChainWhoseCallbackStoresTheGuidesAndGoesBack) {
    auto& screen = OpenWith(GamePlayStateType::Combat, Result(true, 10));
    screen.BtnShowReward()->Click();
    // Claiming swaps the two buttons and replaces the result panel with the background, so the
    // reward cannot be claimed twice by a click.
    EXPECT_FALSE(Shown(screen.BtnShowReward()));
    EXPECT_TRUE(Shown(screen.BtnGobackMainCity()));
    EXPECT_TRUE(screen.NegoBG()->ActiveSelf());
    EXPECT_FALSE(screen.NegoResult()->ActiveSelf());
    auto* params = LastOpened<RewardCollectionParams>("UIMainCityRewardCollection");
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->MItemId, 1);
    EXPECT_EQ(params->MItemNum, 60);
    EXPECT_TRUE(params->MIsAgain);
    // Cleared after opening, since opening the screen has just set it; the callback must then take
    // the branch without an advert.
    EXPECT_TRUE(params->NeedLot);
    // The player took the advert multiplier on the gain page: no interstitial.
    GameDataMgr::Instance().MGlobal().NeedMidgameAd = false;
    // Kept as a copy because it is called a second time after the screen has been destroyed.
    auto callback = params->Callback;
    callback();
    // The default of 0 means a key that was not stored fails the check.
    for (const char* key :
         {"MainCityOpenMatch", "GuideSelectCombatMode", "GuideSettlement", "ISFirstSettlement"})
        EXPECT_EQ(prefs().GetInt(key, 0), 1) << key;
    EXPECT_EQ(Switches(), 1);
    EXPECT_EQ(GameLogicSingleton::CurrentPlayState(), GamePlayStateType::MainCity);
    EXPECT_EQ(closed, std::vector<std::string>{"UISettlement"});
    EXPECT_TRUE(CountLogs(eng::LogType::Log, "--插屏广告-1---") == 1);
    // The button afterwards, and the callback once the screen is gone, change nothing.
    screen.onBtnGobackMainCityClicked();
    DestroyNow(screen);
    callback();
    // Three attempts to leave were made, namely the callback, the button handler and the late
    // callback, and just the first one switched.
    EXPECT_EQ(Switches(), 1);
}

// Covers the advert branch: the flag raised by opening is still set when the player goes back,
// unlike in the claim test.
TEST_F(Settlement, BackWithTheAdFreeItemAsksOneAdvertAndSwitchesOnce) {
    GameDataMgr::Instance().AddItem(5, 1);
    GameDataMgr::Instance().IsNoAdCondition = true;
    auto& screen = OpenWith(GamePlayStateType::Combat, Result(false, 0));
    screen.BtnGobackMainCity()->Click();
    // Calling the handler directly reaches it whatever state the button is in after the click, so
    // it is the handler that must refuse the second run.
    screen.onBtnGobackMainCityClicked();
    Step(3);
    // The three steps before this give any deferred work time to run, so a second request would be
    // counted too.
    EXPECT_EQ(CountLogs(eng::LogType::Log, "--插屏广告0---"), 1);
    EXPECT_EQ(CountLogs(eng::LogType::Log,
                        "-----onBtnGobackMainCityClicked--GameDataMgr.Instance.MGlobal."
                        "NeedMidgameAd=True-"),
              1);
    // Going back uses up the no-advert condition that the test set before opening.
    EXPECT_FALSE(GameDataMgr::Instance().IsNoAdCondition);
    EXPECT_EQ(Switches(), 1);
    EXPECT_EQ(closed, std::vector<std::string>{"UISettlement"});
}

// The parameter holds an int instead of a settlement record, so the screen has no result to show
// but must still let the player leave.
TEST_F(Settlement, WithoutARecordOnlyTheErrorAndTheWayBackRemain) {
    // Lowered first, so that the check after opening shows that a screen without a record does not
    // raise it.
    GameDataMgr::Instance().MGlobal().NeedMidgameAd = false;
    auto& screen = Open<UISettlement>("UISettlement", eng::AnyRef::Share(std::make_shared<int>(3)));
    EXPECT_EQ(CountLogs(eng::LogType::Error, "----Settlement---Error!-------"), 1);
    EXPECT_FALSE(GameDataMgr::Instance().MGlobal().NeedMidgameAd);
    // With no record there is no item to pass on, so the claim must return before opening the
    // reward screen.
    screen.onBtnShowRewardClicked();
    EXPECT_TRUE(opened.empty());
    screen.BtnGobackMainCity()->Click();
    EXPECT_EQ(Switches(), 1);
    EXPECT_EQ(closed, std::vector<std::string>{"UISettlement"});
}

// Closes the screen directly, without the back button, to show that the cleanup and the stored
// guides belong to closing itself.
TEST_F(Settlement, ClosingDisablesTheShadowShrinksTheAvatarAndStoresTheGuides) {
    std::vector<bool> shadows;
    Listen<UIEventDefine::SetRoleAvatarShadowParams>([&shadows](const auto& m) {
        // A message may leave the enabled state unspecified; those are skipped so that the last
        // entry is a real on or off.
        if (m.MUseEnabled)
            shadows.push_back(m.MEnabled);
    });
    GameDataMgr::Instance().SettlementRoleId = 1001;
    auto& screen = OpenWith(GamePlayStateType::Combat, Result(false, 0));
    // No scaling may happen during opening, which makes the single entry after closing
    // attributable to CloseUI().
    EXPECT_TRUE(avatarScales.empty());
    ASSERT_FALSE(shadows.empty());
    EXPECT_TRUE(shadows.back());
    screen.CloseUI(eng::AnyRef::Empty());
    // One message with both values at zero shrinks the avatar away, and the shadow's last state
    // turns from on to off.
    EXPECT_EQ(avatarScales, (std::vector<std::pair<float, float>>{{0.f, 0.f}}));
    EXPECT_FALSE(shadows.back());
    EXPECT_EQ(prefs().GetInt("ISFirstSettlement", 0), 1);
    EXPECT_EQ(prefs().GetInt("GuideSettlement", 0), 1);
}

TEST_F(Settlement, TheAvatarCameraTextureShowsWhileOpenAndTheSettlementRoleIsTheAvatar) {
    std::vector<int> avatars;
    Listen<UIEventDefine::ShowNewSkinAvatar>(
        [&avatars](const auto& m) { avatars.push_back(m.MRoleId); });
    // The camera and its texture exist before the screen opens, so the screen can find them when
    // it fills the avatar image.
    auto& camera = world().CreateObject("CameraRT").AddComponent<Marrowfen::Quillory::CameraRT>();
    camera.m_RenderTexture =
        std::make_shared<eng::ui::Texture>("avatar", 64, 64, eng::ui::Texture::Kind::RenderTarget);
    // A trial role ended before the match's end: the avatar is the recorded role, the icons
    // come from the roster.
    GameDataMgr::Instance().SettlementRoleId = 1002;
    auto& screen = OpenWith(GamePlayStateType::Combat, Result(true, 10));
    // The recorded role is 1002 while the player's seat holds role 1001, so the two sources give
    // different answers: the avatar follows the record and the name still reads "R1".
    EXPECT_EQ(avatars, std::vector<int>{1002});
    EXPECT_EQ(screen.TextRole_(1)->Text(), "R1");
    EXPECT_EQ(screen.ImgRoleIcon()->GetTexture(), camera.m_RenderTexture);
    screen.CloseUI(eng::AnyRef::Empty());
    // The camera goes on holding the texture after the close; the image has to let go of it.
    EXPECT_EQ(screen.ImgRoleIcon()->GetTexture(), nullptr);
}

}  // namespace
}  // namespace match_screen_test
