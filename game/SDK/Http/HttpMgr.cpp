/*
 * Runs requests strictly one after another from the main thread. SendRequest starts a request at
 * once when none is current and queues it otherwise; OnUpdate, called by the updater, polls the
 * flags set by the current request's worker, delivers its answer and starts the next one on a
 * later tick. An exception on that path drops the current request and the whole queue before it is
 * passed on.
 */
#include "SDK/Http/HttpMgr.h"

#include <fmt/format.h>

#include "SDK/Event/Define.h"
#include "SDK/Event/EventCenter.h"
#include "SDK/Http/HttpLog.h"
#include "SDK/Updater.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace GameBase {

std::string HttpFramePrefix() {
    eng::Engine* engine = eng::Engine::Current();
    return std::to_string(engine != nullptr ? engine->Clock().FrameCount() : 0);
}

std::string HttpLogPrefix() {
    eng::Engine* engine = eng::Engine::Current();
    const float time = engine != nullptr ? static_cast<float>(engine->Clock().Time()) : 0.f;
    return HttpFramePrefix() + " Time.time=" + fmt::format("{}", time);
}

HttpMgr::HttpMgr() {
    EnsureCurlGlobalInit();
    Updater::Instance().RegisterUpdate(ENG_METHOD(this, &HttpMgr::OnUpdate));
}

HttpMgr::~HttpMgr() = default;

void HttpMgr::StartCurrent() {
    eng::LogInfo(HttpLogPrefix() + "-->>>>>>>-发送消息---" + curMethod->Param.Url +
                 "--参数=" + curMethod->Param.FormatParam);
    curMethod->Execute();
}

void HttpMgr::SendRequest(HttpParam param) {
    param.Type = MethodType::POST;
    auto method = std::make_shared<HttpPOST>(std::move(param), RequestIndex());
    if (curMethod) {
        waitingQueue.push_back(std::move(method));
        return;
    }
    curMethod = method;
    try {
        StartCurrent();
    } catch (...) {
        // A request that never started must not stay current and block the queue.
        curMethod.reset();
        throw;
    }
    // Set after a successful start, so a refused address sends no event.
    isSending = true;
    EventCenter::Instance().SendEvent<>(Define::EvtId_OnWebSendRequest);
}

void HttpMgr::AbortThread() {
    if (curMethod) {
        curMethod->AbortThread();
    }
}

void HttpMgr::OnUpdate(float /*delta*/) {
    try {
        if (curMethod) {
            // The acquire load pairs with the worker's store, so responsedJson is complete once
            // the flag reads true.
            if (curMethod->IsResponsed.load(std::memory_order_acquire)) {
                // curMethod stays set during delivery, so a request sent from inside it is queued
                // and not started.
                curMethod->HandlerResponsed();
                curMethod.reset();
            } else if (curMethod->HasException.load(std::memory_order_acquire)) {
                curMethod->ThrowException();
            } else {
                curMethod->PollRetry();
            }
        } else if (!waitingQueue.empty()) {
            curMethod = waitingQueue.front();
            waitingQueue.pop_front();
            StartCurrent();
        } else if (isSending) {
            // Reached one tick after the last answer. The flag is cleared first, so a listener
            // that sends a new request can set it again.
            isSending = false;
            EventCenter::Instance().SendEvent<>(Define::EvtId_OnWebReceiveComplete);
        }
    } catch (...) {
        eng::LogError(HttpFramePrefix() + "发生网络异常，已经清理消息队列----------");
        curMethod.reset();
        isSending = false;
        waitingQueue.clear();
        throw;
    }
}

}  // namespace GameBase
