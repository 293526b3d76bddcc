/*
 * Runs HTTP GETs on one worker thread and hands the results back on the thread that pumps them.
 * Get() queues a Transfer under the mutex, Run() takes it over and gives it a curl handle,
 * OnData() consumes the body as it arrives, and Complete() checks the outcome and moves it to the
 * finished queue, from which Pump() delivers. The mutex guards the queues, the live ids and the id
 * counter, while the running map and the easy handles belong to the worker alone. An id leaves
 * live on delivery or cancellation, and that decides whether a callback still runs.
 */
#include "engine/assets/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/assets/sha256.h"

namespace eng {
namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void EnsureCurlGlobal() {
    // A function-local static is initialised once even when several threads get here together, so
    // curl_global_init runs a single time however many clients exist.
    static CurlGlobal global;
    (void)global;
}

}  // namespace

// One request's state from Get() to Pump(). It stays at one heap address while its unique_ptr
// moves between the queues, which the raw pointers given to curl depend on.
struct Transfer {
    std::uint64_t id = 0;
    HttpRequest request;
    HttpClient::Callback done;
    CURL* easy = nullptr;
    std::FILE* out = nullptr;
    std::filesystem::path partFile;
    Sha256 sha;
    HttpResult result;
    bool tooLong = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    std::thread worker;
    std::atomic<bool> stop{false};

    mutable std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> toStart;
    std::vector<std::uint64_t> toCancel;
    std::deque<std::unique_ptr<Transfer>> finished;
    std::unordered_map<std::uint64_t, bool> live;  // started and not delivered
    std::uint64_t nextId = 1;

    // Worker-owned.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;

    // Runs on the worker inside curl_multi_perform. Any return other than n makes curl abort the
    // transfer.
    static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::size_t n = size * count;
        // The check comes before the chunk is counted or stored: with maxBytes 100 and 90 bytes
        // received, a chunk of 20 gives 110 and is refused whole.
        if (t->request.maxBytes > 0 && t->result.bytes + n > t->request.maxBytes) {
            t->tooLong = true;
            return 0;  // aborts the transfer
        }
        t->result.bytes += n;
        if (t->out != nullptr) {
            t->sha.Update(data, n);
            if (std::fwrite(data, 1, n, t->out) != n) {
                return 0;
            }
        } else {
            t->result.body.append(data, n);
        }
        return n;
    }

    void Begin(std::unique_ptr<Transfer> t) {
        const auto& r = t->request;
        if (!r.file.empty()) {
            t->partFile = r.file;
            t->partFile += ".part";
            t->out = std::fopen(t->partFile.c_str(), "wb");
            if (t->out == nullptr) {
                t->result.error = "cannot write " + t->partFile.string();
                Finish(std::move(t));
                return;
            }
        }
        CURL* e = curl_easy_init();
        t->easy = e;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        // Lets curl refuse early when the server announces a larger size; OnData catches bodies
        // whose size is not announced.
        if (r.maxBytes > 0) {
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBytes));
        }
        if (r.totalTimeout > 0) {
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.totalTimeout * 1000));
        }
        if (r.idleTimeout > 0) {
            // Rounds to whole seconds but at least one, since zero would switch the check off: 2.6
            // becomes 3, while 0.2 becomes 0 and is raised to 1.
            long seconds = std::max(1L, static_cast<long>(r.idleTimeout + 0.5));
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, seconds);
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.idleTimeout * 1000));
        }
        curl_multi_add_handle(multi, e);
        running.emplace(e, std::move(t));
    }

    void Complete(CURL* e, CURLcode code) {
        auto it = running.find(e);
        if (it == running.end()) {
            return;
        }
        auto t = std::move(it->second);
        running.erase(it);
        curl_multi_remove_handle(multi, e);
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        // The size cases come first because a stop by OnData reaches here as a generic write
        // error.
        if (t->tooLong || code == CURLE_FILESIZE_EXCEEDED) {
            t->result.error = t->out != nullptr ? "size mismatch" : "response too large";
        } else if (code == CURLE_HTTP_RETURNED_ERROR) {
            t->result.error = fmt::format("HTTP {}", status);
        } else if (code != CURLE_OK) {
            t->result.error = t->errorBuffer[0] != '\0' ? std::string(t->errorBuffer)
                                                        : std::string(curl_easy_strerror(code));
        } else {
            t->result.ok = true;
        }
        curl_easy_cleanup(e);
        t->easy = nullptr;
        if (t->out != nullptr) {
            // fclose flushes the last buffered bytes, so a full disk may show up only here. Below,
            // size is compared before hash, so a truncated file is reported as a size mismatch.
            bool written = std::fclose(t->out) == 0;
            t->out = nullptr;
            auto hash = t->sha.FinishHex();
            if (t->result.ok && !written) {
                t->result = {false, "cannot write " + t->partFile.string(), "", t->result.bytes};
            } else if (t->result.ok && t->result.bytes != t->request.expectedSize) {
                t->result = {false, "size mismatch", "", t->result.bytes};
            } else if (t->result.ok && hash != t->request.expectedSha256) {
                t->result = {false, "hash mismatch", "", t->result.bytes};
            }
            std::error_code ec;
            if (t->result.ok) {
                std::filesystem::rename(t->partFile, t->request.file, ec);
                if (ec) {
                    t->result = {false, "cannot write " + t->request.file.string(), "",
                                 t->result.bytes};
                }
            }
            if (!t->result.ok) {
                std::filesystem::remove(t->partFile, ec);
            }
        }
        Finish(std::move(t));
    }

    void Finish(std::unique_ptr<Transfer> t) {
        std::lock_guard lock(mutex);
        finished.push_back(std::move(t));
    }

    // Finds the transfer by scanning, as running is keyed by handle. An id that has already
    // finished is not here; Pump() discards its result because Cancel() erased it from live.
    void Drop(std::uint64_t id) {
        for (auto it = running.begin(); it != running.end(); ++it) {
            if (it->second->id == id) {
                auto t = std::move(it->second);
                running.erase(it);
                curl_multi_remove_handle(multi, t->easy);
                curl_easy_cleanup(t->easy);
                if (t->out != nullptr) {
                    std::fclose(t->out);
                    std::error_code ec;
                    std::filesystem::remove(t->partFile, ec);
                }
                return;
            }
        }
    }

    void Run() {
        while (!stop.load()) {
            std::deque<std::unique_ptr<Transfer>> starting;
            std::vector<std::uint64_t> cancelling;
            {
                std::lock_guard lock(mutex);
                starting.swap(toStart);
                cancelling.swap(toCancel);
            }
            // Starts come before cancels: when one swap picks up both the Get() and the Cancel()
            // of an id, Drop() must find it in running.
            for (auto& t : starting) {
                Begin(std::move(t));
            }
            for (auto id : cancelling) {
                Drop(id);
            }
            int active = 0;
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE) {
                    // Both values are read out before the call, because removing the handle in
                    // Complete invalidates msg.
                    Complete(msg->easy_handle, msg->data.result);
                }
            }
            // Sleeps up to 100 ms without socket activity; curl_multi_wakeup ends the wait early
            // and also counts for the next poll if none is waiting.
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        for (auto& [e, t] : running) {
            curl_multi_remove_handle(multi, e);
            curl_easy_cleanup(e);
            if (t->out != nullptr) {
                std::fclose(t->out);
                std::error_code ec;
                std::filesystem::remove(t->partFile, ec);
            }
        }
        running.clear();
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    EnsureCurlGlobal();
    impl_->multi = curl_multi_init();
    impl_->worker = std::thread([this] { impl_->Run(); });
}

