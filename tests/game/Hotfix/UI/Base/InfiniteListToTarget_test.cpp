/*
 * Checks the prize reel from the weighted draw to the gain page. ReelTest writes the config
 * tables, builds a canvas with strip, cell template and pointer, and wires a reel to them; the
 * tests then step the engine and read the reel's fields, its cells and the recorded screen
 * openings and closings. Build must come first, because it queues the draw and only then activates
 * the reel, which lays out its cells at once. Tests that loop over cases destroy the reel, step
 * once and reset the shared config tables before building again.
 */
#include "Hotfix/UI/Base/InfiniteListToTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/UI/Base/ListItem.h"
#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "Hotfix/UI/Logic/register_main_city_screen_types.h"
#include "Other/GameConfig.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_graph.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using Hotfix::UI::InfiniteListToTarget;
using Hotfix::UI::ListItem;
using Hotfix::UI::UIGainData;
using profile_test::GameDataMgr;
namespace F = profile_test::F;
namespace UIEventDefine = profile_test::UIEventDefine;

// The name carries the id, so a cell's text alone tells which item it shows: id 1005 reads
// "皮肤1005". The overflow defaults turn a surplus copy into 300 of item 1, the base money.
F::Item PoolItem(int id, F::ItemRarity rarity = F::ItemRarity::Rare, int stack = 1,
                 int overflowId = 1, int overflowNum = 300) {
    auto row = profile_test::ItemRow(id, F::ItemType::RoleHead, stack);
    row.Rarity = rarity;
    row.Name = "皮肤" + std::to_string(id);
    row.OverflowItemId = overflowId;
    row.OverflowNum = overflowNum;
    return row;
}

F::GachaPool PoolRow(int id, int itemId, int weight) {
    auto row = profile_test::Blank<F::GachaPool>();
    row.Id = id;
    row.Itemid = itemId;
    row.Weight = weight;
    return row;
}

// The parameters are, in order, the delay in seconds, the number of passes over the pool and the
// top speed. A row may hold fewer than three; the reel then keeps its own field values for the
// rest.
F::GameConfig Reel(std::vector<float> params) {
    auto row = profile_test::Blank<F::GameConfig>();
    row.Id = 1010;
    row.FloatParams = std::move(params);
    return row;
}

// A reel on a canvas of `width` units at scale 1 over a pool of `count` items (ids 1001...,
// pool rows 1.., weight 1), tuned by game config 1010; the scripted draw picks pool row
// `prizeRow`. Items 1-3 are the base money, diamonds and trophies.
class ReelTest : public profile_test::ProfileTest {
public:
    // Used only when `pool` is empty at the time of Build; a test that supplies its own pool rows
    // ignores it.
    int count = 18;
    float width = 1920.f;
    std::vector<float> tuning = {0.5f, 1.f, 3000.f};
    eng::AnimationCurve curve{{{0.f, 0.3f}, {0.15f, 1.f}, {0.7f, 0.6f}, {1.f, 0.15f}}};
    std::vector<std::string> closed;
    std::vector<F::Item> extraItems;
    // Build fills this when it is empty and leaves it filled. A test that builds again with
    // generated rows has to clear it first, since the matching items are generated in the same
    // branch and would otherwise be missing from the item table.
    std::vector<F::GachaPool> pool;

    // Listening starts in the constructor, so closings that happen during Build itself are
    // recorded too. A message without a screen type is kept as "?" rather than dropped.
    ReelTest() {
        Listen<UIEventDefine::CloseUI>(
            [this](const auto& m) { closed.push_back(m.MUIType ? m.MUIType->shortName : "?"); });
    }

