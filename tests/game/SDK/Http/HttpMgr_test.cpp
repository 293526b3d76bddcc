/*
 * Runs the HTTP manager against servers on the loopback interface. SendRequest makes a request
 * current or queues it behind the current one, workers do the network part, and Updater's Tick,
 * called from Frame, delivers answers to their handlers and raises final failures as exceptions.
 * The tests therefore pump frames until a condition holds and then look at what the server
 * received, the events, the log and the queue. The transport's address rules are also checked
 * alone, and a small TLS server shows that a certificate the client cannot verify is refused.
 */
#include "SDK/Http/HttpMgr.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "SDK/Event/Define.h"
#include "SDK/Event/EventCenter.h"
#include "SDK/Http/HttpTransport.h"
#include "SDK/Updater.h"
#include "SDK/Util/FrameworkSettings.h"
#include "engine/core/errors.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/loopback_http_server.h"

namespace {

using namespace GameBase;
using ferrowick::test::LoopbackHttpServer;

// Counts one framework event for the fixture's lifetime.
class EventCounter {
public:
    // The callback captures this, so a counter must stay where it was built for as long as it is
    // registered.
    explicit EventCounter(int id) : id_(id), callback_(this, "count", [this] { ++count; }) {
        EventCenter::Instance().AddListener<>(id_, callback_);
    }
    // The centre outlives the test, so the listener has to go before the counter does. The stored
    // delegate is the same one that was added.
    ~EventCounter() { EventCenter::Instance().RemoveListener<>(id_, callback_); }
    int count = 0;

private:
    int id_;
    eng::Delegate<void()> callback_;
};

class HttpMgrTest : public EngineTest {
protected:
    HttpMgrTest() {
        SetHttpTimeoutMs(2000);
        server_.Start();
        HttpMgr::Instance();  // registers with the updater
        // Workers log too: collect every thread's lines.
        allLogs_ = engine().Logs().SubscribeAnyThread([this](const eng::LogMessage& m) {
            std::lock_guard lock(logMutex_);
            allTexts_.push_back(m.text);
        });
    }
    // The manager is shared by all tests in the process, so a request left over from one that
    // stopped early is cleared here. The log subscription ends before the members its callback
    // writes to are destroyed.
    ~HttpMgrTest() override {
        HttpMgr& mgr = HttpMgr::Instance();
        mgr.curMethod.reset();
        mgr.waitingQueue.clear();
        mgr.isSending = false;
        allLogs_.Unsubscribe();
        server_.Stop();
        SetHttpTimeoutMs(5000);
    }

    // One frame: the engine, then the framework's updater as the start-up manager ticks it.
    void Frame() {
        Step();
        try {
            Updater::Instance().Tick();
        } catch (const std::exception& e) {
            // Tick throws when a request has finally failed. The text is kept so that a test can
            // wait for it and check it, and the frame loop goes on.
            errors.push_back(e.what());
        }
    }

    // Frames until done() or the real-time bound; false on the bound.
    template <typename F>
    bool FramesUntil(F done, double seconds = 8.0) {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        // The condition is tested before the deadline and before the first frame, so one that
        // already holds passes without a frame. The bound is in real time because the network work
        // is.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    HttpParam Param(const std::string& path, std::string body, std::vector<std::string>* answers) {
        HttpParam p;
        p.Url = server_.BaseUrl() + path;
        p.FormatParam = std::move(body);
        // The handler keeps the pointer, so answers must live until the request has been delivered
        // or dropped.
        p.ResponseHandler = [answers](const std::string& answer) { answers->push_back(answer); };
        return p;
    }

    int LogCount(const std::string& prefix) {
        // Workers append to allTexts_ from their own threads, so reading it takes the same lock.
        std::lock_guard lock(logMutex_);
        int n = 0;
        for (const auto& text : allTexts_) {
            // rfind with position 0 is a prefix test. A prefix ending in 1 would also match a
            // number such as 10, which the retry counts here do not reach.
            if (text.rfind(prefix, 0) == 0) {
                ++n;
            }
        }
        return n;
    }

