/*
 * Checks what ChannelSdkMgr adds between game callbacks and the channel it owns. An advert request
 * is answered true at once when the ad-free item is owned; otherwise the channel is awaited, and
 * an error becomes false. Disposal ends a running show with no answer, and gift text is split into
 * a code and two strings. Calls run up to their first wait before returning, so the tests tell
 * what is set straight after a call from what needs a Step. The fake channel leaves each advert
 * open until the test completes it.
 */
#include "Hotfix/ChannelSdkMgr.h"

#include <gtest/gtest.h>

#include <optional>

#include "Hotfix/SdkChannel/DefaultChannelSdk.h"
#include "engine/core/errors.h"
#include "tests/game/ChannelSdks/PlatformTestSupport.h"

using Marrowfen::Quillory::ChannelSdkBase;
using Marrowfen::Quillory::ChannelSdkMgr;
using Marrowfen::Quillory::DefaultChannelSdk;

namespace {

// A channel whose adverts wait for the test to answer them.
class FakeChannel : public ChannelSdkBase {
public:
    int asked = 0;
    bool throwOnShow = false;
    std::string giftAnswer;
    // Holds the latest advert only, as each Show replaces it; it is null until a show has got past
    // the throw.
    std::shared_ptr<eng::CompletionSource<bool>> pending;

    eng::Task<bool> ShowRewardAdAsync(eng::CancellationToken) override { return Show(); }
    eng::Task<bool> ShowSdkMidgameAdAsync(eng::CancellationToken) override { return Show(); }
    eng::Task<std::string> ActiveSdkGift(std::string, eng::CancellationToken) override {
        co_await eng::NextFrame();
        co_return giftAnswer;
    }

    eng::Task<bool> Show() {
        // The disposed check comes before the counter, so a show on a disposed channel is not
        // counted, while one that fails through throwOnShow is.
        CheckDisposed();
        ++asked;
        if (throwOnShow)
            throw std::runtime_error("channel broke");
        pending = std::make_shared<eng::CompletionSource<bool>>();
        // The local copy keeps this advert's source alive during the wait, even if a later Show
        // replaces pending.
        auto source = pending;
        const bool result = co_await source->GetTask();
        co_return result;
    }

protected:
    // Cancelling the open advert wakes the coroutine waiting on it, which would otherwise never
    // finish.
    void OnDisposed() override {
        if (pending)
            pending->TrySetCanceled();
    }
};

class ChannelSdkMgrTest : public platform_test::PlatformTest {
public:
    ChannelSdkMgrTest() {
        auto owned = std::make_unique<FakeChannel>();
        // The raw pointer is taken before ownership moves into the manager. It stays valid after
        // Release, which disposes the channel without deleting it, but not after mgr.reset().
        channel = owned.get();
        mgr.emplace(std::move(owned));
        // Item 5 is the ad-free item; any other id reports 0, so asking for the wrong item would
        // show up as not owned. The source is static and captures this, hence the reset in the
        // destructor.
        ChannelSdkMgr::SetItemNumSource([this](int id) { return id == 5 ? adFree : 0; });
    }
    ~ChannelSdkMgrTest() override { ChannelSdkMgr::SetItemNumSource(nullptr); }

    using AdCall = eng::Task<> (ChannelSdkMgr::*)(std::function<void(bool)>);

    int adFree = 0;
    FakeChannel* channel = nullptr;
    std::optional<ChannelSdkMgr> mgr;
};

// Both advert entry points share one signature, so the tests loop over them and hold them to the
// same rules.
const ChannelSdkMgrTest::AdCall kAdCalls[] = {&ChannelSdkMgr::ShowSdkRewardAdAsync,
                                              &ChannelSdkMgr::ShowSdkMidgameAdAsync};

}  // namespace

TEST_F(ChannelSdkMgrTest, OwningTheAdFreeItemAnswersTrueBeforeReturningAndNeverAsksTheChannel) {
    adFree = 1;
    for (AdCall call : kAdCalls) {
        std::optional<bool> answer;
        ((*mgr).*call)([&](bool r) { answer = r; }).Forget();
        EXPECT_EQ(answer, true);
    }
    // The item is checked before the channel is used, so a disposed channel makes no difference to
    // an owner of the item.
    mgr->Release();
    for (AdCall call : kAdCalls) {
        std::optional<bool> answer;
        ((*mgr).*call)([&](bool r) { answer = r; }).Forget();
        EXPECT_EQ(answer, true) << "also after Release";
    }
    EXPECT_EQ(channel->asked, 0);
}

