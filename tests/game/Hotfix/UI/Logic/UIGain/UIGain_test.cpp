/*
 * Drives the gain screen through its public calls and checks the pages it shows, the balances it
 * credits and the screens it closes. The fixture loads small item and reward tables into the real
 * profile, builds the widget tree by hand and records CloseUI messages. A test shares a gain
 * record with OpenUI, then plays the exit press or the advert's answer, and reads the same record
 * back, because the screen consumes its pairs and clears its IsAgain flag. Tables must be in place
 * before Load, and the widgets before the screen component is added.
 */
#include "Hotfix/UI/UIGain/UIGain.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "Hotfix/UI/Logic/UITrophy/SkinTipLinkParams.h"
#include "Hotfix/UI/Logic/register_main_city_screen_types.h"
#include "Hotfix/UI/Logic/register_match_screen_types.h"
#include "Other/GameConfig.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using Hotfix::UI::UIGain;
using Hotfix::UI::UIGainData;
using profile_test::GameDataMgr;
using profile_test::ItemRow;
using profile_test::F::ItemRarity;
using profile_test::F::ItemType;
namespace UIEventDefine = profile_test::UIEventDefine;

// An item row with a chosen rarity, which selects the background tint; the type defaults to money,
// so a test that only cares about counts or tint can leave it out.
profile_test::F::Item Rare(int id, ItemRarity rarity, ItemType type = ItemType::Money) {
    auto row = ItemRow(id, type);
    row.Rarity = rarity;
    return row;
}

// The first number of adRate is the multiplier for a watched advert: {2, 100} doubles the gain and
// {1, 100} adds nothing. An empty list stands for a row without rates.
profile_test::F::RewardLib Lib(int id, int itemId, std::vector<int> adRate) {
    auto row = profile_test::Blank<profile_test::F::RewardLib>();
    row.Id = id;
    row.ItemId = itemId;
    row.ItemNum = 1;
    row.ADRate = std::move(adRate);
    return row;
}

// The gain screen on a tree of its widgets over the real profile; items 1-3 (money, diamonds,
// trophies), 10-13 of rarity 0-3, 20 a game-mode item; library rows give item 10 a doubling,
// item 11 a multiplier of 1 and item 12 no ADRate.
class UIGainTest : public profile_test::ProfileTest {
public:
    // Everything a page reads is prepared here in order: tables and config first, then Load, then
    // the widget types, then the tree. The root stays inactive while it is built, and UIGain is
    // added last, when its named children already exist.
    UIGainTest() {
        tables.Put(
            "ferrowick_tbitem",
            std::vector<profile_test::F::Item>{
                ItemRow(1, ItemType::Money), ItemRow(2, ItemType::Diamond),
                ItemRow(3, ItemType::Trophy), Rare(10, ItemRarity::None),
                Rare(11, ItemRarity::Common), Rare(12, ItemRarity::Rare),
                Rare(13, ItemRarity::Legendary), Rare(20, ItemRarity::None, ItemType::GameMode)});
        tables.Put("ferrowick_tbrewardlib",
                   std::vector<profile_test::F::RewardLib>{Lib(1, 10, {2, 100}),
                                                           Lib(2, 11, {1, 100}), Lib(3, 12, {})});
        auto& mgr = Mgr();
        // The palette goes into a copy that then replaces the config. Entry i has red i / 10, so a
        // tint read back from the widget tells which entry was taken: red 0.4 means entry 4.
        auto config = std::make_shared<::GameConfig>(*mgr.GameConfig);
        for (int i = 0; i < 6; ++i)
            config->ItemRarityColor.push_back(eng::Color{i / 10.f, 0.5f, 0.5f, 1.f});
        mgr.GameConfig = config;
        Load();
        eng::ui::RegisterUiTypes(engine().Types());
        Hotfix::UI::RegisterMatchScreenTypes(engine().Types());
        Hotfix::UI::RegisterMainCityScreenTypes(engine().Types());
        // Both lists grow together, so closedParams[i] belongs to closed[i]. A message without a
        // type is recorded as "?" and still counts as a closing.
        Listen<UIEventDefine::CloseUI>([this](const auto& m) {
            closed.push_back(m.MUIType ? m.MUIType->shortName : "?");
            closedParams.push_back(m.MParams);
        });
        eng::GameObject& root = world().CreateObject("UIGain");
        root.SetActive(false);
        for (const char* name : {"ImgItemIcon", "ImgBG2", "ImgBG"})
            Child<eng::ui::Image>(root, name);
        Child<eng::ui::Label>(root, "TextNum");
        Child<eng::ui::Label>(root, "TextItemName");
        Child<eng::ui::Button>(root, "BtnExit");
        eng::GameObject& again = Child<eng::ui::Button>(root, "BtnTryAgain");
        Child<eng::ui::Label>(again, "TextTryAgain");
        Child<eng::ui::Image>(again, "ImgPlay");
        eng::GameObject& ok = Child<eng::ui::Button>(root, "BtnNotarize");
        Child<eng::ui::Label>(ok, "TextNotarize");
        gain = &root.AddComponent<UIGain>();
    }

