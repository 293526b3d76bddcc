/*
 * Checks tweens, which carry a value from where it stands to a target while the engine is stepped.
 * The first test compares the easing functions with their formulas; those after it start tweens on
 * a RectBox or its transform, advance the world by fixed frames and read the property back. The
 * end of a tween is watched along two paths, a callback and a coroutine that awaits it, whose
 * counters tell finishing from being cancelled. The last test pins down the place of the tween
 * phase within a frame.
 */
#include "engine/anim/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_box.h"
#include "tests/support/engine_fixture.h"

namespace {

// Expected results of one easing function at progress 0, 0.25, 0.5 and 1; the name serves the
// failure message.
struct EaseCase {
    eng::EaseKind kind;
    const char* name;
    float at0, at25, at50, at100;
};

TEST(Ease, EachKindFollowsItsFormula) {
    // Worked at 0.25: OutQuad gives 1 - 0.75 * 0.75 = 0.4375, InQuad 0.25 * 0.25 = 0.0625,
    // InOutQuad 2 * 0.0625 = 0.125, and OutCirc the square root of 1 - 0.75 * 0.75.
    const EaseCase cases[] = {
        {eng::EaseKind::Linear, "Linear", 0.f, 0.25f, 0.5f, 1.f},
        {eng::EaseKind::OutQuad, "OutQuad", 0.f, 0.4375f, 0.75f, 1.f},
        {eng::EaseKind::InQuad, "InQuad", 0.f, 0.0625f, 0.25f, 1.f},
        {eng::EaseKind::InOutQuad, "InOutQuad", 0.f, 0.125f, 0.5f, 1.f},
        {eng::EaseKind::OutCirc, "OutCirc", 0.f, std::sqrt(0.4375f), std::sqrt(0.75f), 1.f},
        {eng::EaseKind::OutExpo, "OutExpo", 0.f, 1.f - std::exp2(-2.5f), 1.f - std::exp2(-5.f),
         1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(eng::Ease(c.kind, 0.f), c.at0);
        EXPECT_FLOAT_EQ(eng::Ease(c.kind, 0.25f), c.at25);
        EXPECT_FLOAT_EQ(eng::Ease(c.kind, 0.5f), c.at50);
        // Compared exactly, unlike the values before it: the bare OutExpo formula, 1 - 2^-10,
        // stops at about 0.999, so the end must be returned as 1 itself or a tween would halt just
        // short of its target.
        EXPECT_EQ(eng::Ease(c.kind, 1.f), c.at100) << "exactly 1 at the end";
    }
    EXPECT_EQ(eng::Ease(eng::EaseKind::InQuad, 2.f), 1.f) << "progress is clamped";
}

class TweenTest : public EngineTest {
protected:
    // Puts each box on an object of its own, so killing or destroying by object touches one box at
    // a time. The world owns it, and the reference is good until that object is destroyed.
    eng::ui::RectBox& Box(glm::vec2 size = {0.f, 22.f}) {
        auto& box = world().CreateObject("pip").AddComponent<eng::ui::RectBox>();
        box.SetSizeDelta(size);
        return box;
    }
};

// Turns the outcome of an awaited tween into a count: completion resumes after the co_await, while
// a kill arrives as OperationCanceled. The counters are held by reference and callers let the task
// run on with Forget, so the counters must outlive the coroutine.
eng::Task<> Await(eng::Tween tween, int& finished, int& cancelled) {
    try {
        co_await tween.ToTask();
        ++finished;
    } catch (const eng::OperationCanceled&) {
        ++cancelled;
    }
}

TEST_F(TweenTest, ASizeTweenEndsExactlyOnTheStepThatPassesItsDuration) {
    auto& box = Box({0.f, 22.f});
    int callbacks = 0;
    int finished = 0;
    int cancelled = 0;
    eng::Tween tween = eng::TweenSize(box, {151.f, 22.f}, 0.5f);
    tween.OnComplete([&] { ++callbacks; });
    Await(tween, finished, cancelled).Forget();

    // The steps the engine takes: 1/70 s each, summed in double as the tween sums them.
    double elapsed = 0.0;
    int steps = 0;
    // On paper 0.5 s is 35 steps of 1/70 s, but rounding may leave the sum just under 0.5 after 35
    // of them. Repeating the same sum finds the very step on which the tween must end, with no
    // fixed count.
    while (elapsed < 0.5) {
        Step();
        elapsed += kFrameDelta;
        ++steps;
        if (elapsed < 0.5) {
            const float t = static_cast<float>(elapsed / 0.5);
            EXPECT_FLOAT_EQ(box.SizeDelta().x, 151.f * (1.f - (1.f - t) * (1.f - t)))
                << "out-quad by default, step " << steps;
            EXPECT_EQ(callbacks, 0);
            EXPECT_TRUE(tween.IsActive());
        }
    }
    EXPECT_EQ(box.SizeDelta(), glm::vec2(151.f, 22.f)) << "the end value exactly";
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(tween.IsFinished());
    Step(10);
    EXPECT_EQ(callbacks, 1) << "once";
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(cancelled, 0);
    // A finished tween also leaves the engine's list, so ended tweens do not pile up there.
    EXPECT_EQ(engine().Tweens().Count(), 0u);
}

TEST_F(TweenTest, TimeScaleSlowsTweensUnlessTheyAskForUnscaledTime) {
    struct Case {
        bool unscaled;
        double secondsToEnd;
    };
    // At half speed a tween of 0.5 s needs 0.5 / 0.5 = 1 s of steps, or 0.5 s if it counts
    // unscaled time.
    for (const Case c : {Case{false, 1.0}, Case{true, 0.5}}) {
        SCOPED_TRACE(c.unscaled ? "unscaled" : "scaled");
        clock().SetTimeScale(0.5);
        auto& box = Box({0.f, 0.f});
        eng::Tween tween = eng::TweenSize(box, {10.f, 0.f}, 0.5f).SetUnscaled(c.unscaled);
        // Stopping two frames early and then taking three ends about one frame past the due time,
        // so rounding in the summed steps cannot decide the result.
        StepSeconds(c.secondsToEnd - 2 * kFrameDelta);
        EXPECT_TRUE(tween.IsActive());
        EXPECT_LT(box.SizeDelta().x, 10.f);
        StepSeconds(3 * kFrameDelta);
        EXPECT_TRUE(tween.IsFinished());
        EXPECT_EQ(box.SizeDelta().x, 10.f);
    }
}

TEST_F(TweenTest, AKilledTweenOrOneWhoseObjectIsDestroyedWritesNothingMore) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "object destroyed" : "killed");
        auto& box = Box({0.f, 0.f});
        int callbacks = 0;
        int finished = 0;
        int cancelled = 0;
        eng::Tween tween = eng::TweenSize(box, {100.f, 0.f}, 0.5f);
        tween.OnComplete([&] { ++callbacks; });
        Await(tween, finished, cancelled).Forget();
        Step(5);
        // Remembered so that the steps after a kill can be shown to leave the box where it was,
        // part of the way to 100.
        const float reached = box.SizeDelta().x;
        EXPECT_GT(reached, 0.f);
        if (destroy) {
            eng::Destroy(box.GetObject());
        } else {
            tween.Kill();
            EXPECT_EQ(cancelled, 1) << "the awaiter ends at the kill";
        }
        Step(60);
        // The box may be read in the killed case alone; in the other it went away with its object
        // and the reference is dead.
        if (!destroy) {
            EXPECT_EQ(box.SizeDelta().x, reached);
        }
        EXPECT_TRUE(tween.IsKilled());
        EXPECT_EQ(callbacks, 0);
        EXPECT_EQ(finished, 0);
        EXPECT_EQ(cancelled, 1);
        EXPECT_EQ(engine().Tweens().Count(), 0u);
    }
}

