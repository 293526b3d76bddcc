#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <google/protobuf/message.h>

#include "Hotfix/Network/BytePool.h"
#include "Hotfix/Network/NetworkErrors.h"
#include "files/QuilloryProto.pb.h"

namespace Quillory::Proto {

// The top-level messages: those whose field 1 is the SecurityHeader `header`.
template <class T>
concept HeaderMessage = std::derived_from<T, google::protobuf::Message> && requires(T& msg) {
    { msg.mutable_header() } -> std::same_as<SecurityHeader*>;
};

// Signs and verifies messages through their SecurityHeader with HMAC-SHA256 over the message's
// own encoding. Before login the pre-shared key signs; after a token is stored, logged-in calls
// use the token's decoded bytes. All members are static and thread-safe.
class FastProtobufSecurity {
public:
    using Hmac = std::array<std::uint8_t, 32>;
    using ClockFn = std::int64_t (*)();
    using NonceFn = std::string (*)();

    static constexpr std::string_view kPreSharedKeySetting = "net-pre-shared-key";

    template <HeaderMessage T>
    static SecurityHeader& GetHeader(T& msg) {
        return *msg.mutable_header();
    }
    // Looks the field "header" up through the descriptor on every call; throws
    // InvalidOperationError for a type without one.
    static SecurityHeader& GetHeader(google::protobuf::Message& msg);

    template <HeaderMessage T>
    static void Sign(T& msg, bool isLoggedIn) {
        SignWithHeader(msg, GetHeader(msg), isLoggedIn);
    }
    static void Sign(google::protobuf::Message& msg, bool isLoggedIn) {
        SignWithHeader(msg, GetHeader(msg), isLoggedIn);
    }

    template <HeaderMessage T>
    static bool Verify(T& msg, bool isLoggedIn) {
        return VerifyWithHeader(msg, GetHeader(msg), isLoggedIn);
    }
    static bool Verify(google::protobuf::Message& msg, bool isLoggedIn) {
        return VerifyWithHeader(msg, GetHeader(msg), isLoggedIn);
    }

    // Absent or empty: no session key (an empty token is still a stored token). Otherwise the
    // Base64 text is decoded first; a bad one throws FormatError and changes nothing.
    static void SetAuthToken(std::optional<std::string_view> tokenBase64);

    // HMAC-SHA256 on the calling thread's own context, re-keyed for this call.
    static Hmac ComputeHmac(std::span<const std::uint8_t> key, const std::uint8_t* data,
                            std::size_t length);

    // The encoding in a rented buffer; length receives the used byte count. The buffer wipes
    // those bytes when it goes back to the pool.
    static PooledBuffer SerializeToPooledArray(const google::protobuf::Message& msg,
                                               std::size_t& length);

    // The pre-shared key as 44 characters of Base64 (32 bytes). By default it is read from the
    // setting on first use; this replaces it (absent: not configured).
    static void ConfigurePreSharedKey(std::optional<std::string_view> base64);

    // Replaceable time (UTC ms since the Unix epoch) and nonce sources; nullptr restores the
    // system clock and a random version-4 GUID.
    static void SetClock(ClockFn clock);
    static void SetNonceSource(NonceFn nonce);

    // Forgets the token, the session key and the loaded pre-shared key (for tests).
    static void ResetState();

    static std::int64_t SystemUtcMilliseconds();
    static std::string RandomGuidHex();

private:
    static void SignWithHeader(google::protobuf::Message& msg, SecurityHeader& header,
                               bool isLoggedIn);
    static bool VerifyWithHeader(google::protobuf::Message& msg, SecurityHeader& header,
                                 bool isLoggedIn);
};

}  // namespace Quillory::Proto
