/*
 * Runs the shop screen from its shipped templates and checks its strip of entries, the tabs that
 * scroll it, purchases, draws and the preview cycle. The fixture loads a profile over small
 * tables; the first opening packs the templates with generated images into a scratch package, and
 * the screen is then loaded from it and stepped until its strip is built. Tests click entries,
 * cards or tabs and compare item counts, recorded screens, tips, messages and logs. Table rows and
 * left-out files have to be chosen before the shop is opened.
 */
#include "Hotfix/UI/UIMall/UIMall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChannelSdks/Api/SdkHub.h"
#include "ChannelSdks/Sim/SimService.h"
#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/OstrelAnalyticsBridge.h"
#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "Hotfix/UI/Logic/UIMall/UIMallAnimator.h"
#include "Hotfix/UI/Logic/UIMall/UIMallItem.h"
#include "Hotfix/UI/Logic/UIMall/UIMallPool.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/assets/package_builder.h"
#include "engine/core/engine.h"
#include "engine/fx/named_messages.h"
#include "engine/paint/png_io.h"
#include "engine/paint/render_target.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"
#include "register_game_types.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"
#include "tests/game/Hotfix/UI/Logic/UITrophy/TrophyRoadFixture.h"

namespace {

using Hotfix::UI::UIGainData;
using Hotfix::UI::UIMall;
using Hotfix::UI::UIMallAnimator;
using Hotfix::UI::UIMallItem;
using Hotfix::UI::UIMallPool;
using profile_test::GameDataMgr;
using profile_test::ItemRow;
namespace F = cfg::Ferrowick;
namespace UIEventDefine = profile_test::UIEventDefine;
using MT = F::MallType;

// The cost comes before the goods: Row(7, MT::Exchange, 2, 10, 1, 1000) sells 1000 of item 1 for
// 10 of item 2. The name is built from the id and is looked up later as the entry's title.
F::Mall Row(int id, MT type, int costId, int costNum, int itemId, int itemNum) {
    auto row = profile_test::Blank<F::Mall>();
    row.Id = id;
    row.Name = "Mall" + std::to_string(id);
    row.Type = type;
    row.CostItemId = costId;
    row.CostItemNum = costNum;
    row.ItemId = itemId;
    row.ItemNum = itemNum;
    return row;
}

// The icon name is built from the id, so row 3 shows "Spr_Renewal_03". An image of that name has
// to be among those the package build writes.
F::ShopRenewalUISchedule Preview(int id) {
    auto row = profile_test::Blank<F::ShopRenewalUISchedule>();
    row.Id = id;
    row.Icon = "Spr_Renewal_0" + std::to_string(id);
    return row;
}

// Every kind in one table: two pool cards (the second pool row is never sold), a promotion and a
// role for roles 1005 and 1002, a component and a gift, a role exchange paid in pieces, a coin
// exchange and a ticket recharge.
std::vector<F::Mall> AllKinds() {
    // The two pool rows cost different amounts, 1 and 7 of item 4, so a card's price tells which
    // row it was taken from.
    return {Row(1, MT::Pool, 4, 1, 4, 1),         Row(2, MT::Promotion, 2, 60, 1005, 1),
            Row(3, MT::Role, 2, 120, 1002, 1),    Row(4, MT::Component, 2, 1, 1, 1),
            Row(5, MT::Gift, 2, 1, 1, 1),         Row(6, MT::Exchange, 11003, 30, 1003, 1),
            Row(7, MT::Exchange, 2, 10, 1, 1000), Row(8, MT::Recharge, 2, 50, 4, 3),
            Row(9, MT::Pool, 4, 7, 4, 1)};
}

// The shop from its shipped templates under a 1920 × 1080 canvas, over the real profile.
class MallTest : public profile_test::ProfileTest {
protected:
    MallTest() {
        // Every item that the default rows cost or sell has a row here, because an entry whose
        // item has none is not built.
        tables.Put("ferrowick_tbitem",
                   std::vector<F::Item>{
                       ItemRow(1, F::ItemType::Money, 999999999), ItemRow(2, F::ItemType::Diamond),
                       ItemRow(4, F::ItemType::Ticket), ItemRow(1002, F::ItemType::Role, 1),
                       ItemRow(1003, F::ItemType::Role, 1), ItemRow(1005, F::ItemType::Role, 1),
                       ItemRow(11003, F::ItemType::RolePiece, 9999)});
        tables.Put("ferrowick_tbmall", AllKinds());
        tables.Put(
            "ferrowick_tbshoprenewaluischedule",
            std::vector<F::ShopRenewalUISchedule>{Preview(1), Preview(2), Preview(3), Preview(4)});
        Load();
        // The screen size matches the canvas created on opening. The positions and scroll offsets
        // that the tests expect hold for this width.
        eng::ui::SetScreenSize({1920, 1080});
        RegisterGameTypes(engine().Types());
        Listen<UIEventDefine::CloseUI>(
            [this](const auto& m) { closed.push_back(m.MUIType ? m.MUIType->shortName : "?"); });
        Listen<UIEventDefine::MallRolePurchasedEvent>(
            [this](const auto& m) { purchasedRoles.push_back(m.RoleId); });
    }