    // Returns the object, not the component, so that a button made here can serve as the parent of
    // its own label and icon.
    template <class T>
    eng::GameObject& Child(eng::GameObject& parent, const char* name) {
        eng::GameObject& o = world().CreateObject(name, &parent.GetTransform());
        o.AddComponent<T>();
        return o;
    }

    // A gain comes either as pairs or as a single item through id and n. The test keeps its own
    // pointer to the record, which is how it sees what the screen changes in it.
    std::shared_ptr<UIGainData> Data(std::vector<std::pair<int, int>> pairs, int id = 0,
                                     int n = 0) {
        auto d = std::make_shared<UIGainData>();
        d->inRewards = std::move(pairs);
        d->MItemId = id;
        d->MItemNum = n;
        return d;
    }

    int Num(int id) const { return GameDataMgr::Instance().GetItemNum(id); }
    bool Shown(eng::ui::Button* b) const { return b->GetObject().ActiveSelf(); }

    UIGain* gain = nullptr;
    std::vector<std::string> closed;
    std::vector<eng::AnyRef> closedParams;
};

TEST_F(UIGainTest, PagesComeLastPairFirstEachCreditedWhenShownAndTheCallbackRunsOnceAfterTheLast) {
    auto data = Data({{1, 5}, {2, 1}, {3, 2}});
    int calls = 0;
    data->Callback = [&] { ++calls; };
    // Paging is checked against the balances at the start, since the account may already own some
    // of these items.
    const int money = Num(1);
    const int diamonds = Num(2);
    const int trophies = Num(3);
    gain->OpenUI(eng::AnyRef::Share(data));
    EXPECT_EQ(gain->mItemId, 3);
    EXPECT_EQ(Num(3), trophies + 2);
    EXPECT_EQ(Num(2), diamonds);
    EXPECT_EQ(gain->mTextNum->Text(), "X2");
    // The pair on show has been taken out of the list: three pairs went in, {3, 2} came off the
    // back, two remain. That removal keeps a pair from being credited again.
    EXPECT_EQ(data->inRewards.size(), 2u);
    gain->onBtnExit();
    EXPECT_EQ(gain->mItemId, 2);
    EXPECT_EQ(Num(2), diamonds + 1);
    // A quantity of one is shown as an empty text, while two gave "X2".
    EXPECT_EQ(gain->mTextNum->Text(), "");
    gain->onBtnExit();
    EXPECT_EQ(Num(1), money + 5);
    // The last page is on show and credited, but the callback and the closing wait for one more
    // exit press.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(closed.empty());
    gain->onBtnExit();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(closed, std::vector<std::string>{"UIGain"});
    // Each page credited once.
    EXPECT_EQ(Num(1), money + 5);
    EXPECT_EQ(Num(3), trophies + 2);
    EXPECT_EQ(gain->mTextItemName->Text(), GameDataMgr::Instance().GetCurLanguageText("item1"));
}

