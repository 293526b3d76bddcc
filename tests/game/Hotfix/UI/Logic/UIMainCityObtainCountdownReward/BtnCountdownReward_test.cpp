/*
 * Drives the countdown button through its states: counting, ready, clicked and disabled. A test
 * hands it a bag item through SetData, runs frames with Step or StepSeconds, then reads the label,
 * the image state and the animator. The item holds a reward id, a length in seconds and a start
 * time in 100 ns ticks, so subtracting n * 10000000 from now puts the start n seconds back. Clicks
 * are judged by the tips and opened records of the fixture.
 */
#include "Hotfix/UI/Logic/UIMainCityObtainCountdownReward/BtnCountdownReward.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Hotfix/UI/Logic/register_main_city_screen_types.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using Hotfix::UI::RewardCollectionParams;
using Marrowfen::Quillory::BtnCountdownReward;
using Marrowfen::Quillory::CountdownRewardBagItem;
using profile_test::GameDataMgr;

// The countdown button on its widgets, over the real profile with a frozen local clock.
class BtnCountdownRewardTest : public profile_test::ProfileTest {
public:
    BtnCountdownRewardTest() {
        Load();
        eng::ui::RegisterUiTypes(engine().Types());
        Hotfix::UI::RegisterMainCityScreenTypes(engine().Types());
        root = &world().CreateObject("BtnCountdownReward");
        root->AddComponent<eng::ui::Image>();
        auto& button = root->AddComponent<eng::ui::Button>();
        anim = &root->AddComponent<eng::Animator>();
        eng::GameObject& bg = world().CreateObject("ImgBG", &root->GetTransform());
        eng::GameObject& text = world().CreateObject("TextCountdownTime", &root->GetTransform());
        // The widget's references are assigned by hand, and before any test calls SetData, because
        // SetData already writes to the label.
        widget = &root->AddComponent<BtnCountdownReward>();
        widget->BtnMe = &button;
        widget->ImgBG = &bg.AddComponent<eng::ui::Image>();
        widget->TextCountdownTime = &text.AddComponent<eng::ui::Label>();
    }

    std::string Text() const { return widget->TextCountdownTime.Get()->Text(); }

    eng::GameObject* root = nullptr;
    eng::Animator* anim = nullptr;
    BtnCountdownReward* widget = nullptr;
};

TEST_F(BtnCountdownRewardTest, CountsGatheredSecondsWhateverTheWallClockDoes) {
    // Added 10 s ago, 13 s long: 3 s left; the local clock stays frozen meanwhile.
    widget->SetData(CountdownRewardBagItem{13, 13, now - 10 * 10000000LL});
    // The time left is correct straight after SetData, before any frame has run: 13 - 10 = 3.
    EXPECT_EQ(widget->leftSeconds, 3);
    EXPECT_EQ(Text(), "00:00:03");
    Step();
    EXPECT_EQ(widget->imgState, 1);
    EXPECT_FALSE(anim->Enabled());
    // No elapsed time reaches the largest float, so the animator stays off for as long as the box
    // is counting.
    EXPECT_EQ(widget->reEnableTime, std::numeric_limits<float>::max());
    // The extra 0.05 s carries the count clearly past a whole second. Together with the 2.1 s
    // below, 3.15 s pass, just over the 3 s that were left.
    StepSeconds(1.05);
    EXPECT_EQ(widget->leftSeconds, 2);
    EXPECT_EQ(Text(), "00:00:02");
    widget->onBtnMeClicked();
    EXPECT_EQ(tips, std::vector<std::string>{"等待开启"});
    EXPECT_TRUE(opened.empty());
    StepSeconds(2.1);
    EXPECT_EQ(widget->leftSeconds, 0);
    EXPECT_EQ(widget->imgState, 2);
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(anim->Enabled());
}

TEST_F(BtnCountdownRewardTest, TheWigglePausesBetweenHalfASecondAndOneAndAHalf) {
    // A 5 s box started 60 s ago is long finished, so the first frame goes straight to the ready
    // state.
    widget->SetData(CountdownRewardBagItem{13, 5, now - 60 * 10000000LL});
    Step();
    ASSERT_EQ(widget->imgState, 2);
    for (float draw : {0.5f, 1.5f}) {
        // The stub checks the range the widget asks for and returns one of its two ends, which
        // makes the pause exact.
        Marrowfen::Quillory::ProfileServices::SetRandom([](int a, int) { return a; },
                                                        [draw](float a, float b) {
                                                            EXPECT_EQ(a, 0.5f);
                                                            EXPECT_EQ(b, 1.5f);
                                                            return draw;
                                                        });
        widget->OnAnimOver("");
        EXPECT_FALSE(anim->Enabled());
        // The field holds the pause itself, not a point in time: on the second pass frames have
        // already run, yet it equals 1.5.
        EXPECT_FLOAT_EQ(widget->reEnableTime, draw);
        // The checks fall 0.1 s either side of the end of the pause; for a draw of 0.5 they come
        // at 0.4 s and 0.6 s.
        StepSeconds(draw - 0.1);
        EXPECT_FALSE(anim->Enabled()) << draw;
        StepSeconds(0.2);
        EXPECT_TRUE(anim->Enabled()) << draw;
    }
}

TEST_F(BtnCountdownRewardTest, AReadyClickOpensTheCollectionWhoseCallbackRemovesTheBox) {
    auto& data = GameDataMgr::Instance();
    const CountdownRewardBagItem box{13, 5, now - 60 * 10000000LL};
    // The two start times differ, and the last check uses that to tell which box was left in the
    // bag.
    const CountdownRewardBagItem other{14, 5, now - 30 * 10000000LL};
    data.MCountdownRewardBag()->ItemList = std::vector<CountdownRewardBagItem>{box, other};
    widget->SetData(box);
    Step();
    widget->onBtnMeClicked();
    ASSERT_EQ(opened, std::vector<std::string>{"UIMainCityRewardCollection"});
    auto* params = openedParams[0].As<RewardCollectionParams>();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->RewardId, 13);
    ASSERT_TRUE(params->Callback);
    // The removal outlives the widget.
    eng::Destroy(*root);
    Step();
    // With the widget destroyed, the callback has to find the box in the profile by its own data.
    params->Callback();
    ASSERT_EQ(data.MCountdownRewardBag()->ItemList->size(), 1u);
    EXPECT_EQ(data.MCountdownRewardBag()->ItemList->at(0).StartTime, other.StartTime);
}

TEST_F(BtnCountdownRewardTest, DisablingShowsTheReadyLookWithoutText) {
    widget->SetData(CountdownRewardBagItem{13, 600, now});
    Step();
    ASSERT_EQ(Text(), "00:10:00");
    // The label is cleared although the full 600 s are still to run.
    widget->SetEnabled(false);
    EXPECT_EQ(Text(), "");
}

}  // namespace