    // Replaces the config tables and leaves the loaded profile alone. The strip is built from the
    // tables during opening, so a call has to come before that.
    void SetRows(const std::vector<F::Mall>& rows) {
        tables.Put("ferrowick_tbmall", rows);
        GameDataMgr::Instance().ConfigTables = tables.Build();
    }

    // Uses fatal assertions, which need a void function; they leave this function but do not stop
    // the caller. The steps depend on each other: files are written, packed, put into the data
    // folder, and then opened as a package.
    void BuildPackage() {
        const auto shipped = std::filesystem::path(FERROWICK_SOURCE_DIR) / "content";
        for (const char* rel : {"Bundles/UI/Prefabs/UIMall.template.json",
                                "Bundles/UI/Prefabs/MallPool.template.json",
                                "Bundles/UI/Prefabs/MallPromotionItem.template.json",
                                "Bundles/UI/Prefabs/MallRoleItem.template.json",
                                "Bundles/UI/Prefabs/MallExchangeItem.template.json",
                                "Bundles/UI/Prefabs/MallRechargeItem.template.json",
                                "Bundles/UI/Anim/Anim_MallPool.animgraph.json",
                                "Bundles/UI/Anim/Anim_MallPoolCycle.animclip.json"})
            if (std::find(dropped.begin(), dropped.end(), rel) == dropped.end())
                content.Write(rel, trophy_test::ReadFile(shipped / rel));
        // The sprites the entries and the previews load, as small loose images.
        for (const char* name : {"Spr_Renewal_01", "Spr_Renewal_02", "Spr_Renewal_03",
                                 "Spr_Renewal_04", "Ico_Item1", "Ico_Item2", "Ico_Item4",
                                 "Ico_Item1002", "Ico_Item1003", "Ico_Item1005", "Ico_Item11003"})
            WritePng(std::string("Bundles/UI/Generated/") + name + ".png");
        eng::Engine::Current()->Assets().SetFolders({content.Root() / "data" / "ReadOnly",
                                                     dataDir(), content.Content(),
                                                     content.Root() / "data"});
        auto result = eng::BuildPackage({content.Content(), {}});
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ(eng::WritePackageBuild(result.build, content.Root() / "data"), "");
        package = &eng::Engine::Current()->Assets().CreatePackage("DefaultPackage");
        auto op = package->InitializeAsync({eng::PlayMode::Offline, nullptr, {}, {}, {}, {}});
        // Initialization advances with the frames. The bound of 50 turns a stalled one into a
        // failed check and not an endless loop.
        for (int i = 0; i < 50 && !op->IsDone(); ++i)
            Step();
        ASSERT_TRUE(op->Succeeded()) << op->Error();
        eng::Engine::Current()->Assets().SetDefaultPackage(*package);
    }

