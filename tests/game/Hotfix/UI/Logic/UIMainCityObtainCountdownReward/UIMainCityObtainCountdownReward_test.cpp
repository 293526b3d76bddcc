/*
 * Exercises the countdown pop-up from opening to closing over a hand-built widget tree. A test
 * wraps a box in a shared parameter, passes it to OpenUI, moves the scripted clock through now,
 * and steps a frame to refresh the label. Close messages are collected in closed, while screens
 * opened by the pop-up land in the fixture's opened and openedParams, which share an index. The
 * later tests follow the callback chain after an advert and the timing of the delayed close, both
 * also after the pop-up has been destroyed.
 */
#include "Hotfix/UI/UIMainCityObtainCountdownReward/UIMainCityObtainCountdownReward.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/UI/Logic/UIMainCityObtainCountdownReward/UICountdownReward.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Hotfix/UI/Logic/register_main_city_screen_types.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using Hotfix::UI::RewardCollectionParams;
using Hotfix::UI::UICountdownReward;
using Hotfix::UI::UIMainCityObtainCountdownReward;
using Marrowfen::Quillory::CountdownRewardBagItem;
using profile_test::GameDataMgr;
namespace UIEventDefine = profile_test::UIEventDefine;

// The pop-up on a tree of its widgets, over the real profile with a scripted local clock.
class CountdownPopupTest : public profile_test::ProfileTest {
public:
    CountdownPopupTest() {
        eng::ui::RegisterUiTypes(engine().Types());
        Hotfix::UI::RegisterMainCityScreenTypes(engine().Types());
        Load();
        // A message without a type is recorded as "?", so it still shows up as a wrong entry in
        // the comparisons instead of dereferencing null.
        Listen<UIEventDefine::CloseUI>(
            [this](const auto& m) { closed.push_back(m.MUIType ? m.MUIType->shortName : "?"); });
        eng::GameObject& root = world().CreateObject("UIMainCityObtainCountdownReward");
        // The root is inactive while the tree is built. The tests never assign the pop-up's widget
        // fields, so the named children have to be in place before OpenUI.
        root.SetActive(false);
        Child<eng::ui::Label>(root, "TextCountdownTime");
        Child<eng::ui::Label>(root, "TextTip");
        Child<eng::ui::Button>(root, "BtnExit");
        Child<eng::ui::Button>(root, "BtnLookAd");
        Child<eng::ui::Button>(root, "BtnResult");
        world().CreateObject("NegoCollection", &root.GetTransform());
        eng::GameObject& area = Child<eng::ui::Image>(root, "NegoLotArea");
        Child<eng::ui::RawImage>(area, "ImgLotArea");
        Child<eng::ui::Image>(root, "NegoLot");
        popup = &root.AddComponent<UIMainCityObtainCountdownReward>();
    }

    // Returns the new object so that it can be a parent in turn, as NegoLotArea is for ImgLotArea.
    template <class T>
    eng::GameObject& Child(eng::GameObject& parent, const char* name) {
        eng::GameObject& o = world().CreateObject(name, &parent.GetTransform());
        o.AddComponent<T>();
        return o;
    }

    // A box of `seconds` added `ago` seconds before now.
    std::shared_ptr<UICountdownReward> Box(int rewardId, int seconds, int ago, int idx = 5) {
        auto p = std::make_shared<UICountdownReward>();
        // The start is fixed from now at the time of the call, so moving now later ages the box.
        // The LL suffix matters: 600 s is 6000000000 ticks, more than a 32-bit int holds.
        p->CountdownItem = CountdownRewardBagItem{rewardId, seconds, now - ago * 10000000LL};
        p->Idx = idx;
        return p;
    }

    std::string Time() const { return popup->mTextCountdownTime->Text(); }

    UIMainCityObtainCountdownReward* popup = nullptr;
    std::vector<std::string> closed;
};

TEST_F(CountdownPopupTest, ShowsTheFullTimeInItsOpenFrameThenTheLiveTime) {
    popup->OpenUI(eng::AnyRef::Share(Box(13, 3600, 0)));
    EXPECT_EQ(Time(), "01:00:00");
    EXPECT_EQ(popup->leftTime, 3600);
    EXPECT_EQ(popup->mTextTip->Text(), GameDataMgr::Instance().GetCurLanguageText("立即打开"));
    // 3600 - 125 = 3475 s, which is 57 minutes and 55 seconds. Changing now has no effect on the
    // label until the next frame reads it.
    now += 125 * 10000000LL;
    Step();
    EXPECT_EQ(Time(), "00:57:55");
    // The clock is now 3725 s past the start, beyond the box's 3600 s. The label stops at zero
    // instead of going negative, and the pop-up stays open.
    now += 3600 * 10000000LL;
    Step();
    EXPECT_EQ(Time(), "00:00:00");
    EXPECT_TRUE(closed.empty());
}

TEST_F(CountdownPopupTest, WithoutABoxItLogsAndCloses) {
    auto empty = std::make_shared<UICountdownReward>();
    // Three ways to have no box: no parameter at all, a parameter of another type, and the right
    // type with its CountdownItem unset.
    const eng::AnyRef params[] = {eng::AnyRef::Empty(), eng::AnyRef::Make<int>(5),
                                  eng::AnyRef::Share(empty)};
    for (const eng::AnyRef& p : params) {
        // Clearing both records on each pass lets the checks demand exactly one error and one
        // close per parameter.
        logs().messages.clear();
        closed.clear();
        popup->OpenUI(p);
        EXPECT_EQ(CountLogs(eng::LogType::Error,
                            "UIMainCityObtainCountdownReward: 打开参数类型错误或为空"),
                  1);
        EXPECT_EQ(closed, std::vector<std::string>{"UIMainCityObtainCountdownReward"});
        EXPECT_EQ(popup->mOpenParams, nullptr);
    }
}

