/*
 * Runs the headless script verbs through a real Driver and Script on the fixture's engine and
 * checks status, error text, printed lines and elapsed time. The tests share one pattern: a table
 * of script lines, each run with a fresh driver and script after HV::Register has added the verbs.
 * Scripts run under the name "s", so an error on their single line starts with "s:1:". World
 * objects are built once per test and shared by its rows, so a row must not leave anything behind
 * for the next.
 */
#include "Hotfix/HeadlessVerbs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/timeline/register_timeline_types.h"
#include "engine/timeline/timeline.h"
#include "engine/timeline/timeline_player.h"
#include "engine/ui/canvas.h"
#include "engine/ui/driver.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/register_ui_types.h"
#include "tests/support/engine_fixture.h"

namespace HV = Marrowfen::Quillory::HeadlessVerbs;

using HeadlessVerbs = EngineTest;

// A timeout is read in seconds with or without the "s" and is reported with it, so 0.25 becomes
// "0.25s". The stopped rows ask for 30 s but have a minimum of 0, so they pass only if the stop
// callback ends the wait almost at once.
TEST_F(HeadlessVerbs, WaitsFailAfterTheirTimeoutOrAtOnceWhenTheRunStopsSayingWhatIsMissing) {
    struct Case {
        const char* name;
        const char* line;
        bool stop;
        const char* error;
        double minSeconds;  // game time the wait took at least
    };
    const Case cases[] = {
        {"timeout with its unit", "wait-scene-ready 0.5s", false,
         "s:1: timeout after 0.5s: expected the scene ready, actual switch state 0", 0.5},
        {"timeout without", "wait-scene-ready 0.25", false, "timeout after 0.25s", 0.25},
        {"stopped", "wait-scene-ready 30s", true,
         "s:1: stopped while waiting: expected the scene ready, actual switch state 0", 0.0},
        {"widget wait stopped", "wait-shown Nowhere/Panel 30s", true,
         "s:1: stopped while waiting: expected \"Nowhere/Panel\" shown, actual hidden", 0.0},
        {"widget wait timeout", "wait-shown Nowhere/Panel 0.2", false,
         "timeout after 0.2s: expected \"Nowhere/Panel\" shown, actual hidden", 0.2},
        {"bad timeout", "wait-scene-ready soon", false, "s:1: bad timeout \"soon\"", 0.0},
        {"too many words", "wait-scene-ready 1s 2s", false, "usage: wait-scene-ready [TIMEOUT]",
         0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::ui::Driver driver(engine());
        eng::ui::Script script(driver);
        script.SetOutput(nullptr);
        // The callback holds the row by reference, which is fine because the script is gone before
        // the loop moves on.
        HV::Register(script, [&c] { return c.stop; });
        // Waits are measured on the unscaled clock, unlike the hold test below, which reads the
        // scaled one.
        const double before = clock().UnscaledTime();
        EXPECT_EQ(script.Run(c.line, "s"), 1);
        // A substring search, since some rows give only the part of the message after the "s:1:"
        // prefix.
        EXPECT_NE(script.Error().find(c.error), std::string::npos) << script.Error();
        // The tiny slack absorbs rounding when frame times are summed up to the timeout.
        EXPECT_GE(clock().UnscaledTime() - before + 1e-9, c.minSeconds);
        // The 0.1 s on top leaves room for whole frames and still catches a stopped or malformed
        // wait that runs on.
        EXPECT_LT(clock().UnscaledTime() - before, c.minSeconds + 0.1);
    }
}

// The two clips meet at 2 s and end at 10 s, so a player at 2.31 is inside MainCityLoop and past
// MainCityEnter. That gives the printed "2.31/10.00" and makes the MainCityEnter row fail.
TEST_F(HeadlessVerbs, TimelinePrintsThePlayersStateAndFailsWhenTheClipIsNotIn) {
    // The types must be registered first, because the JSON below names eng.TimelineTrack and is
    // resolved through this registry.
    eng::RegisterTimelineTypes(engine().Types());
    auto timeline = std::make_shared<eng::Timeline>();
    ASSERT_EQ(eng::ReadTimelineFields(engine().Types(), eng::OrderedJson::parse(R"({"tracks": [
      {"type": "eng.TimelineTrack", "name": "Flow", "clips": [
        {"start": 0, "duration": 2, "displayName": "MainCityEnter"},
        {"start": 2, "duration": 8, "displayName": "MainCityLoop"}]}]})"),
                                      timeline.get()),
              "");
    auto& hub = world().CreateObject("Hub");
    auto& object = world().CreateObject("Flow", &hub.GetTransform());
    auto& player = object.AddComponent<eng::TimelinePlayer>();
    player.SetAsset(timeline);
    player.SetTime(2.31);
    player.Play();
    Step();
    // Has no TimelinePlayer, for the row where the path resolves but the component is absent.
    world().CreateObject("Plain");

    struct Case {
        const char* line;
        int status;
        // Null means that nothing may be printed. The MainCityEnter row has both texts: the state
        // is printed even though the clip check then fails.
        const char* out;    // the verb's own line
        const char* error;  // when it fails
    };
    const Case cases[] = {
        {"timeline Hub/Flow", 0,
         "timeline: Hub/Flow time 2.31/10.00 speed +1 playing hold clips MainCityLoop", ""},
        {"timeline Hub/Flow MainCityLoop", 0,
         "timeline: Hub/Flow time 2.31/10.00 speed +1 playing hold clips MainCityLoop", ""},
        {"timeline Hub/Flow MainCityEnter", 1,
         "timeline: Hub/Flow time 2.31/10.00 speed +1 playing hold clips MainCityLoop",
         "s:1: expected clip \"MainCityEnter\" in on \"Hub/Flow\", actual: time 2.31/10.00"},
        {"timeline Hub/Nowhere", 1, nullptr, "s:1: "},
        {"timeline Plain", 1, nullptr, "s:1: \"Plain\" has no timeline player"},
        {"timeline", 1, nullptr, "s:1: usage: timeline PATH [CLIP]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        eng::ui::Driver driver(engine());
        eng::ui::Script script(driver);
        std::vector<std::string> lines;
        script.SetOutput([&lines](const std::string& line) { lines.push_back(line); });
        HV::Register(script);
        EXPECT_EQ(script.Run(c.line, "s"), c.status);
        // An empty error is found in any string, so for successful rows the status is what
        // decides.
        EXPECT_NE(script.Error().find(c.error), std::string::npos) << script.Error();
        if (c.out != nullptr) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), c.out);
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