    // Writes an opaque white 2 × 2 image. The tests compare sprite names and not pixels, so the
    // same picture can serve for each name.
    void WritePng(const std::string& rel) {
        eng::HostImage image(2, 2);
        const std::uint8_t white[4] = {255, 255, 255, 255};
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                image.SetPixelBytes(i, j, white);
        std::filesystem::create_directories((content.Content() / rel).parent_path());
        ASSERT_TRUE(eng::WritePng(image, (content.Content() / rel).string()));
    }

    // Opened as the screen manager opens it; the frames until the strip is built are stepped.
    UIMall& Open() {
        // The package and the canvas are made once per test, on the first opening, and reused
        // after that. Files to be left out must be named before then.
        if (package == nullptr)
            BuildPackage();
        if (canvas == nullptr) {
            canvas = &world().CreateObject("UIMainCanvas");
            canvas->AddComponent<eng::ui::Canvas>();
            eng::ui::BoxOf(*canvas).SetSizeDelta({1920, 1080});
        }
        auto handle = package->LoadAssetAsync("UIMall");
        for (int i = 0; i < 20 && !handle->IsDone(); ++i)
            Step();
        EXPECT_TRUE(handle->Succeeded()) << handle->LastError();
        eng::GameObject* root = handle->Instantiate(&canvas->GetTransform(), false);
        // The handle is needed until the instance exists and is given back at once, so the test
        // holds no reference to the asset.
        handle->Release();
        auto* screen = root->GetComponent<UIMall>();
        screen->OpenUI(eng::AnyRef::Empty());
        // The entries load over several frames, so the screen's own flag is awaited, for at most
        // 60 frames.
        for (int i = 0; i < 60 && !screen->mItemListBuilt; ++i)
            Step();
        EXPECT_TRUE(screen->mItemListBuilt);
        // Two more frames pass before the tests read positions and children, as removals and
        // layout do not show at once.
        Step(2);
        return *screen;
    }

    // The strip's live entries: the template's name and the row's id ("MallPool" for a card).
    static std::vector<std::string> Strip(const UIMall& shop) {
        std::vector<std::string> out;
        for (eng::Transform* child : shop.mContent->GetObject().GetTransform().Children()) {
            eng::GameObject& o = child->GetObject();
            // A destroyed entry stays among the children until its deferred destruction is carried
            // out, so it is skipped here.
            if (o.IsPendingDestroy())
                continue;
            const auto* item = o.GetComponent<UIMallItem>();
            out.push_back(o.Name() + (item ? ":" + std::to_string(item->mMallCfg->Id) : ""));
        }
        return out;
    }

    // Returns a reference and so cannot report a missing entry by null; it throws, which the test
    // framework records as a failure. Entries without a config row are passed over.
    static UIMallItem& Entry(const UIMall& shop, int rowId) {
        for (UIMallItem* item : shop.mContent->GetObject().GetComponentsInChildren<UIMallItem>())
            if (item->mMallCfg != nullptr && item->mMallCfg->Id == rowId)
                return *item;
        throw std::runtime_error("no entry for row " + std::to_string(rowId));
    }

    float ContentX(const UIMall& shop) const { return shop.mContent->AnchoredPosition().x; }
    int Num(int id) const { return GameDataMgr::Instance().GetItemNum(id); }
    // Searches from the newest screen backwards, because other screens, such as the money bar, are
    // recorded in the same list. The two lists are read by the same index.
    UIGainData* LastGain() {
        for (std::size_t i = opened.size(); i-- > 0;)
            if (opened[i] == "UIGain")
                return openedParams[i].As<UIGainData>();
        return nullptr;
    }

