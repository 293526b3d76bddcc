#pragma once
// One POST over libcurl, run synchronously on the calling (worker) thread, and the address rule:
// https with verification always on, plain http only to a loopback host.

#include <atomic>
#include <string>

namespace GameBase {

struct HttpTransportResult {
    bool ok = false;    // an answer was read in full (any HTTP status)
    long status = 0;    // HTTP status of the answer
    std::string body;   // the answer text
    std::string error;  // transport failure text when not ok
};

class HttpTransport {
public:
    // Throws eng::ArgumentError naming "url" for an empty address, one that does not parse,
    // a scheme other than http/https, or plain http to a host that is not loopback.
    static void ValidateUrl(const std::string& url);
    static bool IsLoopbackHost(const std::string& host);

    // Blocks until the answer is read, the time-out passes or Abort is called.
    HttpTransportResult Post(const std::string& url, const std::string& contentType,
                             const std::string& body, long timeoutMs);
    // Any thread: makes a running Post return with an error at its next progress call.
    void Abort() { abort_.store(true); }
    bool Aborted() const { return abort_.load(); }

private:
    std::atomic<bool> abort_{false};
};

// libcurl's process-wide set-up; safe to call more than once.
void EnsureCurlGlobalInit();

}  // namespace GameBase