// Pad can be reached by a pointer, while Under is there to be blocked. Missing, negative or
// unreadable durations must fail before any time is spent holding.
TEST_F(HeadlessVerbs, HoldKeepsAFingerOnTheWidgetForTheGameTimeAndFailsOnBadInput) {
    eng::ui::RegisterUiTypes(engine().Types());
    eng::ui::SetScreenSize({1920, 1080});
    auto& canvas = world().CreateObject("Canvas");
    canvas.AddComponent<eng::ui::Canvas>();
    canvas.AddComponent<eng::ui::CanvasHitTester>();
    auto& pad = world().CreateObject("Pad", &canvas.GetTransform());
    eng::ui::BoxOf(pad).SetSizeDelta({200, 200});
    pad.AddComponent<eng::ui::Image>();
    auto& under = world().CreateObject("Under", &canvas.GetTransform());
    eng::ui::BoxOf(under).SetSizeDelta({200, 200});
    eng::ui::BoxOf(under).SetAnchoredPosition({600, 0});
    under.AddComponent<eng::ui::Image>();
    // Shares Under's anchored position, is twice as wide and tall, and comes later under the
    // canvas. It therefore covers Under completely, and the hold on Under has to fail.
    auto& cover = world().CreateObject("Cover", &canvas.GetTransform());
    eng::ui::BoxOf(cover).SetSizeDelta({400, 400});
    eng::ui::BoxOf(cover).SetAnchoredPosition({600, 0});
    cover.AddComponent<eng::ui::Image>();
    Step();
    struct Case {
        const char* line;
        int status;
        const char* error;
        double seconds;  // game time the verb took at least
    };
    const Case cases[] = {
        {"hold Canvas/Pad 0.5", 0, "", 0.5},
        {"hold Canvas/Pad 0.25s", 0, "", 0.25},
        {"hold Canvas/Pad soon", 1, "s:1: bad duration \"soon\"", 0.0},
        {"hold Canvas/Pad -1", 1, "s:1: bad duration \"-1\"", 0.0},
        {"hold Canvas/Nowhere 0.5", 1, "s:1: ", 0.0},
        {"hold Canvas/Under 0.5", 1, "s:1: ", 0.0},
        {"hold Canvas/Pad", 1, "s:1: usage: hold PATH DURATION", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        eng::ui::Driver driver(engine());
        eng::ui::Script script(driver);
        std::vector<std::string> lines;
        script.SetOutput([&lines](const std::string& line) { lines.push_back(line); });
        HV::Register(script);
        // The duration is game time, so the scaled clock is read here.
        const double before = clock().Time();
        EXPECT_EQ(script.Run(c.line, "s"), c.status);
        EXPECT_NE(script.Error().find(c.error), std::string::npos) << script.Error();
        EXPECT_GE(clock().Time() - before + 1e-9, c.seconds);
        // For failing rows the minimum is 0, so the verb must give up within 0.1 s instead of
        // holding first.
        EXPECT_LT(clock().Time() - before, c.seconds + 0.1);
        // Pointer 9 is the finger the verb uses. PointerInput is one shared instance, so a finger
        // left down would carry over into the next row; this is checked after failures too.
        EXPECT_FALSE(eng::ui::PointerInput::Instance().IsPressed(9)) << "the finger is lifted";
        if (c.status == 0) {
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines.front().find("input: pointer 9 held on Canvas/Pad"), std::string::npos)
                << lines.front();
        }
    }
}