    // Shipped files left out of the scratch package.
    std::vector<std::string> dropped;
    ContentFolder content;
    eng::Package* package = nullptr;
    eng::GameObject* canvas = nullptr;
    std::vector<std::string> closed;
    std::vector<int> purchasedRoles;
};

TEST_F(MallTest, TheStripFollowsTheFileOrderSkippingOwnedRolesAndKindsWithoutEntries) {
    // Owning role 1002 removes row 3 from the strip. Rows 4 and 5, a component and a gift, have no
    // entry kind. What remains is 1, 2, 6, 7, 8 and 9, with a card for each of the two pool rows.
    GameDataMgr::Instance().AddItem(1002, 1);
    UIMall& shop = Open();
    EXPECT_EQ(Strip(shop),
              (std::vector<std::string>{"MallPool", "MallPromotionItem:2", "MallExchangeItem:6",
                                        "MallExchangeItem:7", "MallRechargeItem:8", "MallPool"}));
    // The money bar is opened along with the shop and is given a true flag. The parameter is found
    // by the position of the screen's name.
    const auto bar = std::find(opened.begin(), opened.end(), "UIMoneyBar");
    ASSERT_NE(bar, opened.end());
    const bool* shifted = openedParams[static_cast<std::size_t>(bar - opened.begin())].As<bool>();
    ASSERT_NE(shifted, nullptr);
    EXPECT_TRUE(*shifted);
    // Both cards price the first pool row.
    for (UIMallPool* card : shop.mContent->GetObject().GetComponentsInChildren<UIMallPool>())
        EXPECT_EQ(card->TextGaCha.Get()->Text(), "1");
    // An entry shows its count, title and price.
    UIMallItem& coins = Entry(shop, 7);
    EXPECT_EQ(coins.ItemNum.Get()->Text(), "X1000");
    EXPECT_EQ(coins.ItemTitle.Get()->Text(), GameDataMgr::Instance().GetCurLanguageText("Mall7"));
    EXPECT_EQ(coins.CostValue.Get()->Text(), "10");
    // The content is sized from its children.
    EXPECT_GT(shop.mContent->SizeDelta().x, 1000.f);
    // The promotion (after the 520-unit card, padding 40 and spacing 20) is the first role entry.
    EXPECT_FLOAT_EQ(shop.mRoleStartX, 40.f + 520.f + 20.f + 190.f);
    // Row 6 is the first exchange or recharge entry in file order, so the resource tab starts at
    // its position.
    EXPECT_FLOAT_EQ(shop.mResourceStartX,
                    eng::ui::BoxOf(Entry(shop, 6).GetObject()).AnchoredPosition().x);
}

TEST_F(MallTest, TheRoleTabPointsAtTheFirstRoleEntryUntilTheLastIsBought) {
    SetRows({Row(1, MT::Pool, 4, 1, 4, 1), Row(3, MT::Role, 2, 120, 1002, 1)});
    // Enough of item 2 for the role's price of 120, so the purchase further down succeeds.
    GameDataMgr::Instance().AddItem(2, 500);
    UIMall& shop = Open();
    const float roleX = shop.mRoleStartX;
    EXPECT_FLOAT_EQ(roleX, 40.f + 520.f + 20.f + 190.f);
    const float y = shop.mContent->AnchoredPosition().y;
    shop.onBtnSkinClicked();
    // The tab moves the content so that the entry lands 500 units from the origin: 500 - 770 =
    // -270. The vertical position must not change.
    EXPECT_FLOAT_EQ(ContentX(shop), 500.f - roleX);
    EXPECT_FLOAT_EQ(shop.mContent->AnchoredPosition().y, y);
    // No exchange or recharge rows: the resource tab stays where it is.
    shop.onBtnResClicked();
    EXPECT_FLOAT_EQ(ContentX(shop), 500.f - roleX);
    // The promotion tab returns to the start of the strip, whatever the position was.
    shop.onBtnPromotionClicked();
    EXPECT_FLOAT_EQ(ContentX(shop), 0.f);
    // Bought: the role is added at once, the entry goes, and the tab has nothing to show.
    opened.clear();
    const int diamonds = Num(2);
    Entry(shop, 3).BtnItem()->Click();
    // A paid role is settled by the click itself: the price is taken, the role is added and the
    // purchase message is sent. No gain screen is expected, unlike for a free row.
    EXPECT_EQ(Num(2), diamonds - 120);
    EXPECT_EQ(Num(1002), 1);
    EXPECT_EQ(purchasedRoles, std::vector<int>{1002});
    EXPECT_TRUE(std::find(opened.begin(), opened.end(), "UIGain") == opened.end());
    Step(2);
    EXPECT_EQ(Strip(shop), std::vector<std::string>{"MallPool"});
    // -1 marks that there is no role entry left. The tab then shows a tip and leaves the content
    // where it is.
    EXPECT_FLOAT_EQ(shop.mRoleStartX, -1.f);
    tips.clear();
    shop.onBtnSkinClicked();
    EXPECT_EQ(tips, std::vector<std::string>{"无新角色"});
    EXPECT_FLOAT_EQ(ContentX(shop), 0.f);
}

TEST_F(MallTest, AnEntryRemovedAtItsSetUpLeavesTheResourceTabToTheNextOne) {
    GameDataMgr::Instance().AddItem(1003, 1);  // the role exchange of row 6 is owned
    UIMall& shop = Open();
    EXPECT_EQ(Strip(shop),
              (std::vector<std::string>{"MallPool", "MallPromotionItem:2", "MallRoleItem:3",
                                        "MallExchangeItem:7", "MallRechargeItem:8", "MallPool"}));
    // Row 6 comes first in the table but its entry is gone, so the stored start has to be the
    // place where row 7 ends up after the layout closes the gap.
    const float coinsX = eng::ui::BoxOf(Entry(shop, 7).GetObject()).AnchoredPosition().x;
    EXPECT_FLOAT_EQ(shop.mResourceStartX, coinsX);
    shop.onBtnResClicked();
    EXPECT_FLOAT_EQ(ContentX(shop), 500.f - coinsX);
}

TEST_F(MallTest, AFreeRowGoesThroughTheGainScreenAndAnEntryAtItsLimitLeavesWhenItCloses) {
    // Row 3 has cost item 0, which makes it free even though its cost count is 5. Row 8 stays in
    // the strip as the entry that must survive.
    SetRows({Row(3, MT::Role, 0, 5, 1002, 1), Row(8, MT::Recharge, 2, 50, 4, 3)});
    UIMall& shop = Open();
    Entry(shop, 3).BtnItem()->Click();
    UIGainData* gain = LastGain();
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->MItemId, 1002);
    EXPECT_EQ(gain->MItemNum, 1);
    EXPECT_FALSE(gain->IsAgain);
    EXPECT_FALSE(gain->IsGacha);
    // The click has only opened the gain screen, so the role counts as neither granted nor
    // purchased yet.
    EXPECT_TRUE(purchasedRoles.empty());
    // The gain screen grants the role; leaving it runs the entry's check.
    GameDataMgr::Instance().AddItem(1002, 1);
    ASSERT_TRUE(gain->Callback);
    gain->Callback();
    Step(2);
    EXPECT_EQ(Strip(shop), std::vector<std::string>{"MallRechargeItem:8"});
}