TEST_F(CountdownPopupTest, AFailedAdvertChangesNothing) {
    popup->OpenUI(eng::AnyRef::Share(Box(13, 600, 30)));
    opened.clear();
    // The argument tells whether the advert was watched; false must neither close the pop-up nor
    // open the collection.
    popup->onOpenRewardCollectionUI(false);
    EXPECT_TRUE(closed.empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(CountdownPopupTest, AWatchedAdvertHandsTheBoxToTheCollectionScreenWhichRemovesItLast) {
    auto& data = GameDataMgr::Instance();
    // This start is only five ticks back. It just has to differ from the other box's, since the
    // last check identifies the surviving box by its start time.
    const CountdownRewardBagItem kept{14, 600, now - 5};
    auto param = Box(13, 600, 30, 5);
    data.MCountdownRewardBag()->ItemList =
        std::vector<CountdownRewardBagItem>{kept, *param->CountdownItem};
    std::vector<std::string> order;
    // Records the bag size at the moment the opener's callback runs. "opener 2" therefore proves
    // that it ran before the removal, while both boxes were still there.
    param->Callback = [&] {
        order.push_back("opener " + std::to_string(data.MCountdownRewardBag()->ItemList->size()));
    };
    popup->OpenUI(eng::AnyRef::Share(param));
    // Emptied after OpenUI, so that index 0 below can only be what the advert call opened.
    opened.clear();
    openedParams.clear();
    // Opened at once, whatever the remaining time.
    popup->onOpenRewardCollectionUI(true);
    EXPECT_EQ(closed, std::vector<std::string>{"UIMainCityObtainCountdownReward"});
    ASSERT_EQ(opened, std::vector<std::string>{"UIMainCityRewardCollection"});
    auto* sent = openedParams[0].As<RewardCollectionParams>();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->RewardId, 13);
    EXPECT_EQ(sent->MIdx, 5);
    EXPECT_TRUE(sent->NeedLot);
    ASSERT_TRUE(sent->Callback);
    // The chain runs after the pop-up is gone.
    eng::Destroy(popup->GetObject());
    Step();
    // The parameters are still held by openedParams, so the callback can run although the pop-up
    // that built it no longer exists.
    sent->Callback();
    EXPECT_EQ(order, std::vector<std::string>{"opener 2"});
    ASSERT_EQ(data.MCountdownRewardBag()->ItemList->size(), 1u);
    EXPECT_EQ(data.MCountdownRewardBag()->ItemList->at(0).StartTime, kept.StartTime);
}

}  // namespace

namespace {

// The delayed close: the bag update after 0.25 s, the close 1.3 s later; a pop-up destroyed
// during either wait ends quietly, sending nothing more.
TEST_F(CountdownPopupTest, TheDelayedCloseUpdatesTheBagThenClosesAndEndsQuietlyWithThePopup) {
    popup->OpenUI(eng::AnyRef::Share(Box(13, 600, 0)));
    // The baseline is taken after OpenUI, so updates sent while opening are not counted.
    const int updates = bagUpdates;
    popup->DelayCloseUIAsync().Forget();
    // The checks bracket both deadlines: 0.2 s and 0.3 s around the update at 0.25 s, then 1.5 s
    // and 1.65 s around the close at 1.55 s.
    StepSeconds(0.2);
    EXPECT_EQ(bagUpdates, updates);
    StepSeconds(0.1);
    EXPECT_EQ(bagUpdates, updates + 1) << "after 0.25 s";
    EXPECT_TRUE(closed.empty());
    StepSeconds(1.2);
    EXPECT_TRUE(closed.empty());
    StepSeconds(0.15);
    EXPECT_EQ(closed, std::vector<std::string>{"UIMainCityObtainCountdownReward"}) << "1.3 s on";

    // 0.1 s destroys the pop-up in the first wait, so no update is sent; 0.8 s destroys it in the
    // second, after the update but before the close.
    for (double destroyAfter : {0.1, 0.8}) {
        closed.clear();
        const int before = bagUpdates;
        popup->DelayCloseUIAsync().Forget();
        StepSeconds(destroyAfter);
        eng::Destroy(popup->GetObject());
        // Longer than the whole 1.55 s sequence, so anything still running would have shown itself
        // by now.
        StepSeconds(2.0);
        EXPECT_EQ(bagUpdates, before + (destroyAfter > 0.25 ? 1 : 0)) << destroyAfter;
        EXPECT_TRUE(closed.empty()) << destroyAfter;
        EXPECT_EQ(logs().Count(eng::LogType::Error) + logs().Count(eng::LogType::Exception), 0);
        if (destroyAfter < 0.5) {
            // A fresh pop-up for the second case.
            eng::GameObject& root = world().CreateObject("UIMainCityObtainCountdownReward");
            // The first pass destroyed the old object, so popup must point to a new one before the
            // loop uses it again. This one is never opened and has no children, which is enough
            // for the second case.
            root.SetActive(false);
            popup = &root.AddComponent<UIMainCityObtainCountdownReward>();
        }
    }
}

}  // namespace