TEST_F(ChannelSdkMgrTest, WithoutTheItemTheChannelDecides) {
    for (AdCall call : kAdCalls) {
        for (bool channelSays : {true, false}) {
            std::optional<bool> answer;
            ((*mgr).*call)([&](bool r) { answer = r; }).Forget();
            EXPECT_FALSE(answer.has_value());
            // Completing the source resumes the channel and the manager on the spot, so the
            // callback has run by the next line without a Step.
            channel->pending->TrySetResult(channelSays);
            EXPECT_EQ(answer, channelSays);
        }
    }
    // Two entry points times two answers gives four requests, none of them served without the
    // channel.
    EXPECT_EQ(channel->asked, 4);
}

TEST_F(ChannelSdkMgrTest, ANullCallbackStillRunsTheAdvert) {
    mgr->ShowSdkRewardAdAsync(nullptr).Forget();
    ASSERT_EQ(channel->asked, 1);
    channel->pending->TrySetResult(true);
    // One more frame leaves room for a failure inside the forgotten task to reach the log.
    Step();
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 0);
}

TEST_F(ChannelSdkMgrTest, AChannelErrorAnswersFalseWithOneErrorLine) {
    channel->throwOnShow = true;
    for (AdCall call : kAdCalls) {
        std::optional<bool> answer;
        ((*mgr).*call)([&](bool r) { answer = r; }).Forget();
        EXPECT_EQ(answer, false);
    }
    // One line per failed call. The next check finds the exception's text in both, so no other
    // error line is among them.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 2);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "channel broke"), 2);
}

TEST_F(ChannelSdkMgrTest, DisposalDuringAShowEndsItWithoutAnAnswer) {
    std::optional<bool> answer;
    mgr->ShowSdkRewardAdAsync([&](bool r) { answer = r; }).Forget();
    // Release disposes the channel, whose OnDisposed cancels the open advert. The manager must
    // treat that cancellation neither as a false answer nor as an error.
    mgr->Release();
    Step(3);
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(logs().Count(eng::LogType::Error) + logs().Count(eng::LogType::Exception), 0);
}

TEST_F(ChannelSdkMgrTest, ASecondCloudSyncEndsTheFirstWaitAndOnlyTheLastRunsOut) {
    bool firstDone = false;
    bool secondDone = false;
    // The coroutine gets its state as parameters because captures live in the lambda object, not
    // in the coroutine; the references point to test locals that outlast the wait.
    auto sync = [](ChannelSdkMgr& m, bool& done) -> eng::Task<> {
        co_await m.SynchronizeDataToCloudAsync();
        done = true;
    };
    sync(*mgr, firstDone).Forget();
    StepSeconds(10.0);
    sync(*mgr, secondDone).Forget();
    const std::int64_t called = clock().FrameCount();
    ASSERT_TRUE(StepUntil([&] { return firstDone; }, 5));
    // The first wait ends one or two frames after the second call: soon, but not inside the call
    // itself.
    EXPECT_LE(clock().FrameCount() - called, 2);
    EXPECT_GE(clock().FrameCount() - called, 1);
    const double afterFirst = clock().Time();
    // The second wait lasts about 61 s from its own start. At 60.5 s it is still open, and the 0.1
    // tolerance below covers the frame or two by which afterFirst lags behind the call.
    StepSeconds(60.5);
    EXPECT_FALSE(secondDone);
    ASSERT_TRUE(StepUntil([&] { return secondDone; }, 100));
    EXPECT_NEAR(clock().Time() - afterFirst, 61.0, 0.1);
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 0);
}

TEST_F(ChannelSdkMgrTest, ReleaseTwiceThenPauseThrowsAndInitSdkEndsWithTheDisposedError) {
    mgr->OnApplicationPause(true);
    mgr->Release();
    // A second Release must be harmless; only real use of the channel afterwards throws.
    mgr->Release();
    EXPECT_TRUE(channel->IsDisposed());
    try {
        mgr->OnApplicationPause(false);
        ADD_FAILURE() << "no error after Release";
    } catch (const eng::ObjectDisposedError& e) {
        // The error names the base class, not FakeChannel, because the disposed check belongs to
        // the base.
        EXPECT_STREQ(e.what(), "ChannelSdkBase");
    }
    std::exception_ptr failure;
    auto run = [](ChannelSdkMgr& m, std::exception_ptr& out) -> eng::Task<> {
        try {
            co_await m.InitSdk();
        } catch (...) {
            out = std::current_exception();
        }
    };
    run(*mgr, failure).Forget();
    // No Step is needed: InitSdk fails before its first wait. That is also why the start line is
    // logged and the end line is not.
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), eng::ObjectDisposedError);
    EXPECT_EQ(CountLogs("-----ChannelSdkMgr.InitSdk--Start-"), 1);
    EXPECT_EQ(CountLogs("-----ChannelSdkMgr.InitSdk--End-"), 0);
}

