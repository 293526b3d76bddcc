/*
 * Checks that a type-erased reference answers type queries from what it holds, giving a null
 * pointer for a wrong type, and that equality follows the shared object instead of its value, with
 * the empty object kept apart from null.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/any_ref.h"

namespace {

TEST(AnyRef, KnowsTheTypeOfWhatItHolds) {
    auto text = eng::AnyRef::Make<std::string>("hello");
    EXPECT_TRUE(text.Is<std::string>());
    EXPECT_FALSE(text.Is<int>());
    ASSERT_NE(text.As<std::string>(), nullptr);
    EXPECT_EQ(*text.As<std::string>(), "hello");
    EXPECT_EQ(text.As<int>(), nullptr);
    auto copy = text;
    EXPECT_EQ(copy, text) << "copies share the object";
    EXPECT_FALSE(copy == eng::AnyRef::Make<std::string>("hello")) << "equality is identity";
}

TEST(AnyRef, EmptyIsADistinctNonNullObject) {
    eng::AnyRef none;
    // Two separate Empty calls compare equal below, so they must hand out one shared object.
    auto empty = eng::AnyRef::Empty();
    EXPECT_TRUE(none.IsNull());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(empty, eng::AnyRef::Empty());
    EXPECT_FALSE(empty == none);
    EXPECT_FALSE(empty.Is<std::string>());
}

}  // namespace