    void Build(int prizeRow) {
        std::vector<F::Item> items{profile_test::ItemRow(1, F::ItemType::Money),
                                   profile_test::ItemRow(2, F::ItemType::Diamond),
                                   profile_test::ItemRow(3, F::ItemType::Trophy)};
        // Item ids and pool rows advance together, so pool row n holds item 1000 + n. Rarity
        // cycles through 1, 2 and 3. With a pool supplied by the test, its items have to come
        // through `extraItems`.
        if (pool.empty())
            for (int i = 0; i < count; ++i) {
                items.push_back(PoolItem(1001 + i, static_cast<F::ItemRarity>(1 + i % 3)));
                pool.push_back(PoolRow(i + 1, 1001 + i, 1));
            }
        for (const auto& extra : extraItems)
            items.push_back(extra);
        tables.Put("ferrowick_tbitem", items);
        tables.Put("ferrowick_tbgachapool", pool);
        tables.Put("ferrowick_tbgameconfig",
                   std::vector<F::GameConfig>{profile_test::Cfg(2003, {1001001, 1, 500, 2, 10}),
                                              Reel(tuning)});
        auto& mgr = Mgr();
        // The colours go into a copy that then replaces the manager's config, so the object it
        // held before is not changed. Each of the six entries has its own red value, 0.0 to 0.5,
        // which lets a test tell which entry a cell took.
        auto config = std::make_shared<::GameConfig>(*mgr.GameConfig);
        for (int i = 0; i < 6; ++i)
            config->ItemRarityColor.push_back(eng::Color{i / 10.f, 0.5f, 0.5f, 1.f});
        mgr.GameConfig = config;
        Load();
        eng::ui::RegisterUiTypes(engine().Types());
        Hotfix::UI::RegisterMainCityScreenTypes(engine().Types());
        eng::ui::SetScreenSize({static_cast<int>(width), 1080});
        eng::GameObject& canvas = world().CreateObject("Canvas");
        canvas.AddComponent<eng::ui::Canvas>();
        eng::GameObject& root = world().CreateObject("NegoGacha", &canvas.GetTransform());
        eng::ui::RectBox& rootBox = eng::ui::BoxOf(root);
        rootBox.SetAnchors({0.f, 0.5f}, {1.f, 0.5f});
        rootBox.SetSizeDelta({0.f, 300.f});
        // Kept inactive until the reel's references are set at the end of Build. The reel reads
        // its strip, template and tuning when it is activated, so activating earlier would run it
        // with empty fields.
        root.SetActive(false);
        eng::GameObject& strip = world().CreateObject("Strip", &root.GetTransform());
        stripBox = &eng::ui::BoxOf(strip);
        // Anchors and pivot sit on the left edge, so the strip's x is the position of its left end
        // in the root. ParentX relies on this when it simply adds a cell's x to the strip's.
        stripBox->SetAnchors({0.f, 0.5f}, {0.f, 0.5f});
        stripBox->SetPivot({0.f, 0.5f});
        stripBox->SetAnchoredPosition({0.f, 12.f});
        eng::GameObject& cell = world().CreateObject("GachaListItem", &root.GetTransform());
        eng::ui::BoxOf(cell).SetAnchors({0.f, 0.5f}, {0.f, 0.5f});
        auto& item = cell.AddComponent<ListItem>();
        item.BG = &cell.AddComponent<eng::ui::Image>();
        item.BG2 =
            &world().CreateObject("BG2", &cell.GetTransform()).AddComponent<eng::ui::Image>();
        item.Index =
            &world().CreateObject("Index", &cell.GetTransform()).AddComponent<eng::ui::Label>();
        item.TimeNmae =
            &world().CreateObject("TimeNmae", &cell.GetTransform()).AddComponent<eng::ui::Label>();
        cell.SetActive(false);
        eng::GameObject& pointer = world().CreateObject("ImgPointer", &canvas.GetTransform());
        animator = &pointer.AddComponent<eng::Animator>();
        std::string error;
        auto graph = eng::AnimatorGraphFromJson(
            R"({"layers": [{"name": "Base", "defaultState": "Anim_PointerIdle", "states": [
                {"name": "Anim_PointerIdle"}, {"name": "Anim_PointerRushStart"},
                {"name": "Anim_PointerRushContinue"}]}]})",
            "pointer.animgraph.json", {}, nullptr, &error);
        ASSERT_TRUE(graph) << error;
        animator->SetGraph(std::make_shared<const eng::AnimatorGraph>(std::move(*graph)));

        // Build(5) queues 4: with weights of 1, values 0 to 3 fall in the first four rows and 4 in
        // the fifth. It has to be queued before the activation below, because the prize is drawn
        // there.
        draws.push_back(prizeRow - 1);  // the weighted draw's value lands in that row
        reel = &root.AddComponent<InfiniteListToTarget>();
        reel->content = stripBox;
        reel->itemTemplate = &cell;
        reel->mPointerAnim = animator;
        reel->speedCurve = curve;
        root.SetActive(true);
    }

    // The centre of a cell in the strip's parent.
    float ParentX(const ListItem* cell) const {
        // The cast is needed because GetObject is called on a const cell; nothing is modified
        // through it.
        return stripBox->AnchoredPosition().x +
               eng::ui::BoxOf(const_cast<ListItem*>(cell)->GetObject()).AnchoredPosition().x;
    }

    // Steps until the gain screen opens; false after `limit` seconds.
    bool RunToGain(double limit, double* stoppedAt = nullptr, double* gainAt = nullptr) {
        // The state is sampled before each step, so a change can be pinned to the frame in which
        // it happened. Both time outputs are optional and stay untouched if their event never
        // comes.
        for (double t = 0; t < limit; t += kFrameDelta) {
            const bool moving = reel->mIsMoving;
            const int recycled = reel->endDataIndex;
            Step();
            // A recycle advances endDataIndex by one. Even at top speed a frame may move at most
            // one cell from the left end to the right, so a larger jump means the strip outran its
            // cells.
            EXPECT_LE(reel->endDataIndex - recycled, 1) << "two recycles in one frame";
            const double now = engine().Clock().Time();
            if (moving && !reel->mIsMoving && stoppedAt != nullptr)
                *stoppedAt = now;
            if (!opened.empty() && opened.back() == "UIGain") {
                if (gainAt != nullptr)
                    *gainAt = now;
                return true;
            }
        }
        return false;
    }

    // Returns the parameter of the first gain page, or null if none opened. `opened` and
    // `openedParams` are matched by index, so a test that clears one before calling this has to
    // clear the other as well.
    UIGainData* Gain() const {
        for (size_t i = 0; i < opened.size(); ++i)
            if (opened[i] == "UIGain")
                return openedParams[i].As<UIGainData>();
        return nullptr;
    }

    // Set by Build and not owned here. After a test destroys the reel, these pointers stay stale
    // until the next Build assigns them.
    InfiniteListToTarget* reel = nullptr;
    eng::ui::RectBox* stripBox = nullptr;
    eng::Animator* animator = nullptr;
};

