// The hub's trophy fly-in in a real window: the pending trophies spread in a circle about the
// screen's middle before they fly into the hub's trophy button.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "tests/support/window_walk.h"

namespace {

using TrophyFlyInWindow = WindowWalkTest;

// The trophy image is a green disc; nothing else on the dimmed hub is green.
bool TrophyGreen(const std::array<float, 3>& c) {
    return c[1] > 150.f && c[1] > c[0] + 50.f && c[1] > c[2] + 90.f;
}

TEST_F(TrophyFlyInWindow, TheTrophiesSpreadInACircleAboutTheScreensMiddle) {
    // The mask shows as the hub comes up; 0.7 s later all ten images stand on their circle
    // (the last finished its spread, the first has barely begun its flight).
    const auto picture =
        Run(CutScript("trophy-road.script",
                      "expect-shown UIMainCanvas/UIMainCityMain/TrophyAnimation/Mask",
                      {"wait 0.7s"}, "spread"),
            "trophy-walk.prefs.json", "spread");
    ASSERT_TRUE(picture.has_value());
    // Ten images 36 degrees apart, 300 px (the canvas's scale is 1) from the window's middle.
    const float cx = picture->Width() * 0.5f;
    const float cy = picture->Height() * 0.5f;
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i) * 36.f * std::numbers::pi_v<float> / 180.f;
        const int x = static_cast<int>(std::lround(cx + 300.f * std::cos(a)));
        const int y = static_cast<int>(std::lround(cy - 300.f * std::sin(a)));
        // The centre or a point 25 px from it (the currency bar's icons lie over the top ones).
        bool seen = false;
        for (const auto& [dx, dy] :
             std::array<std::array<int, 2>, 5>{{{0, 0}, {25, 0}, {-25, 0}, {0, 25}, {0, -25}}})
            seen = seen || TrophyGreen(ScreenPixel(*picture, x + dx, y + dy));
        const auto c = ScreenPixel(*picture, x, y);
        EXPECT_TRUE(seen) << "no trophy at image " << i << " (" << x << ", " << y << "): " << c[0]
                          << " " << c[1] << " " << c[2];
    }
    // None is left at the middle or about the screen's corners.
    for (const auto& [x, y] :
         std::array<std::array<int, 2>, 3>{{{static_cast<int>(cx), static_cast<int>(cy)},
                                            {30, picture->Height() - 30},
                                            {30, 30}}}) {
        const auto c = ScreenPixel(*picture, x, y);
        EXPECT_FALSE(TrophyGreen(c)) << "a trophy at (" << x << ", " << y << ")";
    }
}

}  // namespace