    LoopbackHttpServer server_;
    std::vector<std::string> errors;
    // Guards allTexts_ alone. errors is filled by the test's own thread.
    std::mutex logMutex_;
    std::vector<std::string> allTexts_;
    eng::LogSubscription allLogs_;
};

TEST_F(HttpMgrTest, RequestsOfOneFrameGoOutOneAfterAnotherAsPost) {
    server_.SetPostBody("/a", "answer a");
    server_.SetPostBody("/b", "answer b");
    server_.SetPostBody("/c", "answer c");
    EventCounter started(Define::EvtId_OnWebSendRequest);
    EventCounter complete(Define::EvtId_OnWebReceiveComplete);
    std::vector<std::string> answers;
    std::vector<std::size_t> seenByServer;
    HttpMgr& mgr = HttpMgr::Instance();
    for (const char* path : {"/a", "/b", "/c"}) {
        HttpParam p = Param(path, std::string("{\"p\":\"") + path + "\"}", &answers);
        p.Type = MethodType::GET;  // sent as POST whatever the caller asks
        // Replaces the handler from Param with one that also records how many requests the server
        // has received at the time of delivery.
        p.ResponseHandler = [&, path](const std::string& answer) {
            answers.push_back(answer);
            // The next request has not left yet when this one is delivered.
            seenByServer.push_back(server_.Requests().size());
        };
        mgr.SendRequest(p);
    }
    // The first request became the current one, so two of the three are waiting.
    EXPECT_EQ(mgr.waitingQueue.size(), 2u);
    // The start event is raised inside SendRequest, before any frame has run, and once for the
    // whole batch. The check after the loop still finds 1.
    EXPECT_EQ(started.count, 1);
    ASSERT_TRUE(FramesUntil([&] { return complete.count > 0; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"answer a", "answer b", "answer c"}));
    // The counts 1, 2, 3 show that /b had not reached the server when the answer to /a was
    // delivered, and the same for /c after /b.
    EXPECT_EQ(seenByServer, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(started.count, 1);
    // Two more frames make sure that the completion event is not raised again while the queue is
    // idle.
    Frame();
    Frame();
    EXPECT_EQ(complete.count, 1);
    EXPECT_TRUE(errors.empty());

    const auto heads = server_.RequestHeads();
    ASSERT_EQ(heads.size(), 3u);
    for (const auto& head : heads) {
        EXPECT_EQ(head.rfind("POST ", 0), 0u) << head;
        EXPECT_NE(head.find("Content-Type: application/json"), std::string::npos) << head;
        EXPECT_NE(head.find("Connection: close"), std::string::npos) << head;
    }
    EXPECT_EQ(server_.PostBodies()[1], "{\"p\":\"/b\"}");
}

TEST_F(HttpMgrTest, EmptyBodyIsSentAsUnusedParamWithTheCallersContentType) {
    server_.SetPostBody("/e", "ok");
    std::vector<std::string> answers;
    HttpParam p = Param("/e", "", &answers);
    p.ContentType = "text/plain";
    HttpMgr::Instance().SendRequest(p);
    ASSERT_TRUE(FramesUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(server_.PostBodies(), std::vector<std::string>{"unused_param"});
    EXPECT_NE(server_.RequestHeads()[0].find("Content-Type: text/plain"), std::string::npos);
}

TEST_F(HttpMgrTest, SequenceNumbersGrowByOne) {
    server_.SetPostBody("/n", "n");
    std::vector<std::string> answers;
    HttpMgr& mgr = HttpMgr::Instance();
    mgr.SendRequest(Param("/n", "1", &answers));
    mgr.SendRequest(Param("/n", "2", &answers));
    // The manager's numbering carries on between tests, so the other numbers are checked relative
    // to this one.
    const auto first = mgr.curMethod->Index;
    EXPECT_EQ(mgr.waitingQueue.front()->Index, first + 1);
    // Two numbers are in use, so the next one handed out is first + 2.
    EXPECT_EQ(mgr.RequestIndex(), first + 2);
    ASSERT_TRUE(FramesUntil([&] { return answers.size() == 2; }));
}

TEST_F(HttpMgrTest, ServerThatNeverAnswersIsTriedSixTimesOneSecondApartThenFails) {
    // The server would answer after 60 seconds, so each try ends at this 200 ms limit.
    SetHttpTimeoutMs(200);
    server_.SetRule("/silent", {.delaySeconds = 60});
    EventCounter failed(Define::EvtId_OnWebException);
    std::vector<std::string> answers;
    HttpMgr& mgr = HttpMgr::Instance();
    mgr.SendRequest(Param("/silent", "x", &answers));
    server_.SetPostBody("/later", "later");
    // This request waits behind the silent one and shows what a final failure does to the rest of
    // the queue.
    mgr.SendRequest(Param("/later", "y", &answers));
    std::vector<double> arrivals;
    ASSERT_TRUE(FramesUntil(
        [&] {
            // Arrivals are stamped with engine time in the frame that notices them. The inner loop
            // catches up if more than one came in since the last look.
            while (static_cast<int>(arrivals.size()) <
                   server_.RequestCountIgnoringQuery("/silent")) {
                arrivals.push_back(clock().Time());
            }
            return !errors.empty();
        },
        15.0));
    // One first try and five retries. Six limits of 0.2 s and five pauses of 1 s make about 6.2 s,
    // well inside the 15 second bound.
    EXPECT_EQ(server_.RequestCountIgnoringQuery("/silent"), 6);
    ASSERT_EQ(arrivals.size(), 6u);
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        // The small allowance absorbs rounding in the subtraction of two times.
        EXPECT_GE(arrivals[i] - arrivals[i - 1], 1.0 - 1e-3) << i;
    }
    EXPECT_EQ(failed.count, 1);
    EXPECT_EQ(errors.size(), 1u);
    // Retries are logged with their number, 1 to 5, once each. The first try has no such line.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(LogCount("---------ExecuteImpl-------" + std::to_string(i)), 1) << i;
    }
    EXPECT_EQ(LogCount("---------重试次使用完了---抛出异常吧-----"), 1);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "发生网络异常，已经清理消息队列----------"));
    EXPECT_EQ(mgr.curMethod, nullptr);
    EXPECT_TRUE(mgr.waitingQueue.empty());
    EXPECT_FALSE(mgr.isSending);
    // The failure emptied the queue, so the waiting request was dropped without being sent and its
    // handler was never called.
    EXPECT_EQ(server_.RequestCountIgnoringQuery("/later"), 0);
    EXPECT_TRUE(answers.empty());
}