TEST_F(ReelTest, SpinsThePoolOnceAndRestsWithThePrizeUnderThePointer) {
    Build(5);
    // A cell takes 320 units, so 1920 / 320 gives six visible cells, and three screens of them
    // make 18.
    ASSERT_EQ(reel->mCreateItemCount, 18) << "six cells per 1920 units, three screens";
    ASSERT_EQ(reel->mListItem.size(), 18u);
    EXPECT_EQ(reel->mListItem[0]->TimeNmae->Text(), "皮肤1005") << "the first cell is the prize";
    EXPECT_EQ(reel->mListItem[1]->TimeNmae->Text(), "皮肤1006");
    EXPECT_EQ(reel->mListItem[0]->Index->Text(), "5");
    // The strip starts at half the canvas width, where the pointer is. It then travels 180 + 320 *
    // 18 = 5940 units to the left, so the cell at x = 5940 in the strip ends at 960 + 5940 - 5940
    // = 960.
    EXPECT_FLOAT_EQ(stripBox->AnchoredPosition().x, 960.f);
    EXPECT_FLOAT_EQ(stripBox->AnchoredPosition().y, 12.f) << "its y kept";

    // Kicks: a pointer state entered from its start once per cell passed, the first a start.
    int kicks = 0;
    float lastRush = reel->mRushOffsetX;
    bool sawStart = false;
    double stopped = -1, gained = -1;
    for (double t = 0; t < 10 && (opened.empty() || opened.back() != "UIGain"); t += kFrameDelta) {
        const bool moving = reel->mIsMoving;
        const int recycled = reel->endDataIndex;
        Step();
        ASSERT_LE(reel->endDataIndex - recycled, 1) << "two recycles in one frame";
        // A rise of mRushOffsetX is how the test detects a kick. The first has to enter the start
        // state and every later one the continue state.
        if (reel->mRushOffsetX > lastRush) {
            if (++kicks == 1) {
                sawStart = animator->CurrentStateName(0) == "Anim_PointerRushStart";
            } else {
                EXPECT_EQ(animator->CurrentStateName(0), "Anim_PointerRushContinue");
            }
        }
        lastRush = reel->mRushOffsetX;
        if (moving && !reel->mIsMoving) {
            stopped = engine().Clock().Time();
            EXPECT_EQ(animator->CurrentStateName(0), "Anim_PointerIdle");
            // Cell 18 of the painted sequence shows the prize again and sits under the pointer.
            const float unit = 320.f;
            const ListItem* prizeCell = nullptr;
            // Cells are recycled, so the prize cell is found by its position and not by its index
            // in the list. The pool has 18 rows, so cell 18 comes round to the same row as cell 0.
            for (const ListItem* cell : reel->mListItem)
                if (std::abs(eng::ui::BoxOf(const_cast<ListItem*>(cell)->GetObject())
                                 .AnchoredPosition()
                                 .x -
                             (180.f + unit * 18)) < 0.01f)
                    prizeCell = cell;
            ASSERT_NE(prizeCell, nullptr);
            EXPECT_EQ(prizeCell->TimeNmae->Text(), "皮肤1005");
            // The reel moves in whole frame steps and may halt a little off the exact target, so
            // the tolerance is the length of its last step.
            EXPECT_NEAR(ParentX(prizeCell), 960.f, reel->mLastStep + 0.01f);
        }
        if (!opened.empty() && opened.back() == "UIGain")
            gained = engine().Clock().Time();
    }
    EXPECT_TRUE(sawStart);
    // 5940 / 320 is about 18.6, so 19 cells pass. One kick more or less is accepted for the cells
    // at either end of the run.
    const int passed = static_cast<int>(std::ceil(reel->mTotalMoveUnit / 320.f));
    EXPECT_GE(kicks, passed - 1);
    EXPECT_LE(kicks, passed + 1);
    ASSERT_GT(stopped, 0);
    ASSERT_GT(gained, 0);
    EXPECT_GE(gained - stopped, 1.0 - 1e-3) << "the prize a second after the stop";
    EXPECT_LT(gained - stopped, 1.0 + 2 * kFrameDelta);

    UIGainData* gain = Gain();
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->MItemId, 1005);
    EXPECT_EQ(gain->MItemNum, 1);
    EXPECT_TRUE(gain->IsGacha);
    EXPECT_EQ(closed, std::vector<std::string>{"UIGacha"});
    ASSERT_TRUE(gain->Callback);
    gain->Callback();
    EXPECT_EQ(opened.back(), "UIMall") << "leaving the gain page goes back to the shop";
}

