// The hub's menu screens in a real window: the guide overlay's mask over the hub with its hole
// on the guided button, and the calendar's backdrop scrolling through its material offset.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/window_walk.h"

namespace {

using MenuScreensWindow = WindowWalkTest;

// Guide 1 on a new player's hub: everything but the settings button lies under the 0.7 black
// mask; the button shows through its hole as it does without a guide.
TEST_F(MenuScreensWindow, TheGuideMaskDimsTheHubAndLeavesItsHoleOnTheSettingsButton) {
    const std::string ready = "wait-scene-ready 60s";
    const auto masked = Run(
        CutScript("shop.script", "wait-shown UIMainCanvas/UIGuideMask 5s", {"wait 0.3s"}, "masked"),
        "shop-walk.prefs.json", "masked");
    // Every guide done: the same hub, at about the same time, without an overlay.
    const auto plain = Run(CutScript("sign-daily.script", ready, {"wait 1.6s"}, "plain"),
                           "sign-daily.prefs.json", "plain");
    ASSERT_TRUE(masked.has_value() && plain.has_value());
    // "BtnSet" is 120 px at (-90, -80) from the upper right corner (the canvas draws at scale 1
    // at 1280 x 720); its upper part, clear of the gift button drawn over it.
    const int bx = 1190;
    const int by = 40;
    const auto buttonMasked = ScreenPixel(*masked, bx, by);
    const auto buttonPlain = ScreenPixel(*plain, bx, by);
    EXPECT_TRUE(NearColor(buttonMasked, buttonPlain, 6.f))
        << buttonMasked[0] << "," << buttonMasked[1] << "," << buttonMasked[2] << " vs "
        << buttonPlain[0] << "," << buttonPlain[1] << "," << buttonPlain[2];
    // The shop and roles buttons (bottom left) under the mask: 30 % of their own colour.
    for (const auto& [x, y] : {std::pair{300, 610}, std::pair{540, 610}}) {
        const auto under = ScreenPixel(*masked, x, y);
        const auto bare = ScreenPixel(*plain, x, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(under[c], 0.3f * bare[c], 6.f) << x << "," << y << " channel " << c;
        EXPECT_GT(bare[0] + bare[1] + bare[2], 60.f) << "a lit button under the mask";
    }
}

// The columns of `row` in the frame's colour (gold, well above the backdrop's dark blue).
std::vector<int> FrameColumns(const eng::HostImage& image, int row) {
    std::vector<int> columns;
    for (int x = 0; x < image.Width(); ++x) {
        const auto p = ScreenPixel(image, x, row);
        if (p[0] > 150.f && p[2] < 120.f)
            columns.push_back(x);
    }
    return columns;
}

// The calendar's backdrop is one framed tile stretched over the screen; its scroller moves the
// texture by 0.05 of its width a second, repeating, so the tile's seam (its frame's two edges
// side by side) runs leftwards across the screen: 2 s apart it has moved 0.1 x 1920 px. At
// 1920 x 1080, where the calendar's panel (1900 x 760 at scale 1) leaves the backdrop a band
// above and below it.
TEST_F(MenuScreensWindow, TheCalendarsBackdropScrollsAndWrapsItsTexture) {
    const std::string shown = "wait-shown UIPopupCanvas/UISignDaily 5s";
    const auto early = Run(CutScript("sign-daily.script", shown, {"wait 1s"}, "early"),
                           "sign-daily.prefs.json", "early", nullptr, 1920, 1080);
    const auto late = Run(CutScript("sign-daily.script", shown, {"wait 3s"}, "late"),
                          "sign-daily.prefs.json", "late", nullptr, 1920, 1080);
    ASSERT_TRUE(early.has_value() && late.has_value());
    // Above the calendar's panel (from row 160), below the tile's top edge (67 rows).
    const int row = 110;
    const auto a = FrameColumns(*early, row);
    const auto b = FrameColumns(*late, row);
    ASSERT_FALSE(a.empty()) << "no seam in the first picture";
    ASSERT_FALSE(b.empty()) << "no seam in the second picture";
    // One band each (the seam is within the screen both times): the frame's 9 texels on either
    // side of the seam, of 256, are 135 px.
    EXPECT_EQ(a.back() - a.front() + 1, static_cast<int>(a.size()));
    EXPECT_EQ(b.back() - b.front() + 1, static_cast<int>(b.size()));
    EXPECT_NEAR(static_cast<double>(a.size()), 135.0, 15.0);
    const double centreA = (a.front() + a.back()) / 2.0;
    const double centreB = (b.front() + b.back()) / 2.0;
    EXPECT_NEAR(centreA - centreB, 192.0, 5.0) << centreA << " then " << centreB;
    // Away from the seam: the tile's own dark blue.
    const int inside = static_cast<int>(centreB) - 400;
    EXPECT_TRUE(NearColor(ScreenPixel(*late, inside, row), {41, 51, 82}, 6.f));
}

}  // namespace