TEST_F(MallTest, AShortfallSpendsNothingAndTipsOrWarnsByTheCostItem) {
    // The three rows cost items 2, 4 and 11003, each more than the player holds. Row 8 is changed
    // to sell coins for item 4, so that this cost item is covered as well.
    SetRows({Row(3, MT::Role, 2, 120, 1002, 1), Row(8, MT::Recharge, 4, 50, 1, 3),
             Row(6, MT::Exchange, 11003, 30, 1003, 1)});
    UIMall& shop = Open();
    struct Case {
        int row;
        std::vector<std::string> tips;
        int warnings;
    };
    // Items 2 and 4 have tips of their own. The role piece has none, so that shortfall is reported
    // as one warning that names the id.
    const Case cases[] = {{3, {"钻石不足"}, 0}, {8, {"点券不足"}, 0}, {6, {}, 1}};
    for (const Case& c : cases) {
        tips.clear();
        opened.clear();
        logs().messages.clear();
        Entry(shop, c.row).BtnItem()->Click();
        EXPECT_EQ(tips, c.tips) << c.row;
        EXPECT_EQ(CountLogs(eng::LogType::Warning, "未知id11003数量不足或错误"), c.warnings);
        EXPECT_TRUE(opened.empty()) << c.row;
    }
    // Checked after the three clicks together: no failed purchase took or gave any item.
    EXPECT_TRUE(itemChanges.empty());
}