TEST_F(ReelTest, ReadsItsTuningWithFloorsAndKeepsFieldsForAShortRow) {
    struct Case {
        std::vector<float> row;
        int circle;
        float maxSpeed, delay;
    };
    const Case cases[] = {
        {{0.5f, 0.f, 50.f}, 1, 100.f, 0.5f},    // passes 0 -> 1, top speed 50 -> 100
        {{2.f, 3.7f, 2000.f}, 3, 2000.f, 2.f},  // rounded down
        {{1.5f}, 1, 300.f, 1.5f},               // a short row keeps the fields
    };
    for (const Case& c : cases) {
        tuning = c.row;
        Build(1);
        EXPECT_EQ(reel->mCircle, c.circle);
        EXPECT_FLOAT_EQ(reel->mMaxSpeed, c.maxSpeed);
        EXPECT_FLOAT_EQ(reel->mDelay, c.delay);
        EXPECT_FLOAT_EQ(reel->mTotalMoveUnit, 0.f) << "not started before its delay";
        // Steps just beyond the delay, when the distance has been set but the spin is still
        // running. Three passes give 180 + 320 * 3 * 18 = 17460 units.
        StepSeconds(c.delay + 0.05);
        EXPECT_TRUE(reel->mIsMoving);
        EXPECT_FLOAT_EQ(reel->mTotalMoveUnit, 180.f + 320.f * c.circle * 18);
        // The step lets the destruction take effect before the next Build. The pool is emptied so
        // that Build generates the rows and their items again, and the tables are dropped because
        // the manager holding them is shared between cases.
        eng::Destroy(reel->GetObject());
        Step();
        pool.clear();
        GameDataMgr::Instance().ConfigTables.reset();
    }
}

