/*
 * Serves files and prepared POST answers over HTTP on the loopback address, with faults a test can
 * set per path: delays, error statuses, flipped bytes and cut-off bodies. One thread accepts
 * connections and starts a thread for each, which answers a single request and closes. Rules,
 * recorded requests and the thread list are shared under mutex_; Stop ends the accept thread
 * first, then joins the rest.
 */
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ferrowick::test {
namespace {

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client's early
        // close into an error return instead of a SIGPIPE that would end the test process.
        auto n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(std::filesystem::path root) : root_(std::move(root)) {}

LoopbackHttpServer::~LoopbackHttpServer() {
    Stop();
}

// The proxy variables make clients that honour them connect directly. They change the environment
// of the whole process and stay set after Stop.
void LoopbackHttpServer::Start() {
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back for BaseUrl.
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 64) != 0) {
        throw std::runtime_error("loopback server: cannot listen");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Cleared before the thread starts, because AcceptLoop quits when it finds the flag set.
    stopping_ = false;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

void LoopbackHttpServer::Stop() {
    // Makes a second Stop, or one without Start, do nothing.
    if (!acceptThread_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that a Wait between testing the flag and going to sleep can't miss
        // the notification.
        stopping_ = true;
    }
    stopCv_.notify_all();
    ::shutdown(listenFd_, SHUT_RDWR);
    ::close(listenFd_);
    // Once this thread has ended, no connection can be added to the list taken below.
    acceptThread_.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        // The threads are joined outside the lock, since Serve needs mutex_ to finish.
        threads.swap(connections_);
    }
    for (auto& t : threads) {
        t.join();
    }
}

std::string LoopbackHttpServer::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackHttpServer::SetRule(const std::string& path, Rule rule) {
    std::lock_guard lock(mutex_);
    rules_[path] = rule;
    // A new rule starts its failFirst count afresh.
    failed_[path] = 0;
}

void LoopbackHttpServer::SetPostBody(const std::string& path, std::string body, int status) {
    std::lock_guard lock(mutex_);
    posts_[path] = {std::move(body), status};
}

int LoopbackHttpServer::RequestCount(std::string_view pathWithQuery) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& r : requests_) {
        n += r == pathWithQuery ? 1 : 0;
    }
    return n;
}

int LoopbackHttpServer::RequestCountIgnoringQuery(std::string_view path) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& r : requests_) {
        // "/a?v=1" counts for "/a"; without a '?' find gives npos and substr keeps the whole
        // target.
        n += std::string_view(r).substr(0, r.find('?')) == path ? 1 : 0;
    }
    return n;
}

std::vector<std::string> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> LoopbackHttpServer::PostBodies() const {
    std::lock_guard lock(mutex_);
    return postBodies_;
}

// True when the full time passed, false as soon as the server is stopping.
bool LoopbackHttpServer::Wait(double seconds) {
    std::unique_lock lock(mutex_);
    return !stopCv_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [this] { return stopping_.load(); });
}

std::vector<std::string> LoopbackHttpServer::RequestHeads() const {
    std::lock_guard lock(mutex_);
    return heads_;
}

void LoopbackHttpServer::AcceptLoop() {
    while (true) {
        int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) {
            return;
        }
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

void LoopbackHttpServer::Serve(int fd) {
    std::string in;
    char buffer[4096];
    std::size_t headerEnd = std::string::npos;
    // Reads up to the blank line that ends the headers; bytes already received after it become the
    // start of the body.
    while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
        auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0 || in.size() > 65536) {
            ::close(fd);
            return;
        }
        in.append(buffer, static_cast<std::size_t>(n));
    }
    std::istringstream head(in.substr(0, headerEnd));
    std::string method, target;
    head >> method >> target;
    std::size_t contentLength = 0;
    for (std::string line; std::getline(head, line);) {
        if (line.rfind("Content-Length:", 0) == 0 || line.rfind("content-length:", 0) == 0) {
            // Both accepted spellings are 15 characters long, and strtoul skips the space and
            // stops at the '\r'.
            contentLength = std::strtoul(line.c_str() + 15, nullptr, 10);
        }
    }
    std::string body = in.substr(headerEnd + 4);
    while (body.size() < contentLength) {
        auto n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        body.append(buffer, static_cast<std::size_t>(n));
    }
    int openNow = ++open_;
    // A failed exchange reloads `peak`, so the loop ends once this thread has stored its count or
    // another has stored one at least as high.
    for (int peak = peak_.load(); openNow > peak && !peak_.compare_exchange_weak(peak, openNow);) {
    }
    std::string path = target.substr(0, target.find('?'));
    Rule rule;
    bool failThis = false;
    // The answer to a POST for which SetPostBody gave nothing.
    std::pair<std::string, int> post{"", 404};
    bool isPost = method == "POST";
    {
        std::lock_guard lock(mutex_);
        // Recorded before any delay, so a test can see a request that is still waiting for its
        // answer.
        requests_.push_back(target);
        heads_.push_back(in.substr(0, headerEnd));
        if (isPost) {
            postBodies_.push_back(body);
        }
        if (auto it = rules_.find(path); it != rules_.end()) {
            rule = it->second;
            // With failFirst 2, the first two requests for the path get 500 and the third is
            // answered normally.
            if (failed_[path] < rule.failFirst) {
                ++failed_[path];
                failThis = true;
            }
        }
        if (auto it = posts_.find(path); isPost && it != posts_.end()) {
            post = it->second;
        }
    }
    // Wait locks mutex_ itself, so the block above must have released it; other requests go on
    // meanwhile. A stop during the delay closes the connection without an answer.
    if (rule.delaySeconds > 0 && !Wait(rule.delaySeconds)) {
        --open_;
        ::close(fd);
        return;
    }
    int status = 200;
    std::string content;
    // A counted failure wins over a fixed status, which wins over POST answers and files. The
    // first two send an empty body.
    if (failThis) {
        status = 500;
    } else if (rule.status != 0) {
        status = rule.status;
    } else if (isPost) {
        status = post.second;
        content = post.first;
    } else {
        bool safe = path.find("..") == std::string::npos && !root_.empty();
        std::ifstream file(root_ / path.substr(path.empty() ? 0 : 1), std::ios::binary);
        // On Linux a directory can be opened as a stream, so it is ruled out here; "/" therefore
        // gives 404.
        if (safe && file && !std::filesystem::is_directory(root_ / path.substr(1))) {
            content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        } else {
            status = 404;
        }
    }
    if (status == 200 && rule.flipByte >= 0 &&
        static_cast<std::size_t>(rule.flipByte) < content.size()) {
        // Inverts all bits of one byte, 0x0F to 0xF0, leaving the length as it was.
        content[static_cast<std::size_t>(rule.flipByte)] =
            static_cast<char>(~content[static_cast<std::size_t>(rule.flipByte)]);
    }
    // Content-Length states the full size even when the body is cut below: with 1000 bytes and
    // closeAfterBytes 300, the client is promised 1000 and gets 300.
    std::string header = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                         "\r\nContent-Length: " + std::to_string(content.size()) +
                         "\r\nConnection: close\r\n\r\n";
    std::size_t sendBytes = content.size();
    if (status == 200 && rule.closeAfterBytes >= 0) {
        sendBytes = std::min(sendBytes, static_cast<std::size_t>(rule.closeAfterBytes));
    }
    if (SendAll(fd, header.data(), header.size())) {
        SendAll(fd, content.data(), sendBytes);
    }
    // Lowered before the close, so a client that has seen the connection end and sends another
    // request isn't counted twice in the peak.
    --open_;
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

}  // namespace ferrowick::test