HttpClient::~HttpClient() {
    impl_->stop.store(true);
    curl_multi_wakeup(impl_->multi);
    // Join first, since the worker uses multi until Run() returns. Results not yet pumped are
    // dropped without a callback.
    impl_->worker.join();
    curl_multi_cleanup(impl_->multi);
}

std::uint64_t HttpClient::Get(HttpRequest request, Callback done) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->done = std::move(done);
    std::uint64_t id;
    {
        std::lock_guard lock(impl_->mutex);
        id = impl_->nextId++;
        t->id = id;
        impl_->live[id] = true;
        impl_->toStart.push_back(std::move(t));
    }
    curl_multi_wakeup(impl_->multi);
    return id;
}

void HttpClient::Cancel(std::uint64_t id) {
    {
        std::lock_guard lock(impl_->mutex);
        // Erasing here suppresses the callback at once, even if the transfer has already finished.
        // An unknown, delivered or already cancelled id does nothing.
        if (impl_->live.erase(id) == 0) {
            return;
        }
        impl_->toCancel.push_back(id);
    }
    curl_multi_wakeup(impl_->multi);
}

int HttpClient::Pump() {
    std::deque<std::unique_ptr<Transfer>> done;
    {
        std::lock_guard lock(impl_->mutex);
        done.swap(impl_->finished);
    }
    int delivered = 0;
    for (auto& t : done) {
        // Checked again for each transfer, and the lock is released before the callback, so a
        // callback may call Get() or Cancel(), even on a later transfer of this batch.
        bool wanted;
        {
            std::lock_guard lock(impl_->mutex);
            wanted = impl_->live.erase(t->id) > 0;
        }
        if (wanted && t->done) {
            t->done(std::move(t->result));
            ++delivered;
        }
    }
    return delivered;
}

int HttpClient::Pending() const {
    std::lock_guard lock(impl_->mutex);
    return static_cast<int>(impl_->live.size());
}

}  // namespace eng
