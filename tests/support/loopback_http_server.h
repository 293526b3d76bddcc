#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ferrowick::test {

// A small HTTP/1.1 server on 127.0.0.1 for tests: GET serves files from a folder, POST answers a
// scripted body, and per path it can misbehave on purpose. Every connection is closed after one
// answer. Start() also sets NO_PROXY so clients never leave the loopback interface.
class LoopbackHttpServer {
public:
    struct Rule {
        int status = 0;             // answer this status with an empty body (0: serve normally)
        int failFirst = 0;          // the first N requests get 500
        long closeAfterBytes = -1;  // send the full Content-Length but close after N body bytes
        long flipByte = -1;         // invert the body byte at this index
        double delaySeconds = 0;    // wait before answering
    };

    explicit LoopbackHttpServer(std::filesystem::path root = {});
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void Start();
    void Stop();
    int Port() const { return port_; }
    std::string BaseUrl() const;  // "http://127.0.0.1:<port>"

    // Rules and POST bodies are keyed by path without the query.
    void SetRule(const std::string& path, Rule rule);
    void SetPostBody(const std::string& path, std::string body, int status = 200);

    // Requests seen for a path with its query ("/a/b.version?t=1").
    int RequestCount(std::string_view pathWithQuery) const;
    // Requests seen whose path (query removed) equals path.
    int RequestCountIgnoringQuery(std::string_view path) const;
    std::vector<std::string> Requests() const;
    std::vector<std::string> PostBodies() const;
    // Each request's head as received (request line and header lines), in arrival order.
    std::vector<std::string> RequestHeads() const;
    // The most requests that were open at the same time.
    int PeakOpen() const { return peak_.load(); }

private:
    void AcceptLoop();
    void Serve(int fd);
    bool Wait(double seconds);

    std::filesystem::path root_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    std::condition_variable stopCv_;
    std::vector<std::thread> connections_;
    std::map<std::string, Rule> rules_;
    std::map<std::string, int> failed_;
    std::map<std::string, std::pair<std::string, int>> posts_;
    std::vector<std::string> requests_;
    std::vector<std::string> postBodies_;
    std::vector<std::string> heads_;
    std::atomic<int> open_{0};
    std::atomic<int> peak_{0};
};

}  // namespace ferrowick::test