TEST_F(UIGainTest, RarityTintsEntriesThreeToFiveAndOtherRaritiesKeepTheTint) {
    const struct {
        int item;
        float red;
    } cases[] = {{10, 0.9f}, {11, 0.3f}, {12, 0.4f}, {13, 0.5f}};
    // The red of 0.9 is set anew for each item and lies outside the palette, so it can only
    // survive if the screen left the tint alone. Rarity r from 1 to 3 takes entry r + 2: rarity 2
    // takes entry 4, red 0.4. Rarity 0 keeps 0.9.
    for (const auto& c : cases) {
        eng::GameObject& root = gain->GetObject();
        root.GetTransform().Find("ImgBG2")->GetObject().GetComponent<eng::ui::Image>()->SetColor(
            {0.9f, 0.f, 0.f, 1.f});
        gain->OpenUI(eng::AnyRef::Share(Data({}, c.item, 1)));
        EXPECT_FLOAT_EQ(gain->mImgBG2->GetColor().r, c.red) << c.item;
    }
}

TEST_F(UIGainTest, AGachaPageMovesTheNameLeftAndTheButtonsFollowIsAgain) {
    // With no pairs, the page comes from MItemId and MItemNum. IsAgain swaps the two buttons: the
    // repeat button shows in place of the confirm button.
    auto data = Data({}, 1, 3);
    data->IsGacha = true;
    data->IsAgain = true;
    gain->OpenUI(eng::AnyRef::Share(data));
    EXPECT_FLOAT_EQ(gain->mTextItemName->GetTransform().LocalPosition().x, -150.f);
    EXPECT_TRUE(Shown(gain->mBtnTryAgain));
    EXPECT_FALSE(Shown(gain->mBtnNotarize));
    EXPECT_EQ(gain->mTextTryAgain->Text(), GameDataMgr::Instance().GetCurLanguageText("再领一次"));
}

TEST_F(UIGainTest, WithoutAGainRecordItLogsCreditsNothingAndCloses) {
    const int money = Num(1);
    // Two different failures share one path: an empty parameter and one that holds the wrong type.
    // Logs and closings are cleared per round so that each count belongs to a single opening.
    const eng::AnyRef params[] = {eng::AnyRef::Empty(), eng::AnyRef::Make<int>(1)};
    for (const eng::AnyRef& p : params) {
        logs().messages.clear();
        closed.clear();
        gain->OpenUI(p);
        EXPECT_EQ(CountLogs(eng::LogType::Error, "UIGain: 打开参数类型错误或为空"), 1);
        EXPECT_EQ(closed, std::vector<std::string>{"UIGain"});
    }
    EXPECT_EQ(Num(1), money);
}

TEST_F(UIGainTest, TheAdvertExtraShowsAndCreditsOncePageAndEndsTheOffer) {
    auto data = Data({}, 10, 5);
    data->IsAgain = true;
    gain->OpenUI(eng::AnyRef::Share(data));
    EXPECT_EQ(Num(10), 5);
    // A failed advert tips the player but leaves the offer and the balance as they were, so the
    // repeat button can be pressed again.
    gain->OnAdLookOver(false);
    EXPECT_EQ(tips, std::vector<std::string>{"广告播放失败"});
    EXPECT_TRUE(Shown(gain->mBtnTryAgain));
    EXPECT_EQ(Num(10), 5);
    // The extra page holds only the difference: 5 x (2 - 1) = 5 more, which brings the balance
    // from 5 to 10. Crediting the doubled amount on top would give 15.
    gain->OnAdLookOver(true);
    EXPECT_EQ(Num(10), 10);
    EXPECT_EQ(data->MItemNum, 5);
    EXPECT_FALSE(data->IsAgain);
    EXPECT_FALSE(Shown(gain->mBtnTryAgain));
    EXPECT_TRUE(Shown(gain->mBtnNotarize));
    gain->onBtnExit();
    EXPECT_EQ(closed, std::vector<std::string>{"UIGain"});
    EXPECT_EQ(Num(10), 10);
}

