/*
 * Runs an HTTP POST on a worker thread and hands the outcome to the main thread through atomic
 * flags. Execute starts the first try, and ExecuteImpl ends it by setting IsResponsed, retryDue_
 * or HasException, or nothing after an abort. The main thread answers these with HandlerResponsed,
 * PollRetry or ThrowException. The mutex guards the transport pointer and the stored exception,
 * which both threads touch.
 */
#include "SDK/Http/HttpMethod.h"

#include <stdexcept>
#include <system_error>

#include "SDK/Event/Define.h"
#include "SDK/Event/EventCenter.h"
#include "SDK/Http/HttpLog.h"
#include "SDK/TimerMgr.h"
#include "SDK/Util/FrameworkSettings.h"
#include "engine/log/log.h"

namespace GameBase {

// The base versions only throw; a concrete method has to override them.
void HttpMethod::Execute() {
    throw std::logic_error("HttpBaseFunction can't be execute!");
}

void HttpMethod::HandlerResponsed() {
    throw std::logic_error("HttpBaseFunction can't be HandlerResponsed!");
}

void HttpMethod::ThrowException() {
    throw std::logic_error("ThrowException can't be HandlerResponsed!");
}

void HttpMethod::AbortThread() {
    throw std::logic_error("ThrowException can't be AbordThread!");
}

HttpPOST::~HttpPOST() {
    try {
        // Must finish before the members go: the worker uses this object, and destroying a
        // joinable std::thread ends the program.
        AbortThread();
    } catch (...) {
        // A destructor reports nothing more; the worker is joined either way.
    }
}

void HttpPOST::Execute() {
    if (IsExecuted.load()) {
        return;
    }
    retryTimes.store(0);
    IsExecuted.store(true);
    IsResponsed.store(false);
    StartTry();
}

void HttpPOST::StartTry() {
    // On the main thread, so a refused address reaches the caller.
    HttpTransport::ValidateUrl(Param.Url);
    // The previous worker holds a raw pointer to the old transport, so it must have ended before
    // that transport is replaced. Assigning to a thread that is still joinable would also end the
    // program.
    JoinWorker();
    auto transport = std::make_unique<HttpTransport>();
    HttpTransport* raw = transport.get();
    {
        std::lock_guard lock(mutex_);
        request = std::move(transport);
    }
    const int tryNumber = retryTimes.load();
    try {
        myThread = std::thread([this, tryNumber, raw] { ExecuteImpl(tryNumber, raw); });
    } catch (const std::system_error&) {
        EventCenter::Instance().SendEvent<>(Define::EvtId_OnWebException);
        throw std::runtime_error("http请求线程启动异常！");
    }
}

void HttpPOST::ExecuteImpl(int tryNumber, HttpTransport* transport) {
    // Worker thread: nothing may leave it.
    try {
        if (tryNumber > 0) {
            eng::LogError("---------ExecuteImpl-------" + std::to_string(tryNumber));
        }
        const std::string contentType =
            Param.ContentType.empty() ? std::string("application/json") : Param.ContentType;
        const std::string body =
            Param.FormatParam.empty() ? std::string("unused_param") : Param.FormatParam;
        HttpTransportResult result = transport->Post(Param.Url, contentType, body, HttpTimeoutMs());
        if (result.ok) {
            responsedJson = std::move(result.body);
            // The release store comes after the text is written, so a thread that sees the flag
            // through an acquire load also sees the complete text.
            IsResponsed.store(true, std::memory_order_release);
            return;
        }
        // An aborted post is neither a failure nor a response, so it sets no flag and uses up no
        // retry.
        if (transport->Aborted()) {
            return;
        }
        // fetch_add returns the old count, hence the plus one. If MaxRetries were 2, failures one
        // and two would ask for a retry and the third would be reported, making three posts.
        const int retries = retryTimes.fetch_add(1) + 1;
        if (retries <= MaxRetries) {
            retryDue_.store(true, std::memory_order_release);
            return;
        }
        eng::LogError("---------重试次使用完了---抛出异常吧-----");
        {
            std::lock_guard lock(mutex_);
            exception = std::make_exception_ptr(std::runtime_error(result.error));
        }
        HasException.store(true, std::memory_order_release);
    } catch (const std::exception& e) {
        {
            std::lock_guard lock(mutex_);
            exception = std::current_exception();
        }
        HasException.store(true, std::memory_order_release);
    } catch (...) {
        HasException.store(true, std::memory_order_release);
    }
}

bool HttpPOST::PollRetry() {
    // The exchange takes the request for a retry and clears it in one step, so a failed try
    // schedules one timer however often this is polled.
    if (!retryDue_.exchange(false, std::memory_order_acquire)) {
        return false;
    }
    JoinWorker();
    // The timer service runs on the main thread; the request may be gone by then.
    std::weak_ptr<HttpMethod> weak = weak_from_this();
    TimerMgr::Instance().SetTimeOut(1.0f, [weak] {
        auto self = std::static_pointer_cast<HttpPOST>(weak.lock());
        if (!self || self->IsResponsed.load() || self->HasException.load()) {
            return;
        }
        {
            std::lock_guard lock(self->mutex_);
            // An abort may have come while the timer was waiting; starting a new try would undo
            // it.
            if (self->request && self->request->Aborted()) {
                return;
            }
        }
        self->StartTry();
    });
    return true;
}

void HttpPOST::HandlerResponsed() {
    const std::string index = std::to_string(Index);
    if (!IsResponsed.load(std::memory_order_acquire)) {
        throw std::runtime_error("HttpPOST IsResponsed is false! Index = " + index);
    }
    if (!Param.ResponseHandler) {
        throw std::runtime_error("HttpPOST responseHandler is null! Index = " + index);
    }
    JoinWorker();
    eng::LogInfo(HttpLogPrefix() + "--<<<<<<<<-收到消息---" + responsedJson);
    Param.ResponseHandler(responsedJson);
}

void HttpPOST::ThrowException() {
    eng::LogError(HttpFramePrefix() + "检测到网络异常，发送事件OnWebException---");
    EventCenter::Instance().SendEvent<>(Define::EvtId_OnWebException);
    try {
        AbortThread();
    } catch (...) {
        throw std::runtime_error("Http线程关闭异常！");
    }
    std::exception_ptr kept;
    {
        std::lock_guard lock(mutex_);
        kept = exception;
    }
    // May be empty, because the worker's catch-all sets HasException without storing anything; the
    // general error below covers that case.
    if (kept) {
        std::rethrow_exception(kept);
    }
    throw std::runtime_error("网络异常！");
}

void HttpPOST::AbortThread() {
    {
        std::lock_guard lock(mutex_);
        if (request) {
            request->Abort();
        }
    }
    // Joined after the lock is released: a failing worker takes the same mutex to store its
    // exception, so waiting with it held could deadlock.
    JoinWorker();
}

void HttpPOST::JoinWorker() {
    // Does nothing if no thread was started or it was already joined, so repeated calls are fine.
    // A thread cannot join itself, hence the id test.
    if (myThread.joinable() && myThread.get_id() != std::this_thread::get_id()) {
        myThread.join();
    }
}

}  // namespace GameBase
