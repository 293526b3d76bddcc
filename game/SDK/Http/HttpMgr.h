#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "SDK/Base/Singleton.h"
#include "SDK/Http/HttpMethod.h"
#include "SDK/Http/HttpParam.h"

namespace GameBase {

// Sends requests one at a time: the next waits in a queue until the current one's answer was
// delivered on the main thread. Main thread only.
class HttpMgr : public Base::Singleton<HttpMgr> {
public:
    HttpMgr();
    ~HttpMgr() override;

    // Every request goes out as POST. Throws eng::ArgumentError for a refused address.
    void SendRequest(HttpParam param);
    void AbortThread();
    // The counter, advanced.
    std::int64_t RequestIndex() { return requestIndex++; }

    // The updater callback.
    void OnUpdate(float delta);

    std::deque<std::shared_ptr<HttpMethod>> waitingQueue;
    std::shared_ptr<HttpMethod> curMethod;
    std::int64_t requestIndex = 0;
    bool isSending = false;

private:
    void StartCurrent();
};

}  // namespace GameBase
