#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "SDK/Http/HttpParam.h"
#include "SDK/Http/HttpTransport.h"

namespace GameBase {

// Base of a request. The base operations are not meant to run and raise errors.
class HttpMethod : public std::enable_shared_from_this<HttpMethod> {
public:
    HttpMethod(HttpParam param, std::int64_t index) : Param(std::move(param)), Index(index) {}
    virtual ~HttpMethod() = default;
    HttpMethod(const HttpMethod&) = delete;
    HttpMethod& operator=(const HttpMethod&) = delete;

    virtual void Execute();
    virtual void HandlerResponsed();
    virtual void ThrowException();
    virtual void AbortThread();
    // Main thread, each tick: starts a retry the worker asked for. False when none was due.
    virtual bool PollRetry() { return false; }

    HttpParam Param;
    std::int64_t Index;
    std::atomic<bool> IsExecuted{false};
    std::atomic<bool> IsResponsed{false};
    std::atomic<bool> HasException{false};
};

// A POST, each try on a worker thread of its own; transport errors are retried 1 s later
// through the timer service, up to 5 times.
class HttpPOST : public HttpMethod {
public:
    static constexpr int MaxRetries = 5;

    using HttpMethod::HttpMethod;
    ~HttpPOST() override;

    void Execute() override;
    void HandlerResponsed() override;
    void ThrowException() override;
    void AbortThread() override;
    bool PollRetry() override;

    // Written by the worker before IsResponsed is set.
    std::string responsedJson;
    std::thread myThread;
    // The last transport error, kept after the retries ran out.
    std::exception_ptr exception;
    std::atomic<int> retryTimes{0};
    std::unique_ptr<HttpTransport> request;

private:
    // Checks the address and starts one try on a new worker.
    void StartTry();
    void ExecuteImpl(int tryNumber, HttpTransport* transport);
    void JoinWorker();

    std::mutex mutex_;  // guards exception and the transport swap
    std::atomic<bool> retryDue_{false};
    bool retryScheduled_ = false;
};

}  // namespace GameBase
