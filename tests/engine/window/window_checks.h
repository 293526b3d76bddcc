#pragma once
// Pixel checks the window tests share.

#include <array>
#include <cstddef>

#include <gtest/gtest.h>

namespace window_checks {

// Each of the three channels within `tolerance` of what is wanted, `what` naming the place.
inline void ExpectNear(std::array<int, 3> got, std::array<int, 3> want, int tolerance,
                       const char* what) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[static_cast<std::size_t>(c)], want[static_cast<std::size_t>(c)], tolerance)
            << what << " channel " << c;
}

}  // namespace window_checks