TEST_F(TweenTest, KillTweensEndsEveryTweenOfTheObjectOnly) {
    auto& a = Box();
    auto& b = Box();
    auto first = eng::TweenSize(a, {5.f, 5.f}, 1.f);
    auto second = eng::TweenScale(a.GetTransform(), 2.f, 1.f);
    float owned = 0.f;
    // A value tween writes through a function and has no target to show whose it is, so the last
    // argument ties it to the object of a.
    auto third = eng::TweenValue(
        0.f, 1.f, 1.f, [&](float v) { owned = v; }, &a.GetObject());
    auto other = eng::TweenSize(b, {5.f, 5.f}, 1.f);
    // Tweens are matched by object, not by component: one on the box, one on its transform and one
    // tied to the object make 3.
    EXPECT_EQ(eng::KillTweens(a.GetObject()), 3);
    EXPECT_TRUE(first.IsKilled());
    EXPECT_TRUE(second.IsKilled());
    EXPECT_TRUE(third.IsKilled());
    EXPECT_TRUE(other.IsActive());
    Step();
    EXPECT_EQ(owned, 0.f);
    EXPECT_GT(b.SizeDelta().x, 0.f);
}

TEST_F(TweenTest, AZeroDurationEndsOnItsFirstStepAndTheLaterWriteWins) {
    auto& box = Box({0.f, 0.f});
    eng::Tween slow = eng::TweenSize(box, {100.f, 0.f}, 1.f);
    eng::Tween instant = eng::TweenSize(box, {7.f, 0.f}, 0.f);
    // Both tweens write x in this step, in the order they were made: the slow one sets a small
    // value and the instant one then replaces it with 7.
    Step();
    EXPECT_TRUE(instant.IsFinished());
    EXPECT_EQ(box.SizeDelta().x, 7.f) << "made later, written later";
    // Five more steps make six in all, or 6/70 of the slow tween's one second. Its result is eased
    // from the 0 it took as its start, not from the 7 left on the box by the other tween.
    Step(5);
    EXPECT_FLOAT_EQ(box.SizeDelta().x, 100.f * eng::Ease(eng::EaseKind::OutQuad, 6.f / 70.f))
        << "the slow one goes on from its own start";
    EXPECT_TRUE(slow.IsActive());
}