TEST_F(ReelTest, HandsOutThePrizeOrItsOverflow) {
    struct Case {
        int owned, overflowId, overflowNum;
        int gainId, gainNum;  // 0: no gain page
        const char* error;
    };
    const Case cases[] = {
        {0, 1, 300, 1001, 1, nullptr},  // below its stack: stays
        {1, 1, 300, 1, 300, nullptr},   // at its stack: the overflow
        {1, 0, 300, 0, 0, "转化的物品id:0为零转化失败！"},
        {1, 1, 0, 0, 0, "转化的物品数量:0为零转化失败！"},
    };
    for (const Case& c : cases) {
        pool = {PoolRow(1, 1001, 5)};
        extraItems = {PoolItem(1001, F::ItemRarity::Rare, 1, c.overflowId, c.overflowNum)};
        Build(1);
        // Added after Build, so ownership is judged when the prize is handed out and not when it
        // is drawn.
        if (c.owned > 0)
            GameDataMgr::Instance().AddItem(1001, c.owned);
        // Build and AddItem may have left entries in these records; clearing them makes the checks
        // below see only what GetItem does. It is called directly, without waiting for the spin.
        opened.clear();
        openedParams.clear();
        closed.clear();
        logs().messages.clear();
        reel->GetItem();
        EXPECT_EQ(closed, std::vector<std::string>{"UIGacha"});
        if (c.gainId != 0) {
            ASSERT_NE(Gain(), nullptr);
            EXPECT_EQ(Gain()->MItemId, c.gainId);
            EXPECT_EQ(Gain()->MItemNum, c.gainNum);
        } else {
            EXPECT_EQ(opened, std::vector<std::string>{"UIMall"}) << c.error;
            EXPECT_TRUE(logs().Contains(eng::LogType::Error, c.error));
        }
        eng::Destroy(reel->GetObject());
        Step();
        GameDataMgr::Instance().ConfigTables.reset();
        extraItems.clear();
    }
}

TEST_F(ReelTest, AOneRowPoolAlwaysYieldsItsItem) {
    pool = {PoolRow(1, 1001, 3)};
    extraItems = {PoolItem(1001)};
    Build(1);
    ASSERT_TRUE(RunToGain(8));
    EXPECT_EQ(Gain()->MItemId, 1001);
}

TEST_F(ReelTest, AnEmptyOrWeightlessPoolEndsInTheShop) {
    // The weight doubles as a case switch: -1 selects a row that points at an item absent from the
    // table, 0 an existing item that can never be drawn. Both count as an empty pool.
    for (int weight : {-1, 0}) {
        pool = weight < 0 ? std::vector<F::GachaPool>{PoolRow(1, 9999, 5)}  // no such item
                          : std::vector<F::GachaPool>{PoolRow(1, 1001, 0)};
        extraItems = {PoolItem(1001)};
        Build(1);
        EXPECT_TRUE(logs().Contains(eng::LogType::Error, "UIGacha: 奖池为空"));
        EXPECT_EQ(opened, std::vector<std::string>{"UIMall"});
        EXPECT_EQ(closed, std::vector<std::string>{"UIGacha"});
        // Runs well past the 0.5 second delay to show that no spin was left scheduled.
        StepSeconds(2);
        EXPECT_TRUE(reel->mListItem.empty());
        EXPECT_FALSE(reel->mIsMoving);
        eng::Destroy(reel->GetObject());
        Step();
        GameDataMgr::Instance().ConfigTables.reset();
        opened.clear();
        closed.clear();
        logs().messages.clear();
    }
}

