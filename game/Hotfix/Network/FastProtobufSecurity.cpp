/*
 * Signs and verifies protobuf messages with a Base64 HMAC-SHA256 stored in their security header.
 * Signing fills in token, timestamp and nonce, blanks the signature, encodes the whole message
 * into a pooled buffer and stores the MAC of those bytes; verifying repeats the encoding with the
 * signature blanked and compares. The key is the decoded session token when logged in with one,
 * otherwise the pre-shared key. Both keys live in one immutable state that setters replace and
 * that each thread caches, so a signature never mixes parts of two states.
 */
#include "Hotfix/Network/FastProtobufSecurity.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include "Hotfix/Network/NetworkSettings.h"
#include "engine/crypto/base64.h"

namespace Quillory::Proto {
namespace {

using KeyBytes = std::vector<std::uint8_t>;

// Token and session key change together: readers copy one immutable state.
struct AuthState {
    std::string token;
    KeyBytes key;  // empty while the token is empty
    // Runs when the last state or thread cache sharing this object lets go, so the key is wiped
    // only then.
    ~AuthState() {
        if (!key.empty()) {
            OPENSSL_cleanse(key.data(), key.size());
        }
    }
};

// Everything a signature depends on besides the message, replaced as a whole.
struct SignerState {
    // Held by pointer, so copying a SignerState shares the key bytes instead of duplicating them.
    std::shared_ptr<const AuthState> auth;  // null: no token ever stored
    bool pskLoaded = false;
    std::shared_ptr<const KeyBytes> psk;  // null: not configured
};

// Writers replace the state under the lock and bump the generation; readers keep a per-thread
// copy and take the lock only when the generation moved, so signing threads do not contend.
std::mutex g_stateLock;
std::shared_ptr<const SignerState> g_state = std::make_shared<const SignerState>();
// Starts at 1 while thread caches start at 0, so a thread's first read always fetches the state.
std::atomic<std::uint64_t> g_generation{1};
std::atomic<FastProtobufSecurity::ClockFn> g_clock{nullptr};
std::atomic<FastProtobufSecurity::NonceFn> g_nonce{nullptr};

std::shared_ptr<const KeyBytes> DecodePreSharedKey(std::optional<std::string_view> text) {
    // 32 bytes encode to 44 Base64 characters, but so do 31 and 33, hence the second size check
    // after decoding. Bad input yields null, the same as no key at all.
    if (!text || text->size() != 44) {
        return nullptr;
    }
    try {
        auto bytes = std::make_shared<KeyBytes>(eng::Base64::Decode(*text));
        if (bytes->size() != 32) {
            return nullptr;
        }
        return bytes;
    } catch (const eng::Base64FormatError&) {
        return nullptr;
    }
}

// Replaces the state with change(copy of the current one).
template <class Change>
void UpdateState(Change change) {
    // Declared before the guard so that it is destroyed after the unlock: freeing the old state
    // and wiping its key then happen outside the lock.
    std::shared_ptr<const SignerState> old;
    std::lock_guard guard(g_stateLock);
    auto next = std::make_shared<SignerState>(*g_state);
    change(*next);
    old = std::exchange(g_state, std::move(next));
    g_generation.fetch_add(1, std::memory_order_release);
}

// The state in force, valid until this thread's next call.
const SignerState& LoadState() {
    struct Cache {
        std::uint64_t generation = 0;
        std::shared_ptr<const SignerState> state;
    };
    thread_local Cache cache;
    if (cache.generation != g_generation.load(std::memory_order_acquire)) {
        std::lock_guard guard(g_stateLock);
        cache.state = g_state;
        // Relaxed is enough, because writers bump the generation while holding this same lock, so
        // state and number belong together.
        cache.generation = g_generation.load(std::memory_order_relaxed);
    }
    if (!cache.state->pskLoaded) {
        // Read the setting once, at first use.
        const auto psk = DecodePreSharedKey(NetworkSettings::Current().preSharedKey);
        {
            std::lock_guard guard(g_stateLock);
            // The setting was read without the lock, so another thread may have loaded or
            // configured a key meanwhile. Its result stands, and this thread's decoded key is
            // dropped.
            if (!g_state->pskLoaded) {
                auto next = std::make_shared<SignerState>(*g_state);
                next->pskLoaded = true;
                next->psk = psk;
                g_state = std::move(next);
                g_generation.fetch_add(1, std::memory_order_release);
            }
            cache.state = g_state;
            cache.generation = g_generation.load(std::memory_order_relaxed);
        }
    }
    return *cache.state;
}

const KeyBytes& ChooseKey(const SignerState& state, bool isLoggedIn) {
    // An empty stored token has an empty key and so falls through to the pre-shared key, as does a
    // caller who is not logged in.
    if (isLoggedIn && state.auth && !state.auth->key.empty()) {
        return state.auth->key;
    }
    if (!state.psk) {
        throw InvalidOperationError("PreSharedKey is not configured");
    }
    return *state.psk;
}

// Random bytes for nonces, drawn from OpenSSL in batches: each draw costs a process-id system
// call there. Nonces only need to be unpredictable and unique, which batching keeps.
std::array<std::uint8_t, 16> NextGuidBytes() {
    struct Batch {
        std::array<std::uint8_t, 16 * 64> bytes{};
        // Starts as fully used, so the first call draws a batch. One batch of 1024 bytes serves 64
        // calls.
        std::size_t used = sizeof(bytes);
    };
    thread_local Batch batch;
    if (batch.used == batch.bytes.size()) {
        // On failure used stays at the end, so the next call tries to draw again instead of
        // handing out stale bytes.
        if (RAND_bytes(batch.bytes.data(), static_cast<int>(batch.bytes.size())) != 1) {
            throw InvalidOperationError("Random bytes are not available");
        }
        batch.used = 0;
    }
    std::array<std::uint8_t, 16> out{};
    std::memcpy(out.data(), batch.bytes.data() + batch.used, out.size());
    // Bytes handed out are erased, so the batch does not retain past nonces.
    OPENSSL_cleanse(batch.bytes.data() + batch.used, out.size());
    batch.used += out.size();
    return out;
}

// One HMAC context per thread, fetched once and re-keyed before each computation.
class ThreadHmac {
public:
    ThreadHmac() {
        mac_ = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        ctx_ = mac_ != nullptr ? EVP_MAC_CTX_new(mac_) : nullptr;
        if (ctx_ == nullptr) {
            // A constructor that throws gets no destructor call, so what was already fetched is
            // released here.
            Free();
            throw InvalidOperationError("HMAC-SHA256 is not available");
        }
        char digest[] = "SHA256";
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
        // The digest is set once and stays with the context; Compute changes just the key.
        if (EVP_MAC_CTX_set_params(ctx_, params) != 1) {
            Free();
            throw InvalidOperationError("HMAC-SHA256 is not available");
        }
    }
    ~ThreadHmac() { Free(); }
    ThreadHmac(const ThreadHmac&) = delete;
    ThreadHmac& operator=(const ThreadHmac&) = delete;

