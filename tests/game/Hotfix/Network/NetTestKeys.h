/*
 * Brings the process-wide signer into a known state for tests, with a fixed key and, on request, a
 * fixed clock and nonce that make signatures repeatable.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Hotfix/Network/FastProtobufSecurity.h"

namespace nettest {

// Bytes 00 01 .. 1f.
inline constexpr const char* kPreSharedKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
// "session-key-for-tests-0123456789".
inline constexpr const char* kSessionToken = "c2Vzc2lvbi1rZXktZm9yLXRlc3RzLTAxMjM0NTY3ODk=";

// The signer is given plain functions, which cannot capture values, so the pinned ones live here.
// They have no lock: pin only while no other thread is signing.
inline std::int64_t g_pinnedTime = 1700000000000;
inline std::string g_pinnedNonce = "0123456789abcdef0123456789abcdef";

inline std::int64_t PinnedClock() {
    return g_pinnedTime;
}
inline std::string PinnedNonce() {
    return g_pinnedNonce;
}

// A signer with the test pre-shared key, no token and the system clock and nonce.
inline void ResetSigner() {
    using Quillory::Proto::FastProtobufSecurity;
    // Must come first, as it drops the configured key as well.
    FastProtobufSecurity::ResetState();
    FastProtobufSecurity::ConfigurePreSharedKey(std::string(kPreSharedKey));
    FastProtobufSecurity::SetClock(nullptr);
    FastProtobufSecurity::SetNonceSource(nullptr);
}

inline void PinClockAndNonce(std::int64_t time, std::string nonce) {
    using Quillory::Proto::FastProtobufSecurity;
    g_pinnedTime = time;
    g_pinnedNonce = std::move(nonce);
    FastProtobufSecurity::SetClock(&PinnedClock);
    FastProtobufSecurity::SetNonceSource(&PinnedNonce);
}

}  // namespace nettest