TEST_F(MallTest, ThePoolCardSpendsReportsTheDrawOpensTheGachaAndClosesTheShop) {
    // The analytics agent over the simulated services, with the player's consent.
    using Bridge = Marrowfen::Quillory::OstrelAnalyticsBridge;
    // The order matters: the bridge's static state is reset, the simulation is installed, and
    // consent is stored before the agent tries to start. Otherwise the draw would have no prepared
    // service to report to.
    Bridge::ResetStateForTests();
    auto sim = ChannelSdks::Sim::SimService::Install({});
    prefs().SetInt(Bridge::PrivacyConsentKey, 1);
    auto& agent =
        world().CreateObject("Analytics").AddComponent<Marrowfen::Quillory::AnalyticsAgent>();
    Step();
    agent.TryInitAnalyticsAfterPrivacyConsent();
    // Counts the draw events among the calls recorded so far. The simulation keeps them, so the
    // number grows from one check to the next.
    const auto draws = [&] {
        int n = 0;
        for (const auto& c : sim->CallsOf("attribution", "SendEvent"))
            n += c.Arg("name") == "qy_skin_lottery";
        return n;
    };
    UIMall& shop = Open();
    auto cards = shop.mContent->GetObject().GetComponentsInChildren<UIMallPool>();
    ASSERT_EQ(cards.size(), 2u);
    tips.clear();
    // The second card is used because it stands for row 9, while its price comes from row 1.
    // Without a ticket it shows a tip and reports no draw.
    cards[1]->mBtnGaCha.Get()->Click();
    EXPECT_EQ(tips, std::vector<std::string>{"点券不足"});
    EXPECT_EQ(draws(), 0);
    // Three tickets tell the two prices apart: row 1's price of 1 can be paid and leaves two of
    // them, while row 9's price of 7 would be refused.
    GameDataMgr::Instance().AddItem(4, 3);
    const int tickets = Num(4);
    opened.clear();
    closed.clear();
    cards[1]->mBtnGaCha.Get()->Click();
    EXPECT_EQ(Num(4), tickets - 1);
    EXPECT_EQ(draws(), 1);
    // A paid draw opens the gacha screen with an empty parameter and then closes the shop, so the
    // shop's name is the one recorded as closed.
    EXPECT_EQ(opened, std::vector<std::string>{"UIGacha"});
    EXPECT_TRUE(openedParams.back() == eng::AnyRef::Empty());
    EXPECT_EQ(closed, std::vector<std::string>{"UIMall"});
    ChannelSdks::ResetSdks();
    Bridge::ResetStateForTests();
}

TEST_F(MallTest, ClosingTheShopBeforeTheGainScreenDropsTheEntrysCheck) {
    GameDataMgr::Instance().AddItem(2, 100);
    UIMall& shop = Open();
    const int diamonds = Num(2);
    Entry(shop, 8).BtnItem()->Click();
    // Row 8 takes its price of 50 at the click, while its 3 of item 4 are handed to the gain
    // screen.
    EXPECT_EQ(Num(2), diamonds - 50);
    UIGainData* gain = LastGain();
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->MItemId, 4);
    // The shop and its entries are destroyed while the gain data still holds the entry's callback,
    // as happens when the player leaves the shop first.
    shop.CloseUI(eng::AnyRef::Empty());
    eng::Destroy(shop.GetObject());
    Step(2);
    // Closing the shop also closes the money bar that it opened, and does so last.
    EXPECT_EQ(closed.back(), "UIMoneyBar");
    GameDataMgr::Instance().AddItem(4, 999999);
    // The callback outlives its entry, so it has to notice that the entry is gone and return
    // without touching it.
    EXPECT_NO_THROW(gain->Callback());
}

