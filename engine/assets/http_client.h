#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace eng {

// One GET: either kept in memory or streamed into a ".part" file next to its final name while
// its SHA-256 is computed; the file is renamed into place only when size and hash match.
struct HttpRequest {
    std::string url;
    std::uint64_t maxBytes = 0;  // a longer body fails the request; 0: no cap
    // Total time allowed (seconds; 0: none) and the longest time without receiving a byte.
    double totalTimeout = 0;
    double idleTimeout = 0;
    // File target: empty keeps the body in memory.
    std::filesystem::path file;
    std::uint64_t expectedSize = 0;
    std::string expectedSha256;
};

struct HttpResult {
    bool ok = false;
    std::string error;  // "size mismatch", "hash mismatch", "HTTP 404", curl's text...
    std::string body;   // memory requests only
    std::uint64_t bytes = 0;
};

// Transfers run on one worker thread with curl's multi interface; completions are queued and
// delivered on the thread that calls Pump() (the main thread). Only http and https, at most three
// redirects, curl's certificate and host checks.
class HttpClient {
public:
    using Callback = std::function<void(HttpResult)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a transfer; the callback runs in a later Pump(). Returns the transfer's id.
    std::uint64_t Get(HttpRequest request, Callback done);
    // Drops a transfer; its callback never runs.
    void Cancel(std::uint64_t id);
    // Delivers finished transfers; returns how many callbacks ran.
    int Pump();
    // Transfers started and not yet delivered.
    int Pending() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