TEST_F(ReelTest, ANarrowCanvasStillMakesThreeCellsAndEnds) {
    width = 200.f;
    Build(3);
    // 200 units are less than one 320-unit cell, yet one cell counts as visible and three are
    // made. Three cells then have to show a pool of 18 rows by recycling.
    EXPECT_EQ(reel->mVisibleCount, 1);
    EXPECT_EQ(reel->mCreateItemCount, 3);
    ASSERT_TRUE(RunToGain(12));
    EXPECT_EQ(Gain()->MItemId, 1003);
}

TEST_F(ReelTest, ACurveThatFallsToZeroStillEnds) {
    // From the middle of the curve on, the speed factor is 0, so the curve alone would never
    // finish the distance. The limit of 60 seconds leaves room for the slow remainder.
    curve = eng::AnimationCurve{{{0.f, 1.f}, {0.5f, 0.f}, {1.f, 0.f}}};
    tuning = {0.f, 1.f, 3000.f};
    count = 3;
    Build(2);
    ASSERT_TRUE(RunToGain(60)) << "the minimum speed carries the spin home";
    EXPECT_EQ(Gain()->MItemId, 1002);
}

TEST_F(ReelTest, DisablingTheReelArmsItsPrizeAgain) {
    Build(1);
    // Cleared by hand to stand for a reel that has already given its prize; disabling has to set
    // it again for the next showing.
    reel->mIsFirst = false;
    reel->GetObject().SetActive(false);
    EXPECT_TRUE(reel->mIsFirst);
}

TEST_F(ReelTest, CellsTintByRarityAndShowTheNameUntranslated) {
    Build(1);
    ListItem* cell = reel->mListItem[0];
    const auto& colours = GameDataMgr::Instance().GameConfig->ItemRarityColor;
    struct Case {
        int rarity;
        int bg, bg2;  // entries, -1: kept
    };
    // For rarities 1 to 3 the background takes entry rarity - 1 and the second one entry rarity +
    // 2, so rarity 2 takes 1 and 4. Rarity 0 logs an error and uses the entries of rarity 3.
    // Rarity 7 changes no colour and logs no such error.
    const Case cases[] = {{1, 0, 3}, {2, 1, 4}, {3, 2, 5}, {0, 2, 5}, {7, -1, -1}};
    for (const Case& c : cases) {
        // Differs from all six colours added in Build, so a cell left untouched cannot be mistaken
        // for a tinted one.
        const eng::Color keep{0.9f, 0.9f, 0.9f, 1.f};
        cell->BG->SetColor(keep);
        cell->BG2->SetColor(keep);
        logs().messages.clear();
        cell->SetData(42, "OutfitName10011", "", c.rarity);
        EXPECT_EQ(cell->BG->GetColor(), c.bg < 0 ? keep : colours[c.bg]) << c.rarity;
        EXPECT_EQ(cell->BG2->GetColor(), c.bg2 < 0 ? keep : colours[c.bg2]) << c.rarity;
        EXPECT_EQ(logs().Contains(eng::LogType::Error, "没有稀有度"), c.rarity == 0);
        EXPECT_EQ(cell->TimeNmae->Text(), "OutfitName10011");
        EXPECT_EQ(cell->Index->Text(), "42");
    }
    cell->SetData(7);
    EXPECT_EQ(cell->Index->Text(), "7");
    EXPECT_EQ(cell->TimeNmae->Text(), "OutfitName10011") << "the index form leaves the name";
}

}  // namespace