TEST_F(TweenTest, ReadyFormsStartFromThePropertyAsItStands) {
    auto& box = Box({0.f, 0.f});
    box.SetAnchoredPosition({10.f, 20.f});
    eng::Transform& t = box.GetTransform();
    t.SetLocalScale(glm::vec3(2.f));
    // With a duration of zero, one step takes x from 10 to 30; y has to stay at the 20 set above.
    auto x = eng::TweenAnchoredPositionX(box, 30.f, 0.f);
    auto scale = eng::TweenScale(t, 3.f, 0.2f).SetEase(eng::EaseKind::Linear);
    Step();
    EXPECT_EQ(box.AnchoredPosition(), glm::vec2(30.f, 20.f)) << "y kept";
    // One frame of 1/70 s is 1/14 of 0.2 s, so the linear scale has gone from 2 to about 2.071. A
    // tween starting from the default scale would fail here.
    EXPECT_FLOAT_EQ(t.LocalScale().y, 2.f + static_cast<float>(kFrameDelta / 0.2));
    StepSeconds(0.3);
    EXPECT_EQ(t.LocalScale(), glm::vec3(3.f));
    auto moved = eng::TweenPosition(t, {1.f, 2.f, 3.f}, 0.1f);
    StepSeconds(0.2);
    EXPECT_EQ(t.Position(), glm::vec3(1.f, 2.f, 3.f));
}

// Writes a line at each frame hook. The pointer has to be set before the world is stepped, because
// OnFrame writes through it.
class FrameNote : public eng::Component {
public:
    std::vector<std::string>* journal = nullptr;
    void OnFrame() override { journal->push_back("frame hook"); }
};

// Suspends until the frame phase of a step and adds its line when it is resumed there, which marks
// where the hooks' continuations run.
eng::Task<> NoteContinuation(std::vector<std::string>& j) {
    co_await eng::Yield(eng::Timing::Frame);
    j.push_back("frame continuation");
}

TEST_F(TweenTest, TheTweenPhaseRunsAfterTheFrameHooksAndBeforeTheirContinuations) {
    std::vector<std::string> j;
    world().CreateObject("note").AddComponent<FrameNote>().journal = &j;
    Step();  // the first frame starts the component
    // Drops what the starting frame wrote, so the comparison below covers exactly one step.
    j.clear();
    auto tween = eng::TweenValue(0.f, 1.f, 1.f, [&](float) { j.push_back("tween"); });
    NoteContinuation(j).Forget();
    Step();
    EXPECT_EQ(j, (std::vector<std::string>{"frame hook", "tween", "frame continuation"}));
}

}  // namespace