TEST_F(UIGainTest, AMultiplierOfOneNoLibraryRowOrNoRatesEndTheOfferWithoutAPage) {
    // Three ways to have no extra: item 11 has multiplier 1, so 4 x (1 - 1) = 0; item 12 has a row
    // with no rates; item 13 has no row. The offer ends in each case, and the balance stays at the
    // 4 from the first page.
    for (int item : {11, 12, 13}) {
        auto data = Data({}, item, 4);
        data->IsAgain = true;
        gain->OpenUI(eng::AnyRef::Share(data));
        gain->OnAdLookOver(true);
        EXPECT_EQ(Num(item), 4) << item;
        EXPECT_FALSE(data->IsAgain);
        EXPECT_FALSE(Shown(gain->mBtnTryAgain));
        EXPECT_TRUE(Shown(gain->mBtnNotarize));
    }
}

TEST_F(UIGainTest, WithPairsLeftTheNextPairComesNextAndTheExtraLast) {
    // The last pair, {10, 5}, is shown first. The advert then moves on to {1, 7}, and the extra
    // five of item 10 wait until that page is left, so item 10 stays at 5 and reaches 10 on the
    // third page.
    auto data = Data({{1, 7}, {10, 5}});
    data->IsAgain = true;
    const int money = Num(1);
    gain->OpenUI(eng::AnyRef::Share(data));
    ASSERT_EQ(gain->mItemId, 10);
    gain->OnAdLookOver(true);
    EXPECT_EQ(gain->mItemId, 1);
    EXPECT_EQ(Num(1), money + 7);
    EXPECT_EQ(Num(10), 5);
    gain->onBtnExit();
    EXPECT_EQ(gain->mItemId, 10);
    EXPECT_EQ(gain->mItemNum, 5);
    EXPECT_EQ(Num(10), 10);
    gain->onBtnExit();
    EXPECT_EQ(closed, std::vector<std::string>{"UIGain"});
}

TEST_F(UIGainTest, AGameModeItemClosesTheGainScreenThenTheTrophyRoadBackToModeSelection) {
    gain->OpenUI(eng::AnyRef::Share(Data({}, 20, 1)));
    gain->onBtnExit();
    ASSERT_EQ(closed, (std::vector<std::string>{"UIGain", "UITrophy"}));
    // Index 1 is the closing of UITrophy. Its parameters name the screen to go back to, and that
    // screen gets no parameters of its own.
    auto* back = closedParams[1].As<Hotfix::UI::SkinTipLinkParams>();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->BackUIType, nullptr);
    EXPECT_EQ(back->BackUIType->shortName, "UISelectCombatMode");
    EXPECT_TRUE(back->BackUIParams.IsNull());
}

TEST_F(UIGainTest, ASecondRepeatPressWhileTheAdvertShowsIsAnsweredFalseAndTips) {
    auto data = Data({}, 10, 5);
    data->IsAgain = true;
    gain->OpenUI(eng::AnyRef::Share(data));
    auto& data0 = GameDataMgr::Instance();
    // The flag is raised by hand to show that the first press lowers it at once, before the advert
    // has given an answer.
    data0.MGlobal().NeedMidgameAd = true;
    // The first advert waits for the store (never ready here); the second is refused at once.
    gain->onBtnTryAgain();
    Step();
    EXPECT_TRUE(tips.empty());
    EXPECT_FALSE(data0.MGlobal().NeedMidgameAd);
    gain->onBtnTryAgain();
    Step();
    EXPECT_EQ(tips, std::vector<std::string>{"广告播放失败"});
    EXPECT_TRUE(Shown(gain->mBtnTryAgain)) << "the page keeps its offer";
    EXPECT_EQ(Num(10), 5);
    // The waiting advert ends with its channel.
    Marrowfen::Quillory::ChannelSdkMgr::Instance().Release();
    // Gives the ended advert two frames to deliver its answer; an exception raised on that path
    // would show up in the log.
    Step(2);
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 0);
}

}  // namespace