TEST_F(HttpMgrTest, AnswerCutOffMidwayIsRetriedNotStuck) {
    server_.SetPostBody("/cut", "a long answer that is cut short");
    server_.SetRule("/cut", {.failFirst = 0, .closeAfterBytes = 3});
    std::vector<std::string> answers;
    HttpMgr::Instance().SendRequest(Param("/cut", "x", &answers));
    // The second arrival proves that the first, cut-off answer led to a retry. The rule is lifted
    // after that, because otherwise the tries would run out.
    ASSERT_TRUE(FramesUntil([&] { return server_.RequestCountIgnoringQuery("/cut") >= 2; }));
    // Now answer in full: the retry delivers.
    server_.SetRule("/cut", {});
    // Waiting for an error as well makes a failure show at once instead of after the time bound.
    ASSERT_TRUE(FramesUntil([&] { return !answers.empty() || !errors.empty(); }));
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], "a long answer that is cut short");
    EXPECT_EQ(LogCount("---------ExecuteImpl-------1"), 1);
}

TEST_F(HttpMgrTest, RefusedAddressesRaiseAnArgumentErrorWithoutATry) {
    // Two entries carry a loopback address or a user name in front of example.com, so a check on
    // the start of the host or of the whole address would let them through.
    const std::string refused[] = {
        "",
        "http://example.invalid/x",
        "http://10.0.0.1/x",
        "http://127.0.0.1.example.com/",
        "http://user@example.com/",
        "ftp://127.0.0.1/x",
        "file:///etc/passwd",
        "not a url",
    };
    HttpMgr& mgr = HttpMgr::Instance();
    for (const auto& url : refused) {
        HttpParam p;
        p.Url = url;
        // A handler is set so that its absence cannot be what gets the request refused.
        p.ResponseHandler = [](const std::string&) {};
        try {
            mgr.SendRequest(p);
            ADD_FAILURE() << "accepted " << url;
        } catch (const eng::ArgumentError& e) {
            EXPECT_NE(std::string(e.what()).find("url"), std::string::npos) << e.what();
        }
        // The refusal comes before the request becomes current, so the manager stays free for the
        // next one.
        EXPECT_EQ(mgr.curMethod, nullptr) << url;
    }
    EXPECT_TRUE(server_.Requests().empty());
}