TEST_F(MallTest, ARowWithoutItsItemRowGetsNoEntryAndOneError) {
    // Item 777 has no row in the item table. The faulty row stands between two good ones, which
    // shows that it does not stop the rows after it.
    SetRows({Row(7, MT::Exchange, 2, 10, 1, 1000), Row(10, MT::Exchange, 2, 10, 777, 1),
             Row(8, MT::Recharge, 2, 50, 4, 3)});
    UIMall& shop = Open();
    EXPECT_EQ(Strip(shop), (std::vector<std::string>{"MallExchangeItem:7", "MallRechargeItem:8"}));
    EXPECT_EQ(CountLogs(eng::LogType::Error, "Mall row 10"), 1);
}

TEST_F(MallTest, AMissingEntryTemplateFailsItsLoadAndTheStripShowsTheRest) {
    // Set before opening, as the package is built there. Rows 6 and 7 share this template, so both
    // entries disappear from the strip.
    dropped = {"Bundles/UI/Prefabs/MallExchangeItem.template.json"};
    UIMall& shop = Open();
    EXPECT_EQ(Strip(shop),
              (std::vector<std::string>{"MallPool", "MallPromotionItem:2", "MallRoleItem:3",
                                        "MallRechargeItem:8", "MallPool"}));
    // The wording and the number of load errors are left open; the check asks for at least one
    // that names the template.
    EXPECT_GE(CountLogs(eng::LogType::Error, "MallExchangeItem"), 1);
    // With both exchange entries absent, the first resource entry is the recharge of row 8.
    EXPECT_FLOAT_EQ(shop.mResourceStartX,
                    eng::ui::BoxOf(Entry(shop, 8).GetObject()).AnchoredPosition().x);
}

// The card's looping clip ends every 2 s: the second preview moves to the first and the next
// row loads into the second, over every schedule row but the last; one row cycles nothing.
TEST_F(MallTest, ThePreviewCycleNeverLoadsTheLastRowAndOneRowDoesNothing) {
    UIMall& shop = Open();
    // Two cards carry this component; the first one found is followed through the whole test.
    auto* cycle = shop.mContent->GetObject().GetComponentInChildren<UIMallAnimator>();
    ASSERT_NE(cycle, nullptr);
    ASSERT_EQ(cycle->mGachaItems.size(), 4u);
    eng::ui::Image* first = cycle->mItemIcon1.Get();
    eng::ui::Image* second = cycle->mItemIcon2.Get();
    const auto shown = [&] { return first->SpriteName() + "|" + second->SpriteName(); };
    // Before the first cycle the two images show the first two schedule rows.
    EXPECT_EQ(shown(), "Spr_Renewal_01|Spr_Renewal_02");
    std::vector<std::string> cycles;
    for (int i = 0; i < 5; ++i) {
        const int index = cycle->mNewIndex;
        // Waits for the index to change, which marks the end of a cycle, so the test need not know
        // the exact frame. The limit of 200 frames keeps it from hanging.
        for (int f = 0; f < 200 && cycle->mNewIndex == index; ++f)
            Step();
        // The next picture is loaded after the index has moved, so a few frames pass before the
        // names are read.
        Step(3);
        cycles.push_back(shown());
    }
    // From 01|02 the second picture moves left and 03 loads. The next step would be 04, but the
    // last of the four rows is left out, so the order wraps to 01. Five cycles cover the full
    // round of three and begin the next.
    EXPECT_EQ(cycles, (std::vector<std::string>{
                          "Spr_Renewal_02|Spr_Renewal_03", "Spr_Renewal_03|Spr_Renewal_01",
                          "Spr_Renewal_01|Spr_Renewal_02", "Spr_Renewal_02|Spr_Renewal_03",
                          "Spr_Renewal_03|Spr_Renewal_01"}));
    cycle->mGachaItems.resize(1);
    const int index = cycle->mNewIndex;
    // The end-of-clip message is sent by hand, so there is no need to wait for the clip. With a
    // single row the handler changes neither the index nor the pictures.
    eng::SendNamedMessage(cycle->GetObject(), "OnAnimationEnd", "");
    Step(3);
    EXPECT_EQ(cycle->mNewIndex, index);
    EXPECT_EQ(shown(), "Spr_Renewal_03|Spr_Renewal_01");
}

}  // namespace
