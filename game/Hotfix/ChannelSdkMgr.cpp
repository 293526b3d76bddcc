/*
 * Passes adverts, gift codes, login and cloud sync to one channel object and turns advert and gift
 * outcomes into callback values. Both advert calls share one coroutine, which checks the installed
 * item count before it reaches the channel. Advert and gift errors are logged and become a failure
 * answer, while start-up and sync errors go on to whoever awaits. The manager must outlive its
 * tasks, since they reach the channel by reference or through the manager.
 */
#include "Hotfix/ChannelSdkMgr.h"

#include <charconv>
#include <vector>

#include "ChannelSdks/Codes/JOVR.h"
#include "engine/core/errors.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {
// Built on first use and shared by all managers, so a count can be installed before any manager
// exists.
std::function<int(int)>& ItemNumSource() {
    static std::function<int(int)> source;
    return source;
}

using ShowAdCall = eng::Task<bool> (ChannelSdkBase::*)(eng::CancellationToken);

// One advert through the channel. A channel error becomes a logged false, so every caller hears
// back; only a cancellation (the channel disposed at quit) ends without an answer.
eng::Task<> ShowAdAsync(ChannelSdkBase& channel, ShowAdCall show, const char* failureLog,
                        std::function<void(bool)> mResult) {
    if (ChannelSdkMgr::GetItemNum(ChannelSdkMgr::kAdFreeItemId) >= 1) {
        if (mResult)
            mResult(true);
        co_return;
    }
    bool result = false;
    try {
        result = co_await (channel.*show)(eng::CancellationToken::None());
    } catch (const eng::OperationCanceled&) {
        throw;
    } catch (const std::exception& error) {
        eng::LogError(failureLog + eng::ExceptionText(error));
        result = false;
    }
    // Called outside the try, so an exception from the callback is not logged as an advert failure
    // and cannot cause a second answer.
    if (mResult)
        mResult(result);
}
}  // namespace

ChannelSdkMgr::ChannelSdkMgr() : mCurChannelSdk(std::make_unique<JOVR>()) {}

ChannelSdkMgr::ChannelSdkMgr(std::unique_ptr<ChannelSdkBase> channel)
    : mCurChannelSdk(std::move(channel)) {}

ChannelSdkMgr::~ChannelSdkMgr() = default;

void ChannelSdkMgr::SetItemNumSource(std::function<int(int)> source) {
    ItemNumSource() = std::move(source);
}

int ChannelSdkMgr::GetItemNum(int itemId) {
    const auto& source = ItemNumSource();
    return source ? source(itemId) : 0;
}

eng::Task<> ChannelSdkMgr::InitSdk() {
    eng::LogInfo("-----ChannelSdkMgr.InitSdk--Start-");
    co_await mCurChannelSdk->InitSdkAsync(eng::CancellationToken::None());
    eng::LogInfo("-----ChannelSdkMgr.InitSdk--End-");
}

eng::Task<> ChannelSdkMgr::LoginSdk() {
    eng::LogInfo("-----ChannelSdkMgr.LoginSdk--Start-");
    co_await mCurChannelSdk->LoginSdkAsync(eng::CancellationToken::None());
    eng::LogInfo("-----ChannelSdkMgr.LoginSdk--End-");
}

void ChannelSdkMgr::OnApplicationPause(bool pauseStatus) {
    mCurChannelSdk->OnApplicationPause(pauseStatus);
}

eng::Task<> ChannelSdkMgr::ShowSdkRewardAdAsync(std::function<void(bool)> mResult) {
    return ShowAdAsync(*mCurChannelSdk, &ChannelSdkBase::ShowRewardAdAsync,
                       "[ChannelSdkMgr] 激励视频失败: ", std::move(mResult));
}

eng::Task<> ChannelSdkMgr::ShowSdkMidgameAdAsync(std::function<void(bool)> mResult) {
    return ShowAdAsync(*mCurChannelSdk, &ChannelSdkBase::ShowSdkMidgameAdAsync,
                       "[ChannelSdkMgr] 插屏广告失败: ", std::move(mResult));
}

std::tuple<int, std::string, std::string> ChannelSdkMgr::ParseGiftAnswer(
    const std::string& answer, const std::string& inCode) {
    // Splits on each '#' and keeps empty parts: "7#Gems##x" gives 7, Gems, an empty text and x, so
    // the result is (7, Gems, empty). Without a '#' there is one part, too few for a result.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t hash = answer.find('#', start);
        parts.push_back(
            answer.substr(start, hash == std::string::npos ? std::string::npos : hash - start));
        if (hash == std::string::npos)
            break;
        start = hash + 1;
    }
    if (parts.size() >= 3) {
        const std::string& first = parts[0];
        const char* begin = first.data();
        const char* end = first.data() + first.size();
        // std::from_chars accepts a minus sign but no plus, so a leading plus is stepped over
        // first.
        if (begin != end && *begin == '+')
            ++begin;
        int code = 0;
        auto [ptr, ec] = std::from_chars(begin, end, code);
        // "12a" stops before the end, a number beyond int reports an error, and an empty part or a
        // lone plus has no digits; all of these fall through to -1.
        if (ec == std::errc() && ptr == end && begin != end)
            return {code, parts[1], parts[2]};
    }
    return {-1, "Unknown error", inCode};
}

eng::Task<> ChannelSdkMgr::ActiveSdkGift(std::string inCode, GiftCallback mResult) {
    std::string answer;
    bool failed = false;
    try {
        answer = co_await mCurChannelSdk->ActiveSdkGift(inCode, eng::CancellationToken::None());
    } catch (const eng::OperationCanceled&) {
        throw;
    } catch (const std::exception& error) {
        eng::LogError("[ChannelSdkMgr] 礼包码兑换失败: " + eng::ExceptionText(error));
        failed = true;
    }
    auto [code, message, third] =
        failed ? std::tuple<int, std::string, std::string>(-1, "Unknown error", inCode)
               : ParseGiftAnswer(answer, inCode);
    if (mResult)
        mResult(code, message, third);
}

eng::Task<> ChannelSdkMgr::SynchronizeDataToCloudAsync() {
    co_await mCurChannelSdk->SynchronizeDataToCloudAsync(eng::CancellationToken::None());
    ResetToken();
    // ResetToken has just filled mCts, so it can be dereferenced. The token is taken before the
    // wait because a later sync replaces the source.
    const eng::CancellationToken token = mCts->Token();
    co_await eng::SuppressCancellation(eng::Delay(61.0, eng::DelayKind::Scaled, token));
}

void ChannelSdkMgr::ResetToken() {
    // Cancelling the old source ends the wait of an earlier sync, so only the newest wait keeps
    // running. The first call finds no source and goes straight to making one.
    if (mCts && !mCts->IsCancellationRequested()) {
        mCts->Cancel();
        mCts->Dispose();
        mCts.reset();
    }
    mCts.emplace();
}

void ChannelSdkMgr::Release() {
    mCurChannelSdk->Dispose();
}

}  // namespace Marrowfen::Quillory
