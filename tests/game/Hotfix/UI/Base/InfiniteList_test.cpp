// The decelerating reel: its layout, its three-second wait, its slow-down and its jump back.
#include "Hotfix/UI/Base/InfiniteList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Hotfix/UI/Base/ListItem.h"
#include "Hotfix/UI/Logic/register_main_city_menu_types.h"
#include "Hotfix/UI/Logic/register_main_city_screen_types.h"
#include "engine/assets/object_tree.h"
#include "engine/core/world.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/register_ui_types.h"
#include "support/engine_fixture.h"

namespace {

using Hotfix::UI::InfiniteList;
using Hotfix::UI::ListItem;

// Supplies an engine with the reel's types registered and a small object tree for each test. No
// canvas or config tables are needed, since this reel takes all its settings from its own fields.
class InfiniteListTest : public EngineTest {
protected:
    InfiniteListTest() {
        eng::ui::RegisterUiTypes(engine().Types());
        // The cells' component comes with the hub's types, the reel with the small widgets.
        Hotfix::UI::RegisterMainCityScreenTypes(engine().Types());
        Hotfix::UI::RegisterMainCityMenuTypes(engine().Types());
    }

    // A reel whose strip starts at x = 40, over an inactive cell template.
    InfiniteList& Reel(eng::GameObject*& stripObject) {
        // The layout is made on the first step after this returns, not here, so a test can still
        // change speeds, widths or counts on the returned reel. The strip object is handed back
        // through the parameter because tests follow its position.
        eng::GameObject& root = world().CreateObject("Reel");
        eng::GameObject& cell = world().CreateObject("Cell", &root.GetTransform());
        cell.AddComponent<eng::ui::RectBox>();
        cell.AddComponent<ListItem>();
        cell.SetActive(false);
        stripObject = &world().CreateObject("Content", &root.GetTransform());
        auto& strip = stripObject->AddComponent<eng::ui::RectBox>();
        strip.SetAnchoredPosition({40.f, 0.f});
        auto& reel = root.AddComponent<InfiniteList>();
        reel.content = eng::Ref<eng::ui::RectBox>(&strip);
        reel.itemTemplate = eng::Ref<eng::GameObject>(&cell);
        return reel;
    }

    static float StripX(eng::GameObject* strip) {
        return eng::ui::BoxOf(*strip).AnchoredPosition().x;
    }
};

TEST_F(InfiniteListTest, LaysOutItsCellsAndWaitsThreeSecondsBeforeMoving) {
    eng::GameObject* strip = nullptr;
    InfiniteList& reel = Reel(strip);
    Step();
    // A cell's unit is its width plus a gap of 10, and nine visible cells make one screen: 9 * 110
    // = 990. Eighteen cells are two screens, so the view stays filled until the strip jumps back.
    EXPECT_EQ(reel.unit, 110.f);
    EXPECT_EQ(reel.oneScreenUnit, 990.f);
    EXPECT_EQ(reel.mStartPosX, 40.f);
    EXPECT_EQ(reel.contentVirtualPos, 40.f);
    ASSERT_EQ(reel.mListItem.size(), 18u);
    ASSERT_EQ(strip->GetTransform().ChildCount(), 18);
    for (int i = 0; i < 18; ++i) {
        ASSERT_NE(reel.mListItem[i], nullptr) << i;
        eng::GameObject& cell = reel.mListItem[i]->GetObject();
        // The template is inactive, so each copy has to be switched on. The last one lies at 110 *
        // 17 = 1870.
        EXPECT_TRUE(cell.ActiveSelf()) << i;
        EXPECT_EQ(&cell.GetTransform().Parent()->GetObject(), strip) << i;
        EXPECT_EQ(eng::ui::BoxOf(cell).AnchoredPosition(), glm::vec2(110.f * i, 0.f)) << i;
    }

    // Together with the first step this stays just short of three seconds. The next 0.2 seconds
    // cross the mark, and with the speed falling from 300 to 0 over three seconds it is still near
    // 290 there.
    StepSeconds(2.9);
    EXPECT_EQ(reel.curSpeed, 0.f);
    EXPECT_EQ(StripX(strip), 40.f);
    StepSeconds(0.2);
    EXPECT_GT(reel.curSpeed, 250.f);
    EXPECT_LT(StripX(strip), 40.f);
    EXPECT_NEAR(StripX(strip), reel.contentVirtualPos, 1e-3f) << "the strip follows each frame";
}

// Travel and resting place for each slow-down; the strip never strays more than a screen.
TEST_F(InfiniteListTest, SlowsAlongItsCurveJumpsBackEachScreenAndStopsForGood) {
    struct Case {
        const char* name;
        float startSpeed;
        eng::AnimationCurve curve;
        float time;
        float travel;  // the integral of the speed until it reaches 0
    };
    // With a linear fall to 0 the travel is half of speed times time: 300 * 3 / 2 = 450. The curve
    // ending at -1 crosses zero at 1.5 seconds, where the reel stops, giving 300 * 1.5 / 2 = 225.
    // A slow-down time of 0 means no travel at all.
    const Case cases[] = {
        {"the defaults", 300.f, eng::AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f), 3.f, 450.f},
        {"past two screens", 1400.f, eng::AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f), 3.f, 2100.f},
        {"a curve below zero", 300.f, eng::AnimationCurve::Linear(0.f, 1.f, 1.f, -1.f), 3.f, 225.f},
        {"no slow-down time", 300.f, eng::AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f), 0.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::GameObject* strip = nullptr;
        InfiniteList& reel = Reel(strip);
        reel.startSpeed = c.startSpeed;
        reel.SlowndownCurve = c.curve;
        reel.SlowndownTime = c.time;
        // Uses up the wait before scrolling; the extremes are tracked from the resting position
        // onwards.
        StepSeconds(3.0);
        float lowest = StripX(strip);
        float highest = lowest;
        for (int f = 0; f < 70 * 4; ++f) {
            Step();
            lowest = std::min(lowest, StripX(strip));
            highest = std::max(highest, StripX(strip));
        }
        EXPECT_EQ(reel.curSpeed, 0.f);
        // Left and right sums of the curve differ by about one frame's step.
        const float tolerance = 2.f + c.startSpeed / 70.f;
        EXPECT_NEAR(reel.totalVirtualPos, c.travel, tolerance);
        EXPECT_LE(highest, 40.f) << "never backwards";
        EXPECT_GT(lowest, 40.f - 990.f);
        // Each full screen travelled is undone by a jump back, so only the remainder shows. For
        // 2100 units that is 2100 - 2 * 990 = 120, and the strip rests at 40 - 120 = -80.
        const float rest = 40.f - std::fmod(c.travel, 990.f);
        EXPECT_NEAR(StripX(strip), rest, tolerance);
        EXPECT_NEAR(reel.moveOffsetDelta, std::fmod(c.travel, 990.f), tolerance);

