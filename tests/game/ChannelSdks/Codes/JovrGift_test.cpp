/*
 * Redeems gift codes through the manager and checks the code, status and text that reach the
 * callback. A scenario decides whether the simulated store accepts, refuses, delays or ignores a
 * code; Redeem then starts the request and frames are stepped until the result is filled. The
 * tests never start the channel up, so a redemption has to work without that.
 */
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "ChannelSdks/Sim/Scenario.h"
#include "Hotfix/ChannelSdkMgr.h"
#include "tests/game/ChannelSdks/Codes/JovrTestSupport.h"

using ChannelSdks::Sim::ParseScenario;
using Marrowfen::Quillory::ChannelSdkMgr;
using Marrowfen::Quillory::JOVR;

namespace {

using GiftResult = std::tuple<int, std::string, std::string>;

class JovrGift : public platform_test::PlatformTest {
public:
    ~JovrGift() override {
        // Waits that still poll end with the engine before the manager goes.
        ChannelSdks::ResetSdks();
        // Members are destroyed after this body, so mgr still exists while the old engine is torn
        // down.
        Rebuild(DefaultOptions());
    }

    // The callback writes through a reference, so the optional must stay alive until the answer
    // arrives. While it is empty, no answer has come.
    void Redeem(const std::string& code, std::optional<GiftResult>& out) {
        mgr.ActiveSdkGift(code, [&out](int c, const std::string& m,
                                       const std::string& t) { out.emplace(c, m, t); })
            .Forget();
    }

    ChannelSdkMgr mgr{std::make_unique<JOVR>()};
};

// GOOD is accepted, OLD is refused with its own code and message, and other codes fall to the
// default failure.
const char* kGifts = R"({"gift": {"accepted": {"GOOD": "FERROWICK"},
                                  "refused": {"OLD": {"code": 4010, "message": "expired"}},
                                  "default": {"answer": "fail", "code": 4004, "message": "invalid"},
                                  "afterFrames": 2}})";

}  // namespace

TEST_F(JovrGift, AcceptedRefusedAndUnknownCodesReachTheCallback) {
    Install(ParseScenario(kGifts, "t"));
    struct Case {
        const char* code;
        GiftResult expected;
    };
    // An accepted code yields 200 and the store's text. A refusal keeps the store's code and
    // message but reports "Failed", as with 4010 and "expired".
    const Case cases[] = {
        {"GOOD", {200, "Success", "FERROWICK"}},
        {"OLD", {4010, "Failed", "expired"}},
        {"???", {4004, "Failed", "invalid"}},
    };
    for (const Case& c : cases) {
        std::optional<GiftResult> got;
        Redeem(c.code, got);
        ASSERT_TRUE(StepUntil([&] { return got.has_value(); }, 20)) << c.code;
        EXPECT_EQ(*got, c.expected) << c.code;
    }
    const auto checks = sim->CallsOf("aux", "CheckGiftCode");
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0].Arg("deviceId"), engine().Device().DeviceUniqueIdentifier());
    EXPECT_EQ(checks[0].Arg("code"), "GOOD");
}

TEST_F(JovrGift, AnAnswerFromAWorkerThreadIsHandedOver) {
    Install(ParseScenario(R"({"gift": {"accepted": {"GOOD": "G"}, "thread": "worker"}})", "t"));
    std::optional<GiftResult> got;
    Redeem("GOOD", got);
    // Worker threads run on their own time: the check waits for them.
    ASSERT_TRUE(StepUntil(
        [&] {
            // Joining at each check leaves only frames to wait for, not thread timing.
            sim->JoinWorkers();
            return got.has_value();
        },
        50));
    EXPECT_EQ(*got, GiftResult(200, "Success", "G"));
}

TEST_F(JovrGift, TwoRedemptionsInFlightEachGetTheirOwnAnswer) {
    Install(ParseScenario(R"({"gift": {"accepted": {"GOOD": "G"},
                                       "refused": {"BAD": {"code": 7, "message": "no"}},
                                       "afterSeconds": 0.5, "thread": "worker"}})",
                          "t"));
    std::optional<GiftResult> good, bad;
    Redeem("GOOD", good);
    // Sent while the first is still waiting out its half second, so answers kept in one shared
    // place would get mixed up.
    Redeem("BAD", bad);
    ASSERT_TRUE(StepUntil(
        [&] {
            sim->JoinWorkers();
            return good.has_value() && bad.has_value();
        },
        200));
    EXPECT_EQ(*good, GiftResult(200, "Success", "G"));
    EXPECT_EQ(*bad, GiftResult(7, "Failed", "no"));
}

TEST_F(JovrGift, ASilentStoreTimesOutAtFifteenSecondsAndTheNextRedemptionWorks) {
    Install(ParseScenario(R"({"gift": {"accepted": {"GOOD": "G"},
                                       "default": {"answer": "never"}}})",
                          "t"));
    std::optional<GiftResult> silent;
    const double start = Now();
    // This code is not in the accepted list, so it gets the silent default; GOOD would still be
    // answered.
    Redeem("UNHEARD", silent);
    ASSERT_TRUE(StepUntil([&] { return silent.has_value(); }, 2000));
    EXPECT_NEAR(Now() - start, 15.0, 0.05);
    EXPECT_EQ(*silent, GiftResult(-1, "Failed", "timeout"));
    EXPECT_EQ(CountLogs(eng::LogType::Warning, "[JOVR] Gift check timeout"), 1);
    std::optional<GiftResult> next;
    // Uses the same manager, showing that a timed-out check does not block the next one.
    Redeem("GOOD", next);
    ASSERT_TRUE(StepUntil([&] { return next.has_value(); }, 20));
    EXPECT_EQ(*next, GiftResult(200, "Success", "G"));
}

TEST_F(JovrGift, TheWaitLimitIsASetting) {
    // Set before the redemption, which must then give up at 2 seconds instead of 15.
    ChannelSdks::MutableSdkSettings().giftCheckTimeoutSeconds = 2.0;
    Install(ParseScenario(R"({"gift": {"default": {"answer": "never"}}})", "t"));
    std::optional<GiftResult> got;
    const double start = Now();
    Redeem("X", got);
    ASSERT_TRUE(StepUntil([&] { return got.has_value(); }, 500));
    EXPECT_NEAR(Now() - start, 2.0, 0.05);
}

TEST_F(JovrGift, ADisposedChannelStillAsksAndWaits) {
    Install(ParseScenario(kGifts, "t"));
    // Released before the redemption, which still succeeds, unlike an advert request on a disposed
    // channel.
    mgr.Release();
    std::optional<GiftResult> got;
    Redeem("GOOD", got);
    ASSERT_TRUE(StepUntil([&] { return got.has_value(); }, 20));
    EXPECT_EQ(std::get<0>(*got), 200);
}
