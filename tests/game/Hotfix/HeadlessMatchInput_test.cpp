/*
 * Checks the text script that feeds seats in a headless match. ParseInput turns the text into
 * timed lines or throws a DriverError, SeatInput plays a seat's lines back as per-frame input and
 * due hits, and MatchHash folds bytes into a 64-bit value. SeatInput keeps state between calls, so
 * the times given to it here only move forward.
 */
#include "Hotfix/HeadlessMatchInput.h"

#include <gtest/gtest.h>

#include <string>

#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/HeadlessMatch.h"
#include "engine/ui/driver.h"

namespace {

using namespace Marrowfen::Quillory;
using namespace Marrowfen::Quillory::HeadlessMatch;

constexpr int Bit(int n) {
    return 1 << n;
}

TEST(HarnessInput, ALineThatDoesNotReadNamesItsFileLineAndReason) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"x 1 move 1 0", "demo.input:1: bad time \"x\""},
        {"# fine\n1 0 move 1 0", "demo.input:2: bad seat"},
        {"1 1", "demo.input:1: missing field"},
        {"1 1 move 1", "demo.input:1: move needs 2 numbers"},
        {"1 1 fly 1 2", "demo.input:1: unknown field \"fly\""},
        {"1 1 dive maybe", "demo.input:1: dive needs on or off"},
        {"1 1 hit", "demo.input:1: hit needs an amount"},
        {"1 1 hit 10 from 2", "demo.input:1: hit takes \"by SEAT\""},
        {"1 1 idle now", "demo.input:1: unexpected \"now\""},
        {"-1 1 idle", "demo.input:1: bad time \"-1\""},
    };
    for (const Case& c : cases) {
        try {
            ParseInput(c.text, "demo.input");
            // Reached only when nothing was thrown, meaning that ParseInput accepted a bad line.
            ADD_FAILURE() << c.text;
        } catch (const eng::ui::DriverError& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.text;
        }
    }
}

TEST(HarnessInput, LinesHoldFromTheirTimeAndOneFrameBitsLastOneFrame) {
    const auto lines = ParseInput(
        "0 1 move 1 0   # walk\n"
        "2 1 shot 0 1\n"
        "3 1 dive on\n"
        "3 1 prepare\n"
        "4 1 dive off\n"
        "5 1 idle\n"
        "5 1 cast\n"
        "6 2 hit 500 by 1\n",
        "demo.input");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[7].attacker, 1);
    EXPECT_EQ(lines[7].amount, 500);

    // Takes the seven lines of seat 1 and leaves out the hit, which belongs to seat 2.
    SeatInput seat({lines.begin(), lines.begin() + 7});
    EXPECT_TRUE(seat.NamesSeat());
    InputData in = seat.Next(0.0);
    EXPECT_EQ(in.MoveJoy, glm::vec2(1.f, 0.f));
    EXPECT_EQ(in.NewOptMask, 0);
    in = seat.Next(2.0);
    EXPECT_EQ(in.ShotJoy, glm::vec2(0.f, 1.f));
    EXPECT_EQ(in.NewOptMask, Bit(StaticValue::NewOptMaskShoting));
    in = seat.Next(3.01);
    // The shot from 2 s is still held, but its bit stays out while the dive is on.
    EXPECT_EQ(in.NewOptMask, Bit(StaticValue::NewOptMaskDivePressing) |
                                 Bit(StaticValue::NewOptMaskSkillPreparing));
    in = seat.Next(3.02);
    // Prepare was used up by the call at 3.01, so only the dive is left.
    EXPECT_EQ(in.NewOptMask, Bit(StaticValue::NewOptMaskDivePressing));
    in = seat.Next(4.0);
    // With the dive off the held shot shows again, without a new shot line.
    EXPECT_EQ(in.NewOptMask, Bit(StaticValue::NewOptMaskShoting));
    in = seat.Next(5.0);
    // Both lines at 5 s take effect in one call: idle drops the held move and shot, while cast
    // still sets its bit.
    EXPECT_EQ(in.MoveJoy, glm::vec2(0.f));
    EXPECT_EQ(in.NewOptMask, Bit(StaticValue::NewOptMaskSkillStart));
    EXPECT_EQ(seat.Next(5.1), InputData{});

    // Hit lines alone do not drive a seat; each is handed out once.
    SeatInput hits({lines[7]});
    EXPECT_FALSE(hits.NamesSeat());
    EXPECT_TRUE(hits.DueHits(5.9).empty());
    // A hit is due at exactly its own time, not just after it.
    EXPECT_EQ(hits.DueHits(6.0).size(), 1u);
    EXPECT_TRUE(hits.DueHits(7.0).empty());
}

TEST(HarnessInput, TheHashIsFnv1aOverLittleEndianBytes) {
    MatchHash empty;
    EXPECT_EQ(empty.Value(), 0xcbf29ce484222325ull);
    MatchHash a;
    a.AddBytes("a", 1);
    EXPECT_EQ(a.Value(), 0xaf63dc4c8601ec8cull);
    MatchHash i;
    // The lowest byte, 0x61 or 'a', must be hashed first, and exactly four bytes in all.
    i.AddInt(0x64636261);  // "abcd"
    MatchHash s;
    s.AddBytes("abcd", 4);
    EXPECT_EQ(i.Value(), s.Value());
}

}  // namespace