    FastProtobufSecurity::Hmac Compute(std::span<const std::uint8_t> key, const std::uint8_t* data,
                                       std::size_t length) {
        // A null key would keep the previous one; an empty key needs a non-null pointer.
        static const std::uint8_t kNoKey = 0;
        const std::uint8_t* keyData = key.empty() ? &kNoKey : key.data();
        static const std::uint8_t kNoData = 0;
        FastProtobufSecurity::Hmac out{};
        std::size_t outLength = 0;
        // Init starts a new computation, so nothing left from an earlier or failed one reaches
        // this result.
        if (EVP_MAC_init(ctx_, keyData, key.size(), nullptr) != 1 ||
            EVP_MAC_update(ctx_, length == 0 ? &kNoData : data, length) != 1 ||
            EVP_MAC_final(ctx_, out.data(), &outLength, out.size()) != 1 ||
            outLength != out.size()) {
            throw InvalidOperationError("HMAC-SHA256 computation failed");
        }
        return out;
    }

private:
    void Free() {
        // The context goes before the algorithm it was made from. Both calls accept null, so a
        // half-built object can be freed too.
        EVP_MAC_CTX_free(ctx_);
        EVP_MAC_free(mac_);
        ctx_ = nullptr;
        mac_ = nullptr;
    }
    EVP_MAC* mac_ = nullptr;
    EVP_MAC_CTX* ctx_ = nullptr;
};

std::string SignatureText(const KeyBytes& key, const google::protobuf::Message& msg) {
    std::size_t length = 0;
    PooledBuffer buffer = FastProtobufSecurity::SerializeToPooledArray(msg, length);
    // Only the written length is hashed, not the larger rented capacity. The buffer is wiped and
    // returned on leaving, also when hashing throws.
    FastProtobufSecurity::Hmac mac = FastProtobufSecurity::ComputeHmac(key, buffer.Data(), length);
    std::string text = eng::Base64::Encode(mac);
    OPENSSL_cleanse(mac.data(), mac.size());
    return text;
}

}  // namespace

SecurityHeader& FastProtobufSecurity::GetHeader(google::protobuf::Message& msg) {
    const google::protobuf::Descriptor* type = msg.GetDescriptor();
    const google::protobuf::FieldDescriptor* field = type->FindFieldByName("header");
    // Requires a single field number 1 of exactly the SecurityHeader type. For a scalar field
    // message_type() is null, which fails the comparison as well.
    if (field == nullptr || field->number() != 1 || field->is_repeated() ||
        field->message_type() != SecurityHeader::descriptor()) {
        throw InvalidOperationError("Type " + type->name() + " does not have Header property.");
    }
    // Creates the header inside the message if it was not set, so the returned reference belongs
    // to msg and lives no longer than it.
    google::protobuf::Message* header = msg.GetReflection()->MutableMessage(&msg, field);
    // Gives null when the header is not the generated class, as in a message built from
    // descriptors at run time.
    auto* typed = google::protobuf::DynamicCastToGenerated<SecurityHeader>(header);
    if (typed == nullptr) {
        throw InvalidOperationError("Type " + type->name() + " does not have Header property.");
    }
    return *typed;
}

void FastProtobufSecurity::SignWithHeader(google::protobuf::Message& msg, SecurityHeader& header,
                                          bool isLoggedIn) {
    const SignerState& state = LoadState();
    // Only a token that was never set, or was set to nullopt, is refused. A stored empty token
    // passes and signs with the pre-shared key.
    if (isLoggedIn && !state.auth) {
        throw ArgumentNullError("value");
    }
    // Every refusal comes before the header changes.
    const KeyBytes& key = ChooseKey(state, isLoggedIn);
    ClockFn clock = g_clock.load(std::memory_order_acquire);
    NonceFn nonce = g_nonce.load(std::memory_order_acquire);

    // These three fields are set before the signature so that it covers them. The header must be
    // the one inside msg, since msg is what gets encoded.
    header.set_token(isLoggedIn ? state.auth->token : std::string());
    header.set_timestamp(clock != nullptr ? clock() : SystemUtcMilliseconds());
    header.set_nonce(nonce != nullptr ? nonce() : RandomGuidHex());
    // A message signed earlier still carries its old signature, which would otherwise enter the
    // new MAC. Verification blanks the field in the same way.
    header.clear_signature();
    header.set_signature(SignatureText(key, msg));
}

bool FastProtobufSecurity::VerifyWithHeader(google::protobuf::Message& msg, SecurityHeader& header,
                                            bool isLoggedIn) {
    // Returns before any key lookup, so an unsigned message gives false even when no key is
    // configured.
    if (header.signature().empty()) {
        return false;
    }
    // Chosen before the signature is taken out, so a missing key throws with the header untouched.
    const KeyBytes& key = ChooseKey(LoadState(), isLoggedIn);

    // Blank the signature for the encoding and put the kept text back on every path.
    struct Restore {
        SecurityHeader& header;
        std::string kept;
        ~Restore() { header.mutable_signature()->swap(kept); }
    } restore{header, std::move(*header.mutable_signature())};
    header.clear_signature();

    const std::string expected = SignatureText(key, msg);
    // The lengths must match first, because CRYPTO_memcmp reads the same count from both. Its
    // running time does not depend on where the texts differ.
    return expected.size() == restore.kept.size() &&
           CRYPTO_memcmp(expected.data(), restore.kept.data(), expected.size()) == 0;
}

// Decoding happens before the state is touched, so a token that is not valid Base64 throws and
// leaves the previous one in force. Passing nullopt removes the token, while an empty text stores
// one without a key.
void FastProtobufSecurity::SetAuthToken(std::optional<std::string_view> tokenBase64) {
    std::shared_ptr<const AuthState> next;
    if (tokenBase64) {
        auto state = std::make_shared<AuthState>();
        state->token = std::string(*tokenBase64);
        if (!tokenBase64->empty()) {
            state->key = eng::Base64::Decode(*tokenBase64);
        }
        next = std::move(state);
    }
    UpdateState([&](SignerState& state) { state.auth = std::move(next); });
}

FastProtobufSecurity::Hmac FastProtobufSecurity::ComputeHmac(std::span<const std::uint8_t> key,
                                                             const std::uint8_t* data,
                                                             std::size_t length) {
    if (data == nullptr && length != 0) {
        throw ArgumentNullError("data");
    }
    // Built on the thread's first use. If construction throws, the next call tries again.
    thread_local ThreadHmac hmac;
    return hmac.Compute(key, data, length);
}

PooledBuffer FastProtobufSecurity::SerializeToPooledArray(const google::protobuf::Message& msg,
                                                          std::size_t& length) {
    // This call also caches the nested sizes that the serialization below relies on, so the
    // message must not change in between.
    const std::size_t size = msg.ByteSizeLong();
    PooledBuffer buffer = BytePool::Shared().Rent(size);
    std::uint8_t* end = msg.SerializeWithCachedSizesToArray(buffer.Data());
    length = static_cast<std::size_t>(end - buffer.Data());
    // Narrows the wipe to what was written: a 100-byte message rents 128 bytes and has 100 erased.
    buffer.SetUsed(length);
    return buffer;
}

void FastProtobufSecurity::ConfigurePreSharedKey(std::optional<std::string_view> base64) {
    auto key = DecodePreSharedKey(base64);
    UpdateState([&](SignerState& state) {
        // Marks the key as loaded even when it decoded to null, so the network setting is not read
        // afterwards and a call that needs this key throws.
        state.pskLoaded = true;
        state.psk = std::move(key);
    });
}

void FastProtobufSecurity::SetClock(ClockFn clock) {
    g_clock.store(clock, std::memory_order_release);
}

void FastProtobufSecurity::SetNonceSource(NonceFn nonce) {
    g_nonce.store(nonce, std::memory_order_release);
}

void FastProtobufSecurity::ResetState() {
    // Clears pskLoaded too, so the next sign or verify reads the pre-shared key from the settings
    // again. The clock and nonce hooks stay as they are.
    UpdateState([](SignerState& state) { state = SignerState{}; });
}

std::int64_t FastProtobufSecurity::SystemUtcMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string FastProtobufSecurity::RandomGuidHex() {
    std::array<std::uint8_t, 16> bytes = NextGuidBytes();
    // Keeps the low four bits: 0xA7 becomes 0x47, so the 13th digit of the text is always 4.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(32, '0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // High half first and without dashes: byte 0x4F gives "4f", and 16 bytes fill the 32
        // characters.
        text[2 * i] = kHex[bytes[i] >> 4];
        text[2 * i + 1] = kHex[bytes[i] & 15];
    }
    return text;
}

}  // namespace Quillory::Proto
