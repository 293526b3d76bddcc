// The trophy road in a real window: the strip follows a mouse drag and its arrow brings it back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/window_walk.h"

namespace {

using TrophyRoadWindow = WindowWalkTest;

// The left edge of the box tier's brown box (the strip's one box icon) in row 330, or -1 when
// it is off the screen.
int BoxLeftEdge(const eng::HostImage& image) {
    for (int x = 0; x < image.Width(); ++x)
        if (NearColor(ScreenPixel(image, x, 330), {122, 88, 73}, 14.f))
            return x;
    return -1;
}

TEST_F(TrophyRoadWindow, TheStripFollowsAMouseDragAndTheArrowBringsItBack) {
    const std::string opened = "wait-shown UIPopupCanvas/UITrophy 5s";
    // A left-button drag of 1020 px to the left through the middle of the strip (mouse
    // coordinates from the bottom left), past the 960 that brings up an arrow.
    std::vector<std::string> drag{"wait 0.5s", "mouse-move 1100 320", "wait 0.05s",
                                  "mouse left down", "wait 0.05s"};
    for (int x = 1015; x >= 80; x -= 85) {
        drag.push_back("mouse-move " + std::to_string(x) + " 320");
        drag.push_back("wait 0.02s");
    }
    drag.push_back("mouse left up");
    drag.push_back("wait 1s");
    std::vector<std::string> back = drag;
    for (const char* line : {"click-if-shown UIPopupCanvas/UITrophy/BtnScrollLeft",
                             "click-if-shown UIPopupCanvas/UITrophy/BtnScrollRight", "wait 1.5s"})
        back.push_back(line);

    const auto placed = Run(CutScript("trophy-road.script", opened, {"wait 0.5s"}, "placed"),
                            "trophy-walk.prefs.json", "placed");
    const auto dragged = Run(CutScript("trophy-road.script", opened, drag, "dragged"),
                             "trophy-walk.prefs.json", "dragged");
    std::string out;
    const auto returned = Run(CutScript("trophy-road.script", opened, back, "returned"),
                              "trophy-walk.prefs.json", "returned", &out);
    ASSERT_TRUE(placed.has_value() && dragged.has_value() && returned.has_value());

    // Placed at its first tier, the box tier (the fourth segment) stands right of the middle;
    // the drag carried it 1020 px less the pointer's start-up, past what the view shows first.
    const int start = BoxLeftEdge(*placed);
    const int moved = BoxLeftEdge(*dragged);
    ASSERT_GT(start, 640);
    ASSERT_GE(moved, 0) << "the box went off the screen";
    EXPECT_LT(moved, start - 400) << "the strip followed the drag leftwards";
    // One arrow showed after the long drag; its press, while the strip still glided from the
    // fling, tweened it back to where it was placed, and there it stays.
    EXPECT_NE(out.find("clicked UIPopupCanvas/UITrophy/BtnScroll"), std::string::npos) << out;
    EXPECT_EQ(BoxLeftEdge(*returned), start);
}

}  // namespace
