/*
 * Pins the version constant, compared as text, to "0.1.0".
 */
#include "engine/core/version.h"

#include <gtest/gtest.h>

#include <string>

TEST(Version, IsTheProjectVersion) {
    EXPECT_EQ(std::string(eng::kAppVersion), "0.1.0");
}
