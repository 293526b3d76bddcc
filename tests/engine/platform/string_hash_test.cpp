/*
 * Compares eng::StringToHash with known FNV-1a values and checks that literals and std::string
 * objects hash alike.
 */
#include <gtest/gtest.h>

#include "engine/core/hash.h"

namespace {

TEST(StringToHash, IsFnv1a32ReinterpretedAsInt) {
    struct Case {
        const char* text;
        unsigned expected;
    };
    // Reference values of 32-bit FNV-1a.
    const Case cases[] = {
        {"", 0x811c9dc5u},
        {"a", 0xe40c292cu},
        {"foobar", 0xbf9cf968u},
    };
    for (const auto& c : cases) {
        // Values above INT_MAX wrap to negative: 0x811c9dc5 becomes -2128831035.
        EXPECT_EQ(eng::StringToHash(c.text), static_cast<int>(c.expected)) << c.text;
    }
    EXPECT_NE(eng::StringToHash("Move"), eng::StringToHash("Skill"));
    EXPECT_EQ(eng::StringToHash("技能"), eng::StringToHash(std::string("技能")));
}

}  // namespace