        // Stopped for good: a later start finds the curve's end at once.
        const float stoppedAt = StripX(strip);
        reel.StartScroll();
        StepSeconds(1.0);
        EXPECT_EQ(reel.curSpeed, 0.f);
        EXPECT_EQ(StripX(strip), stoppedAt);
        // The extra step completes the destruction, so the next case runs with its own reel only.
        world().Destroy(reel.GetObject());
        Step();
    }
}

TEST_F(InfiniteListTest, ATemplateCopyKeepsItsSettingsAndOutlivesItsOriginal) {
    eng::GameObject* strip = nullptr;
    InfiniteList& reel = Reel(strip);
    // Values that differ from the defaults, set before the first step, so the checks on the copy
    // prove that the settings were carried over.
    reel.itemWidth = 200.f;
    reel.createItemCount = 4;
    reel.visibleCount = 2;
    reel.SlowndownTime = 5.f;
    reel.SlowndownCurve = eng::AnimationCurve::Linear(0.f, 0.5f, 1.f, 0.f);
    eng::GameObject* copy = eng::Instantiate(reel.GetObject());
    ASSERT_NE(copy, nullptr);
    auto* cloned = copy->GetComponent<InfiniteList>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->itemWidth, 200.f);
    EXPECT_EQ(cloned->createItemCount, 4);
    EXPECT_EQ(cloned->visibleCount, 2);
    EXPECT_EQ(cloned->SlowndownTime, 5.f);
    EXPECT_EQ(cloned->SlowndownCurve, reel.SlowndownCurve);
    ASSERT_NE(cloned->content.Get(), nullptr);
    // The references to strip and template have to point into the copied tree. If they still named
    // the original's objects, both reels would move one strip and the copy would lose it with the
    // original.
    EXPECT_EQ(&cloned->content.Get()->GetObject().GetTransform().Parent()->GetObject(), copy)
        << "the copy drives its own strip";
    Step();
    // Two visible cells of 200 + 10 units: 2 * 210 = 420.
    EXPECT_EQ(cloned->oneScreenUnit, 420.f);
    EXPECT_EQ(cloned->mListItem.size(), 4u);

    // The original destroyed before its start: its pending start goes with it, the copy runs on.
    eng::GameObject* copyStrip = &cloned->content.Get()->GetObject();
    world().Destroy(reel.GetObject());
    // Three seconds of waiting plus one of movement.
    StepSeconds(4.0);
    EXPECT_GT(cloned->totalVirtualPos, 0.f);
    EXPECT_LT(StripX(copyStrip), 40.f);

    eng::GameObject& bare = world().CreateObject("Bare");
    auto& empty = bare.AddComponent<InfiniteList>();
    // Cleared first so that the error found below can only come from the steps with the bare reel.
    // Without strip or template it makes no cells but still advances its virtual position, so
    // neither reference may be assumed while scrolling.
    logs().messages.clear();
    StepSeconds(4.0);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "InfiniteList: content or itemTemplate"));
    EXPECT_TRUE(empty.mListItem.empty());
    EXPECT_GT(empty.totalVirtualPos, 0.f) << "runs with nothing to move";
}

}  // namespace
