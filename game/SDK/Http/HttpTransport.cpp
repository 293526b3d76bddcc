/*
 * Checks request addresses and performs one blocking POST through libcurl. ValidateUrl parses the
 * address and throws unless it is https or http to a loopback host; Post does not repeat that
 * check, so callers run it first. While Post blocks its thread, another thread can call Abort,
 * which the progress callback notices. Failures of the transfer come back in the result's error
 * text and not as exceptions.
 */
#include "SDK/Http/HttpTransport.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "engine/core/errors.h"

namespace GameBase {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

[[noreturn]] void BadUrl(const std::string& why) {
    throw eng::ArgumentError("url: " + why);
}

// libcurl treats a return value other than the byte count it passed as a write error and ends the
// transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A non-zero return makes libcurl stop the transfer with an error, which is how Abort reaches a
// running Post.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<HttpTransport*>(user)->Aborted() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

}  // namespace

void EnsureCurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Decides from the text alone, without a DNS lookup, so a name other than localhost is refused
// even if it resolves to this machine.
bool HttpTransport::IsLoopbackHost(const std::string& rawHost) {
    std::string host = Lower(rawHost);
    if (host == "localhost") {
        return true;
    }
    // An IPv6 host in a URL carries brackets that inet_pton does not accept: "[::1]" becomes
    // "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        return IN6_IS_ADDR_LOOPBACK(&v6);
    }
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    return false;
}

void HttpTransport::ValidateUrl(const std::string& url) {
    if (url.empty()) {
        BadUrl("empty address");
    }
    EnsureCurlGlobalInit();
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    // With flags 0 libcurl does not guess a missing scheme, so "example.com/x" is refused here.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        BadUrl("not an address: " + url);
    }
    char* scheme = nullptr;
    char* host = nullptr;
    std::string schemeText;
    std::string hostText;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
        schemeText = Lower(scheme);
    }
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        hostText = host;
    }
    // Both strings belong to libcurl and are copied above. They are freed before the checks below,
    // which may throw; curl_free accepts null.
    curl_free(scheme);
    curl_free(host);
    if (schemeText == "https") {
        return;
    }
    if (schemeText != "http") {
        BadUrl("only http and https are allowed: " + url);
    }
    if (!IsLoopbackHost(hostText)) {
        BadUrl("plain http is allowed only to a loopback host: " + url);
    }
}

HttpTransportResult HttpTransport::Post(const std::string& url, const std::string& contentType,
                                        const std::string& body, long timeoutMs) {
    EnsureCurlGlobalInit();
    HttpTransportResult result;
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        result.error = "curl_easy_init failed";
        return result;
    }
    CURL* h = easy.get();
    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto append = [&headers](const std::string& line) {
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        if (next != nullptr) {
            // curl_slist_append returns the head of the same list, so ownership is released first;
            // a plain reset would free the list just extended. On failure it returns null and the
            // old list stays owned.
            static_cast<void>(headers.release());
            headers.reset(next);
        }
    };
    append("Content-Type: " + contentType);
    append("Connection: close");
    append("Expect:");  // no 100-continue round trip

    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so body must outlive curl_easy_perform. The
    // explicit size below lets the body contain zero bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    // Keeps libcurl from using signals for time-outs, which is required when transfers run on
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is returned as the answer, so the request never moves on to an address that
    // ValidateUrl has not seen.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &result.body);
    // libcurl calls the progress function only when NOPROGRESS is 0; without this line Abort would
    // have no effect.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    if (Lower(url.substr(0, 5)) == "https") {
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    }
    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        result.error = std::string(curl_easy_strerror(code));
        if (errorBuffer[0] != '\0') {
            result.error += ": ";
            result.error += errorBuffer;
        }
        // Drops a partly received body so that a failed result carries no answer text.
        result.body.clear();
        return result;
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    // The HTTP status does not matter here: a 404 gives ok true with status 404.
    result.ok = true;
    return result;
}

}  // namespace GameBase
