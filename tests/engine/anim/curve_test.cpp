/*
 * Checks keyed-curve evaluation against values worked out by hand: the smooth step, a straight
 * line, clamping beyond the end keys, infinite tangents that hold a value, and keys handed over
 * out of time order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/curve.h"

namespace {

TEST(AnimationCurve, EaseInOutIsTheSmoothStepAndClampsOutsideItsKeys) {
    const auto curve = eng::AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);
    for (float t : {0.f, 0.1f, 0.25f, 0.5f, 0.8f, 1.f})
        EXPECT_NEAR(curve.Evaluate(t), 3.f * t * t - 2.f * t * t * t, 1e-6f) << t;
    EXPECT_EQ(curve.Evaluate(-3.f), 0.f);
    EXPECT_EQ(curve.Evaluate(7.f), 1.f);
}

TEST(AnimationCurve, HermiteFollowsTangentsAcrossSeveralKeys) {
    struct Case {
        float time;
        float expected;
    };
    // 1 → 1.6 at 0.4 → 0 with flat tangents: each span is a smooth step of its own.
    eng::AnimationCurve curve({{0.4f, 1.6f}, {0.f, 1.f}, {1.f, 0.f}});
    // The keys were given in the order 0.4, 0, 1, so a first key at 0 means that the constructor
    // sorted them by time.
    ASSERT_EQ(curve.Keys().front().time, 0.f);
    // A smooth step passes the mean of its ends at half way: 0.2 lies midway between 1 and 1.6 and
    // gives 1.3, and 0.7 lies midway between 1.6 and 0 and gives 0.8.
    const Case cases[] = {{0.f, 1.f}, {0.2f, 1.3f}, {0.4f, 1.6f}, {0.7f, 0.8f}, {1.f, 0.f}};
    for (const auto& c : cases)
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f) << c.time;

    const auto line = eng::AnimationCurve::Linear(0.f, 1.f, 1.f, 0.4f);
    for (float t : {0.f, 0.25f, 0.5f, 1.f})
        EXPECT_NEAR(line.Evaluate(t), 1.f - 0.6f * t, 1e-6f) << t;
}

TEST(AnimationCurve, EmptyCurveStepsAndNanAreSafe) {
    EXPECT_EQ(eng::AnimationCurve().Evaluate(0.5f), 0.f);
    const float inf = std::numeric_limits<float>::infinity();
    // The infinite tangents that face each other turn the span into a step: 0.99 still gives 2,
    // and 5 begins exactly at its own key.
    eng::AnimationCurve step({{0.f, 2.f, 0.f, inf}, {1.f, 5.f, inf, 0.f}});
    EXPECT_EQ(step.Evaluate(0.99f), 2.f);
    EXPECT_EQ(step.Evaluate(1.f), 5.f);
    // NaN compares false with any key time, so it needs a defined answer: the first key's value.
    EXPECT_EQ(step.Evaluate(std::nanf("")), 2.f);
    eng::AnimationCurve added;
    added.AddKey({1.f, 3.f});
    added.AddKey({0.f, 1.f});
    EXPECT_EQ(added.Keys().front().value, 1.f);
}

}  // namespace
