#include "Hotfix/HeadlessVerbs.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/driver.h"
#include "tests/support/engine_fixture.h"

namespace HV = Marrowfen::Quillory::HeadlessVerbs;

using HeadlessVerbs = EngineTest;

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
        HV::Register(script, [&c] { return c.stop; });
        const double before = clock().UnscaledTime();
        EXPECT_EQ(script.Run(c.line, "s"), 1);
        EXPECT_NE(script.Error().find(c.error), std::string::npos) << script.Error();
        EXPECT_GE(clock().UnscaledTime() - before + 1e-9, c.minSeconds);
        EXPECT_LT(clock().UnscaledTime() - before, c.minSeconds + 0.1);
    }
}
