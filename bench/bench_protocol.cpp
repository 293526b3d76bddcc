// Cost of one protocol round (sign, frame, buffer, cut, parse, verify) against the two raw
// HMAC-SHA256 computations the round cannot avoid.
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Hotfix/Network/BytePool.h"
#include "Hotfix/Network/FastProtobufSecurity.h"
#include "Hotfix/Network/Proto/QuilloryProto/QuilloryProtoReflection.h"
#include "Hotfix/Network/SafeRingBuffer.h"
#include "engine/crypto/base64.h"

namespace {

using namespace Quillory::Proto;
using Security = FastProtobufSecurity;

// Benchmark-only keys: bytes 00..1f and a 32-byte session key.
constexpr const char* kPreSharedKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
constexpr const char* kSessionToken = "c2Vzc2lvbi1rZXktZm9yLXRlc3RzLTAxMjM0NTY3ODk=";

void ConfigureOnce() {
    // The benchmarks also run on eight threads that all come through here. call_once makes the
    // others wait until both keys are set, so no thread signs before that.
    static std::once_flag once;
    std::call_once(once, [] {
        Security::ConfigurePreSharedKey(std::string(kPreSharedKey));
        Security::SetAuthToken(std::string(kSessionToken));
    });
}

struct LoginCase {
    using Message = LoginReq;
    // Selects the pre-shared key, in KeyFor as well as in Sign and Verify; FrameSyncCase selects
    // the session key.
    static constexpr bool kLoggedIn = false;
    static constexpr std::uint16_t kId = 1;
    static LoginReq Make() {
        LoginReq req;
        req.set_username("testuser");
        req.set_password("secret");
        return req;
    }
};

struct FrameSyncCase {
    using Message = FrameSyncData;
    static constexpr bool kLoggedIn = true;
    static constexpr std::uint16_t kId = 200;
    static FrameSyncData Make() {
        FrameSyncData frame;
        frame.set_frameid(123456);
        for (int seat = 0; seat < 6; ++seat) {
            auto* pair = frame.add_inputs();
            pair->set_seatid(seat);
            auto* input = pair->mutable_input();
            auto fill2 = [seat](Vector2FP* v, int k) {
                // The seat and k make each joystick value different: seat 2 with k = 3 gives x =
                // 300003 and y = -300003.
                v->set_x(100000 * (seat + 1) + k);
                v->set_y(-100000 * (seat + 1) - k);
            };
            fill2(input->mutable_movejoy(), 1);
            fill2(input->mutable_shotjoy(), 2);
            fill2(input->mutable_skilljoy(), 3);
            input->mutable_aimmovetarget()->set_x(12345678 + seat);
            input->mutable_aimmovetarget()->set_y(-2345678 - seat);
            input->mutable_aimmovetarget()->set_z(345678 + seat);
            // Bits 11 and 23 are set for every seat, plus one bit for the seat itself: seat 5
            // gives 2048 + 8388608 + 32 = 8390688.
            input->set_newoptmask((1 << 11) | (1 << 23) | (1 << seat));
            input->set_skillangle(-31415926 + seat);
        }
        return frame;
    }
};

std::span<const std::uint8_t> KeyFor(bool loggedIn) {
    // Decoded once from the same strings that ConfigureOnce hands over, so the raw figure uses the
    // same keys as the full round. The vectors are static, which keeps the returned span valid
    // after the call.
    static const std::vector<std::uint8_t> psk = eng::Base64::Decode(kPreSharedKey);
    static const std::vector<std::uint8_t> session = eng::Base64::Decode(kSessionToken);
    return loggedIn ? session : psk;
}

template <class Case>
void BM_RawHmac(benchmark::State& state) {
    ConfigureOnce();
    auto msg = Case::Make();
    // Signed before it is encoded, so that the raw figure is taken over a message with its
    // signature in place.
    Security::Sign(msg, Case::kLoggedIn);
    const std::vector<std::uint8_t> bytes = EncodeMessage(msg);
    const auto key = KeyFor(Case::kLoggedIn);
    for (auto _ : state) {
        // Same input twice, one for the signing and one for the checking. Both results go to
        // DoNotOptimize so that neither computation can be dropped.
        auto signMac = Security::ComputeHmac(key, bytes.data(), bytes.size());
        auto verifyMac = Security::ComputeHmac(key, bytes.data(), bytes.size());
        benchmark::DoNotOptimize(signMac);
        benchmark::DoNotOptimize(verifyMac);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

template <class Case>
void BM_SignFrameParseVerify(benchmark::State& state) {
    ConfigureOnce();
    auto msg = Case::Make();
    // Lives across rounds: each one writes a single frame and takes it out again. Every thread has
    // its own buffer and message, while the byte pool is shared.
    SafeRingBuffer buffer(8192, true);
    std::size_t signedSize = 0;
    bool allVerified = true;
    for (auto _ : state) {
        Security::Sign(msg, Case::kLoggedIn);
        // Must follow Sign, which changes the message. This call also stores the sizes that
        // SerializeWithCachedSizesToArray relies on, so the message may not change between the
        // two.
        const std::size_t size = msg.ByteSizeLong();
        signedSize = size;
        {
            // Six bytes more than the message: four for the length and two for the id. The inner
            // block ends the life of this buffer before the frame is read back.
            PooledBuffer out = BytePool::Shared().Rent(size + 6);
            std::uint8_t* p = out.Data();
            // Counts the id and the body but not its own four bytes, highest byte first. A message
            // of 300 bytes gives 302, written as 0, 0, 1, 46.
            const auto length = static_cast<std::uint32_t>(size + 2);
            p[0] = static_cast<std::uint8_t>(length >> 24);
            p[1] = static_cast<std::uint8_t>(length >> 16);
            p[2] = static_cast<std::uint8_t>(length >> 8);
            p[3] = static_cast<std::uint8_t>(length);
            p[4] = static_cast<std::uint8_t>(Case::kId >> 8);
            p[5] = static_cast<std::uint8_t>(Case::kId);
            msg.SerializeWithCachedSizesToArray(p + 6);
            out.SetUsed(size + 6);
            buffer.Write(p, size + 6, 0, static_cast<int>(size + 6));
        }
        std::optional<std::vector<std::uint8_t>> payload;
        buffer.TryReadMessage(payload);
        // The payload comes back without the length and starts with the id: bytes 0 and 200 give
        // 200. The message proper begins two bytes in, hence the subspan below.
        const auto id = static_cast<std::uint16_t>(((*payload)[0] << 8) | (*payload)[1]);
        benchmark::DoNotOptimize(id);
        auto received = ParseMessage<typename Case::Message>(std::span(*payload).subspan(2));
        // Verify stands left of the && so that it runs in every round. The other way round, one
        // failure would skip all later checks and make the rounds look cheaper.
        allVerified = Security::Verify(received, Case::kLoggedIn) && allVerified;
    }
    state.counters["bytes"] = static_cast<double>(signedSize);
    // Tested after the loop, off the clock; a single failed round is enough to void the result.
    if (!allVerified) {
        state.SkipWithError("a round failed to verify");
    }
}

BENCHMARK_TEMPLATE(BM_RawHmac, LoginCase)
    ->Name("BM_RawHmac/LoginReq")
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_RawHmac, FrameSyncCase)
    ->Name("BM_RawHmac/FrameSyncData")
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();
// One thread shows the plain cost of a round; eight show what sharing the pool and the keys adds.
// Wall time is used so that both can be set beside the raw figures above.
BENCHMARK_TEMPLATE(BM_SignFrameParseVerify, LoginCase)
    ->Name("BM_SignFrameParseVerify/LoginReq")
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_SignFrameParseVerify, FrameSyncCase)
    ->Name("BM_SignFrameParseVerify/FrameSyncData")
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();

}  // namespace