TEST(HttpTransport, LoopbackHostsAreTheOnlyPlainHttpTargets) {
    // The whole 127.x.x.x range counts, names are compared without regard to case, and ::1 is
    // taken with or without brackets. A host that merely begins with localhost does not count.
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},       {"127.1.2.3", true}, {"localhost", true},
        {"LocalHost", true},       {"[::1]", true},     {"::1", true},
        {"128.0.0.1", false},      {"10.0.0.1", false}, {"example.com", false},
        {"localhost.evil", false}, {"[::2]", false},    {"", false},
    };
    for (const auto& [host, loopback] : cases) {
        EXPECT_EQ(HttpTransport::IsLoopbackHost(host), loopback) << host;
    }
    // With https any host is accepted, and the scheme may be in capitals. Plain http needs a
    // loopback host.
    EXPECT_NO_THROW(HttpTransport::ValidateUrl("https://example.com/a?b=c"));
    EXPECT_NO_THROW(HttpTransport::ValidateUrl("HTTPS://example.com/"));
    EXPECT_NO_THROW(HttpTransport::ValidateUrl("http://[::1]:8080/x"));
    EXPECT_THROW(HttpTransport::ValidateUrl("http://example.com/"), eng::ArgumentError);
}

TEST(HttpTransport, ConnectionRefusedIsATransportError) {
    LoopbackHttpServer server;
    server.Start();
    const std::string url = server.BaseUrl() + "/x";
    // Starting and stopping the server yields a port that was just in use and on which nothing
    // listens any more.
    server.Stop();
    HttpTransport transport;
    // The transport reports a failure in its result and does not throw, so both the flag and the
    // text are checked.
    const auto result = transport.Post(url, "application/json", "{}", 1000);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
}

// A TLS listener on 127.0.0.1 with a self-signed certificate made here; it counts handshakes.
class SelfSignedTlsServer {
public:
    SelfSignedTlsServer() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        // The validity runs from now for 3600 seconds.
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Using its own subject as issuer and signing with its own key is what makes the
        // certificate self-signed. Signing comes last because the signature covers the fields set
        // above.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
        ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ctx_, cert);
        SSL_CTX_use_PrivateKey(ctx_, key);
        // The context holds its own references to the certificate and the key, so the local ones
        // are released here.
        X509_free(cert);
        EVP_PKEY_free(key);

        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        // The address was bound with port 0, which lets the system choose a free one. getsockname
        // then reads back which port that was.
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // The thread starts last because Loop uses the socket and the context.
        thread_ = std::thread([this] { Loop(); });
    }
    ~SelfSignedTlsServer() {
        // The order matters: the loop is told to stop and joined before the socket and the context
        // it uses are released.
        stop_ = true;
        thread_.join();
        ::close(fd_);
        SSL_CTX_free(ctx_);
    }
    int Port() const { return port_; }
    int Handshakes() const { return handshakes_.load(); }

private:
    void Loop() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 50 ms limit brings the loop back to check stop_, so an idle server ends soon
            // after the destructor asks.
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            // Without a receive limit, a client that connects and then sends nothing would hold
            // SSL_accept, and with it the join in the destructor.
            timeval tv{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            SSL* ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, client);
            // Counted before SSL_accept, so a handshake that the client breaks off over the
            // certificate is included.
            ++handshakes_;
            if (SSL_accept(ssl) == 1) {
                // OpenSSL allows a shutdown only on a connection without a fatal error, so it is
                // skipped after a failed handshake.
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            ::close(client);
        }
    }

    SSL_CTX* ctx_ = nullptr;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> handshakes_{0};
    std::thread thread_;
};

TEST_F(HttpMgrTest, HttpsToAServerWithAnUntrustedCertificateIsRefusedAndRetried) {
    SetHttpTimeoutMs(1000);
    SelfSignedTlsServer tls;
    EventCounter failed(Define::EvtId_OnWebException);
    std::vector<std::string> answers;
    HttpParam p;
    p.Url = "https://127.0.0.1:" + std::to_string(tls.Port()) + "/secure";
    p.FormatParam = "{}";
    p.ResponseHandler = [&](const std::string& a) { answers.push_back(a); };
    HttpMgr::Instance().SendRequest(p);
    // Five pauses of a second and up to six tries of a second each may take 11 seconds, more than
    // the default bound of 8.
    ASSERT_TRUE(FramesUntil([&] { return !errors.empty(); }, 20.0));
    // A refused certificate is retried like any other transport failure: one first try and five
    // retries.
    EXPECT_EQ(tls.Handshakes(), 6);
    ASSERT_EQ(errors.size(), 1u);
    // The text shows that the certificate ended the request, and not a timeout or a closed port.
    EXPECT_NE(errors[0].find("certificate"), std::string::npos) << errors[0];
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(failed.count, 1);
    EXPECT_EQ(LogCount("---------ExecuteImpl-------5"), 1);
}

}  // namespace
