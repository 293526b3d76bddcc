// A splash match in a real window: the unpainted floor shows its own colour, with nothing dark
// over it (no background, mask or frame left on the match's screen).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/window_walk.h"

namespace {

using SplashFloorWindow = WindowWalkTest;

TEST_F(SplashFloorWindow, TheUnpaintedFloorShowsItsColour) {
    const std::filesystem::path scripts =
        std::filesystem::path(FERROWICK_SOURCE_DIR) / "content/scripts";
    std::filesystem::copy_file(scripts / "splash-demo.input", folder_ / "splash-demo.input");
    const auto picture =
        Run(CutScript("splash-match.script", "start-match splash input=splash-demo.input",
                      {"wait-fight 20"}, "fight"),
            "hub-walk.prefs.json", "fight");
    ASSERT_TRUE(picture.has_value());
    // The floor's _Color (0.82, 0.80, 0.76), lit to full: points clear of the grid lines, the
    // paint, the spawn pads, the fighters and the match's widgets at 20 s into the fight.
    const std::array<float, 3> floor{209.f, 204.f, 194.f};
    for (const auto& [x, y] :
         {std::pair{20, 200}, std::pair{100, 300}, std::pair{200, 500}, std::pair{640, 150}}) {
        const auto c = ScreenPixel(*picture, x, y);
        EXPECT_TRUE(NearColor(c, floor, 6.f))
            << "(" << x << ", " << y << "): " << c[0] << "," << c[1] << "," << c[2];
    }
}

}  // namespace
