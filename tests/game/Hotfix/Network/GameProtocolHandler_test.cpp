/*
 * Runs login and frame-sync handling end to end in an engine world. A payload is a two-byte
 * message id followed by a protobuf body; it is queued on the manager's dispatcher, dispatched on
 * the test thread, and judged by the log lines and signer state it leaves behind. The signer and
 * the current settings are process-wide, so the main fixture sets both before each test and resets
 * them afterwards. A handler subscribes only once the world has been stepped, so it must be
 * created and stepped before a payload is delivered.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Hotfix/Network/FastProtobufSecurity.h"
#include "Hotfix/Network/GameProtocolHandler.h"
#include "Hotfix/Network/NetworkManager.h"
#include "Hotfix/Network/NetworkSettings.h"
#include "Hotfix/Network/Proto/QuilloryProto/QuilloryProtoReflection.h"
#include "NetTestBytes.h"
#include "NetTestKeys.h"
#include "support/engine_fixture.h"

namespace {

using namespace Quillory::Proto;
using nettest::Hex;
using Security = FastProtobufSecurity;
using Bytes = std::vector<std::uint8_t>;

// The id goes out high byte first, so 100 becomes 00 64, while 64 00 would be read as 25600.
Bytes WithId(std::uint16_t id, const google::protobuf::Message& msg) {
    Bytes out = {static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)};
    const Bytes body = EncodeMessage(msg);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Gives each test a configured signer, settings and a manager, but no handler, so a test can still
// change keys or settings before it calls StartHandler.
class NetworkProtocolTest : public EngineTest {
protected:
    void SetUp() override {
        nettest::ResetSigner();
        NetworkSettings settings;
        settings.preSharedKey = nettest::kPreSharedKey;
        settings.testPassword = "pw-for-tests";
        NetworkSettings::SetCurrent(settings);
        manager_ = &world().CreateObject("Network").AddComponent<NetworkManager>();
    }
    void TearDown() override {
        NetworkSettings::ResetCurrent();
        nettest::ResetSigner();
    }

    // The single step is enough for the handler to subscribe. The test login is sent one step
    // later, so no "Login request sent" line exists yet when this returns.
    GameProtocolHandler& StartHandler() {
        auto& handler = world().CreateObject("Protocol").AddComponent<GameProtocolHandler>();
        Step();
        return handler;
    }

    // Dispatching happens on the calling thread, so log lines and key changes are visible on
    // return, and an exception raised while handling the payload comes out of here.
    void Deliver(const Bytes& payload) {
        manager_->Dispatcher().EnqueueMessage(payload);
        manager_->Dispatcher().Dispatch();
    }

    // All fields must be set before Sign, because the signature covers the encoded message. With
    // signWithSession the session key current at this moment is used, otherwise the pre-shared
    // key.
    static Bytes LoginResponse(int result, const std::string& userId, const std::string& token,
                               bool signWithSession = false) {
        LoginRsp rsp;
        rsp.set_result(result);
        rsp.set_userid(userId);
        rsp.set_token(token);
        Security::Sign(rsp, signWithSession);
        return WithId(GameProtocolHandler::kLoginRspId, rsp);
    }

    // Counts messages of every log type, and a message that holds the text twice still counts
    // once.
    int CountText(const std::string& text) {
        int n = 0;
        for (const auto& m : logs().messages) {
            n += m.text.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    NetworkManager* manager_ = nullptr;
};

TEST_F(NetworkProtocolTest, ShortOddAndUnknownPayloadsAreHandledByTheirRule) {
    StartHandler();
    struct Case {
        const char* hex;
        eng::LogType type;
        const char* text;  // null: nothing is logged
    };
    // 00 64 is id 100 with an empty body, which parses as an empty message and then fails on its
    // missing signature; 00 c8 does the same for id 200. A lone 01 is too short to hold an id and
    // is dropped without a log line.
    const std::vector<Case> cases = {
        {"00 64", eng::LogType::Error, "Login response signature invalid"},
        {"64 00", eng::LogType::Warning, "Unknown message id: 25600"},
        {"00 00 08 01", eng::LogType::Warning, "Unknown message id: 0"},
        {"ff ff", eng::LogType::Warning, "Unknown message id: 65535"},
        {"00 c8", eng::LogType::Warning, "Frame sync signature invalid"},
        {"01", eng::LogType::Log, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        // Comparing with the count before delivery ignores start-up messages and also catches a
        // payload that logs more than one line.
        const std::size_t before = logs().messages.size();
        Deliver(Hex(c.hex));
        if (c.text == nullptr) {
            EXPECT_EQ(logs().messages.size(), before);
            continue;
        }
        ASSERT_EQ(logs().messages.size(), before + 1);
        EXPECT_EQ(logs().messages.back().type, c.type);
        EXPECT_EQ(logs().messages.back().text, c.text);
    }
    // A 1-byte payload straight to the handler is ignored too.
    GameProtocolHandler::HandleNetworkMessage(Hex("00"));
}

TEST_F(NetworkProtocolTest, AVerifiedLoginResponseStoresTheSessionKey) {
    StartHandler();
    Deliver(LoginResponse(0, "u1", nettest::kSessionToken));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "Login success, userId: u1"));

    // Pinned only after the login response was delivered, so the signature expected below depends
    // on this clock, this nonce and the session key the handler stored.
    nettest::PinClockAndNonce(1700000000001, "fedcba9876543210fedcba9876543210");
    FrameSyncData frame;
    frame.set_frameid(7);
    auto* input = frame.add_inputs();
    input->set_seatid(1);
    input->mutable_input()->mutable_movejoy()->set_x(1000);
    input->mutable_input()->mutable_movejoy()->set_y(-1000);
    // 8390656 is 2048 + 8388608, the bits 11 and 23.
    input->mutable_input()->set_newoptmask(8390656);
    Security::Sign(frame, true);
    EXPECT_EQ(frame.header().signature(), "8pvbHg6yKzkYIp/DpMwaFdl+ro/6qnMxds2UGA85g8A=");

    // A frame signed with that key now verifies without a warning.
    Deliver(WithId(GameProtocolHandler::kFrameSyncDataId, frame));
    EXPECT_EQ(CountText("Frame sync signature invalid"), 0);
}

TEST_F(NetworkProtocolTest, OnlyTheSignatureDecidesWhetherALoginResponseIsAccepted) {
    StartHandler();
    // A known session key has to be in place first, both to sign the wrongly keyed response and to
    // show that a refused response leaves it alone.
    Security::SetAuthToken(std::string(nettest::kSessionToken));
    const std::string otherToken = eng::Base64::Encode(Bytes(32, 0x41));

    // Signed with the session key instead of the pre-shared key: refused, key unchanged.
    Deliver(LoginResponse(0, "u2", otherToken, true));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "Login response signature invalid"));
    LoginReq probe;
    // Signing with the session key writes the stored token into the header, replacing the earlier
    // one, so the same probe can be signed again to read back the current key.
    Security::Sign(probe, true);
    EXPECT_EQ(probe.header().token(), nettest::kSessionToken);

    // A token that is not Base64: refused, key unchanged.
    Deliver(LoginResponse(0, "u3", "***"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "Login response token invalid"));
    Security::Sign(probe, true);
    EXPECT_EQ(probe.header().token(), nettest::kSessionToken);

    // The result code is not examined.
    Deliver(LoginResponse(3, "u4", otherToken));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "Login success, userId: u4"));
    Security::Sign(probe, true);
    EXPECT_EQ(probe.header().token(), otherToken);

    // A verified empty token clears the session key: the pre-shared key signs again.
    Deliver(LoginResponse(0, "u5", ""));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "Login success, userId: u5"));
    Security::Sign(probe, true);
    EXPECT_EQ(probe.header().token(), "");
    // The empty token alone does not show which key signed; verifying against the pre-shared key
    // does.
    EXPECT_TRUE(Security::Verify(probe, false));
}

TEST_F(NetworkProtocolTest, AnUnparseableBodyEndsDispatchAndTheRestStayQueued) {
    StartHandler();
    auto& dispatcher = manager_->Dispatcher();
    // Login id 100, then field 1 announcing five bytes with only one following, so the body cannot
    // be parsed.
    dispatcher.EnqueueMessage(Hex("00 64 0a 05 00"));
    dispatcher.EnqueueMessage(Hex("64 00"));
    EXPECT_THROW(dispatcher.Dispatch(), InvalidMessageError);
    // The bad message has already left the queue when the exception escapes. Only the second one
    // remains, and the next Dispatch can go on with it.
    EXPECT_EQ(dispatcher.QueuedCount(), 1u);
    EXPECT_EQ(CountText("Unknown message id"), 0);
    dispatcher.Dispatch();
    EXPECT_EQ(CountText("Unknown message id: 25600"), 1);
}

TEST_F(NetworkProtocolTest, ASecondManagerDestroysItsOwnObject) {
    EXPECT_EQ(NetworkManager::Instance(), manager_);
    auto& second = world().CreateObject("Network 2");
    second.AddComponent<NetworkManager>();
    EXPECT_EQ(NetworkManager::Instance(), manager_);
    // The duplicate's object is gone after this step, so the reference in second must not be used
    // from here on.
    Step();
    EXPECT_EQ(world().Find("Network 2"), nullptr);
    EXPECT_EQ(NetworkManager::Instance(), manager_);

    // The first survives a scene replacement.
    world().ReplaceScenes("Next");
    Step();
    EXPECT_EQ(NetworkManager::Instance(), manager_);
    EXPECT_NE(world().Find("Network"), nullptr);
}

TEST_F(NetworkProtocolTest, TheManagerHoldsItsSettingsBufferAndDispatcher) {
    EXPECT_EQ(manager_->MaxReconnectAttempts(), 5);
    EXPECT_FLOAT_EQ(manager_->InitialReconnectDelay(), 1.0f);
    EXPECT_FLOAT_EQ(manager_->MaxReconnectDelay(), 30.0f);
    EXPECT_EQ(manager_->ServerUrl(), "");
    EXPECT_FALSE(manager_->IsReconnecting());
    EXPECT_EQ(manager_->ReconnectAttempts(), 0);
    EXPECT_EQ(manager_->RecvBuffer().Capacity(), 8192);
    // Writing 8192 bytes into the empty 8192-byte buffer already doubles it: a write that would
    // fill the last byte makes it grow.
    manager_->RecvBuffer().Write(Bytes(8192, 1));
    EXPECT_EQ(manager_->RecvBuffer().Capacity(), 16384);

    int calls = 0;
    // No handler is started in this test, so this callback is the one that sees the payloads. The
    // second delivery comes after unsubscribing and must leave the count at 1.
    const auto id = manager_->SubscribeMessageReceived([&](const Bytes&) { ++calls; });
    Deliver(Hex("01 02"));
    EXPECT_TRUE(manager_->UnsubscribeMessageReceived(id));
    Deliver(Hex("01 02"));
    EXPECT_EQ(calls, 1);
}

TEST_F(NetworkProtocolTest, TheHandlerStartsTheTestLoginAndUnsubscribesWhenDestroyed) {
    auto& handler = world().CreateObject("Protocol").AddComponent<GameProtocolHandler>();
    // Adding the component does not subscribe yet. The first step subscribes, the second sends the
    // login, and the three after that must not send it again.
    EXPECT_EQ(manager_->Dispatcher().SubscriberCount(), 0u);
    Step();
    EXPECT_EQ(manager_->Dispatcher().SubscriberCount(), 1u);
    EXPECT_EQ(CountText("Login request sent"), 0);
    Step();
    EXPECT_EQ(CountText("Login request sent"), 1);
    Step(3);
    EXPECT_EQ(CountText("Login request sent"), 1);

    eng::Destroy(handler.GetObject());
    Step();
    EXPECT_EQ(manager_->Dispatcher().SubscriberCount(), 0u);
}

TEST_F(NetworkProtocolTest, TheTestLoginFrameIsALengthPrefixedSignedRequest) {
    const Bytes frame = GameProtocolHandler::BuildLoginFrame();
    ASSERT_GE(frame.size(), 4u);
    // The length is big-endian. Widening each byte to size_t first keeps the shift by 24 from
    // overflowing a signed int when the top bit is set.
    const std::size_t n = (std::size_t{frame[0]} << 24) | (std::size_t{frame[1]} << 16) |
                          (std::size_t{frame[2]} << 8) | frame[3];
    // The prefix counts the bytes after itself, not its own four.
    EXPECT_EQ(frame.size(), n + 4);
    // The request follows the length directly; this frame has no message id in between.
    auto req = ParseMessage<LoginReq>(std::span(frame).subspan(4));
    EXPECT_EQ(req.username(), "testuser");
    EXPECT_EQ(req.password(), "pw-for-tests");
    EXPECT_EQ(req.header().token(), "");
    EXPECT_TRUE(Security::Verify(req, false));

    // With the pinned clock and nonce the frame is the known one.
    NetworkSettings settings = NetworkSettings::Current();
    settings.testPassword = "secret";
    // The password is read when the frame is built: with "pw-for-tests" still in place the frame
    // would be six bytes longer, 117 instead of 111.
    NetworkSettings::SetCurrent(settings);
    nettest::PinClockAndNonce(1700000000000, "0123456789abcdef0123456789abcdef");
    const Bytes known = GameProtocolHandler::BuildLoginFrame();
    EXPECT_EQ(known.size(), 111u);
    // 0x6b is 107: 2 + 87 for the header field (0x57 is 87), 10 for "testuser" and 8 for "secret",
    // each with tag and length. The header's 87 are 7 for the time, 34 for the nonce and 46 for
    // the signature; the empty token takes no bytes.
    EXPECT_EQ(nettest::ToHex({known.begin(), known.begin() + 6}), "00 00 00 6b 0a 57");
}

TEST_F(NetworkProtocolTest, WithoutAPreSharedKeyTheTestLoginFailsLoudlyAndSendsNothing) {
    // The fixture has already given the signer a key, so both the signer state and the settings
    // must be emptied before the key counts as missing.
    Security::ResetState();
    NetworkSettings::SetCurrent(NetworkSettings{});
    StartHandler();
    Step(2);
    EXPECT_TRUE(logs().Contains(eng::LogType::Exception, "PreSharedKey is not configured"));
    EXPECT_EQ(CountText("Login request sent"), 0);
    // No key text is ever written to the log.
    for (const auto& m : logs().messages) {
        // These are the first eight characters of kPreSharedKey.
        EXPECT_EQ(m.text.find("AAECAwQF"), std::string::npos) << m.text;
    }
}

// Derives straight from EngineTest because the other fixture's SetUp would register a manager.
class NetworkProtocolWithoutManagerTest : public EngineTest {};

TEST_F(NetworkProtocolWithoutManagerTest, AHandlerWithoutManagerLogsTheErrorAndCarriesOn) {
    // Stops here if a manager is left over from another test, since the remaining checks would
    // then mean nothing.
    ASSERT_EQ(NetworkManager::Instance(), nullptr);
    world().CreateObject("Protocol").AddComponent<GameProtocolHandler>();
    // Goes past the second step, the one in which a handler with a manager sends its login.
    Step(3);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error,
                                "GameProtocolHandler: NetworkManager is not registered"));
    for (const auto& m : logs().messages) {
        EXPECT_NE(m.text, "Login request sent");
    }
}

}  // namespace