TEST_F(ChannelSdkMgrTest, InitAndLoginTakeOneFrameBetweenTheirLogLines) {
    bool done = false;
    auto run = [](ChannelSdkMgr& m, bool& d) -> eng::Task<> {
        co_await m.InitSdk();
        co_await m.LoginSdk();
        d = true;
    };
    run(*mgr, done).Forget();
    EXPECT_EQ(CountLogs("-----ChannelSdkBase.InitSdkAsync--Start-"), 1);
    EXPECT_EQ(CountLogs("-----ChannelSdkBase.InitSdkAsync--End-"), 0);
    // This one frame ends the initialisation and, within the same frame, carries on into the login
    // up to its own wait; the next frame completes the login.
    Step();
    EXPECT_EQ(CountLogs("-----ChannelSdkMgr.InitSdk--End-"), 1);
    EXPECT_EQ(CountLogs("-----ChannelSdkBase.LoginSdkAsync--Start-"), 1);
    Step();
    EXPECT_TRUE(done);
    EXPECT_EQ(CountLogs("-----ChannelSdkMgr.LoginSdk--End-"), 1);
}

TEST_F(ChannelSdkMgrTest, GiftAnswersBecomeTheirCallbackValues) {
    struct Case {
        std::string answer;
        int code;
        std::string message;
        std::string third;
    };
    // An answer reads code#message#third. Parts beyond the third are ignored, so a#b yields a, and
    // an empty third part is kept. Fewer than three parts, a code that is not a number, or one too
    // large for an int such as 99999999999 gives -1, a fixed message and the code the player
    // typed.
    const Case cases[] = {
        {"200#Success#G", 200, "Success", "G"},
        {"7#Failed#m", 7, "Failed", "m"},
        {"7#Failed#", 7, "Failed", ""},
        {"200#Success#a#b", 200, "Success", "a"},
        {"-5#Failed#x", -5, "Failed", "x"},
        {"abc", -1, "Unknown error", "CODE"},
        {"", -1, "Unknown error", "CODE"},
        {"x#y#z", -1, "Unknown error", "CODE"},
        {"99999999999#a#b", -1, "Unknown error", "CODE"},
        {"1#only-two", -1, "Unknown error", "CODE"},
    };
    for (const Case& c : cases) {
        channel->giftAnswer = c.answer;
        std::optional<std::tuple<int, std::string, std::string>> got;
        mgr->ActiveSdkGift("CODE", [&](int code, const std::string& m,
                                       const std::string& t) { got.emplace(code, m, t); })
            .Forget();
        // The fake waits one frame before it answers, so the callback cannot have run before this
        // step.
        Step(2);
        ASSERT_TRUE(got.has_value()) << c.answer;
        EXPECT_EQ(*got, std::make_tuple(c.code, c.message, c.third)) << c.answer;
    }
}

TEST_F(ChannelSdkMgrTest, TheBaseChannelsEmptyGiftAnswerIsAFailure) {
    DefaultChannelSdk* base = nullptr;
    {
        auto owned = std::make_unique<DefaultChannelSdk>();
        base = owned.get();
        // This destroys the fake channel along with the manager, so the fixture's channel pointer
        // must not be used from here on.
        mgr.reset();
        mgr.emplace(std::move(owned));
    }
    std::optional<int> code;
    std::string third;
    mgr->ActiveSdkGift("TYPED",
                       [&](int c, const std::string&, const std::string& t) {
                           code = c;
                           third = t;
                       })
        .Forget();
    EXPECT_FALSE(code.has_value());
    Step(2);
    EXPECT_EQ(code, -1);
    // The base channel's empty answer takes the failure path, which hands back the typed text as
    // the third value.
    EXPECT_EQ(third, "TYPED");
    ASSERT_NE(base, nullptr);
}

TEST_F(ChannelSdkMgrTest, TheDefaultChannelWarnsAndAnswersFalseAfterOneFrame) {
    mgr.reset();
    mgr.emplace(std::make_unique<DefaultChannelSdk>());
    std::optional<bool> reward, midgame;
    mgr->ShowSdkRewardAdAsync([&](bool r) { reward = r; }).Forget();
    mgr->ShowSdkMidgameAdAsync([&](bool r) { midgame = r; }).Forget();
    // Even a channel without adverts answers a frame later, never inside the call. Both requests
    // wait side by side, so a single Step finishes them.
    EXPECT_FALSE(reward.has_value());
    Step();
    EXPECT_EQ(reward, false);
    EXPECT_EQ(midgame, false);
    EXPECT_EQ(CountLogs(eng::LogType::Warning, "[DefaultChannel] 暂无广告渠道，激励视频播放失败"),
              1);
    EXPECT_EQ(CountLogs(eng::LogType::Warning, "[DefaultChannel] 暂无广告渠道，插屏视频播放失败"),
              1);
}
