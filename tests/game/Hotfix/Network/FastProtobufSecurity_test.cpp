/*
 * Tests how messages are signed and verified. Sign fills the header's token, timestamp and nonce,
 * computes an HMAC-SHA256 over the message encoded with a blank signature, and stores the result
 * as Base64; Verify computes it again and compares. A flag chooses between the pre-shared key and
 * the key from the stored session token. Token, key, clock and nonce source are shared by all
 * calls, so the fixture resets them around each test. Known answers fix the exact bytes, and the
 * other tests cover tampering, refused input, header lookup and the pooled buffers.
 */
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Hotfix/Network/FastProtobufSecurity.h"
#include "Hotfix/Network/Proto/QuilloryProto/QuilloryProtoReflection.h"
#include "NetTestBytes.h"
#include "NetTestHmac.h"
#include "NetTestKeys.h"
#include "engine/crypto/base64.h"

namespace {

using namespace Quillory::Proto;
using nettest::Bytes;
using nettest::Concat;
using nettest::Hex;
using nettest::ToHex;
using Security = FastProtobufSecurity;

// The typed path accepts exactly the messages with a SecurityHeader field.
static_assert(HeaderMessage<LoginReq> && HeaderMessage<FrameSyncData> &&
              HeaderMessage<BattleResult>);
static_assert(!HeaderMessage<RewardItem> && !HeaderMessage<SecurityHeader> &&
              !HeaderMessage<FrameSyncData::SeatInputPair>);

class FastProtobufSecurityTest : public ::testing::Test {
protected:
    // A token left by an earlier test would change which key a logged-in signature uses, and a
    // pinned clock would repeat its nonce.
    void SetUp() override { nettest::ResetSigner(); }
    void TearDown() override { nettest::ResetSigner(); }

    static LoginReq TestLogin() {
        LoginReq req;
        req.set_username("testuser");
        req.set_password("secret");
        return req;
    }

    // The known-answer sizes and signatures depend on every value set here and in TestLogin;
    // changing one means computing them anew.
    static FrameSyncData TestFrame() {
        FrameSyncData frame;
        frame.set_frameid(7);
        auto* pair = frame.add_inputs();
        pair->set_seatid(1);
        auto* input = pair->mutable_input();
        input->mutable_movejoy()->set_x(1000);
        input->mutable_movejoy()->set_y(-1000);
        input->set_newoptmask(8390656);
        return frame;
    }

    // The bytes the signature covers: the message with a blank signature.
    template <class T>
    static std::vector<std::uint8_t> SignedBytes(const T& msg) {
        // Works on a copy so that the caller's message keeps its signature. An empty string field
        // is not encoded, so the cleared signature adds no bytes at all.
        T copy(msg);
        copy.mutable_header()->clear_signature();
        return EncodeMessage(copy);
    }
};

TEST_F(FastProtobufSecurityTest, LoginRequestMatchesTheKnownAnswer) {
    nettest::PinClockAndNonce(1700000000000, "0123456789abcdef0123456789abcdef");
    LoginReq req = TestLogin();
    Security::Sign(req, false);

    // The header takes 0x29 = 41 bytes: 7 for the timestamp field and 34 for the nonce field,
    // while the empty token is left out. With its 2-byte prefix, 10 bytes of user name and 8 of
    // password, that makes 61.
    const auto covered = SignedBytes(req);
    const auto expected =
        Concat({Hex("0a 29 10 80 d0 95 ff bc 31 1a 20"), Bytes("0123456789abcdef0123456789abcdef"),
                Hex("12 08"), Bytes("testuser"), Hex("1a 06"), Bytes("secret")});
    EXPECT_EQ(covered.size(), 61u);
    EXPECT_EQ(ToHex(covered), ToHex(expected));
    EXPECT_EQ(req.header().token(), "");
    EXPECT_EQ(req.header().signature(), "dcKtwvQDlqXLH/egnjSmB/M0qXMfuJ9ztTMmnK1Rd7A=");

    const auto whole = EncodeMessage(req);
    // The signature field adds 46 bytes, a tag, a length and 44 characters, so 61 becomes 107 and
    // the header length 41 becomes 87, or 0x57.
    EXPECT_EQ(whole.size(), 107u);
    EXPECT_EQ(ToHex({whole.begin(), whole.begin() + 2}), "0a 57");

    const auto independent =
        nettest::HmacSha256(eng::Base64::Decode(nettest::kPreSharedKey), covered);
    EXPECT_EQ(eng::Base64::Encode(independent), req.header().signature());
}

TEST_F(FastProtobufSecurityTest, LoggedInFrameSyncMatchesTheKnownAnswer) {
    Security::SetAuthToken(std::string(nettest::kSessionToken));
    nettest::PinClockAndNonce(1700000000001, "fedcba9876543210fedcba9876543210");
    FrameSyncData frame = TestFrame();
    Security::Sign(frame, true);

    EXPECT_EQ(frame.header().token(), nettest::kSessionToken);
    const auto covered = SignedBytes(frame);
    EXPECT_EQ(covered.size(), 118u);
    EXPECT_EQ(frame.header().signature(), "8pvbHg6yKzkYIp/DpMwaFdl+ro/6qnMxds2UGA85g8A=");
    // 47 bytes more than the covered 118: 46 for the signature field and one because the header
    // passes 127 bytes and its length then needs a second byte.
    EXPECT_EQ(EncodeMessage(frame).size(), 165u);

    // The header carries the token as Base64 text, but the HMAC key is the bytes it decodes to.
    const auto independent =
        nettest::HmacSha256(Bytes("session-key-for-tests-0123456789"), covered);
    EXPECT_EQ(eng::Base64::Encode(independent), frame.header().signature());
    EXPECT_TRUE(Security::Verify(frame, true));
}

TEST_F(FastProtobufSecurityTest, ComputeHmacMatchesReferenceVectorsAndRekeysEveryCall) {
    // RFC 4231 test case 2, then a long key (hashed first), then the first key again.
    const auto jefe = Bytes("Jefe");
    const auto text = Bytes("what do ya want for nothing?");
    const auto first = Security::ComputeHmac(jefe, text.data(), text.size());
    EXPECT_EQ(ToHex({first.begin(), first.end()}),
              ToHex(Hex("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843")));

    // 131 bytes exceed the 64-byte block of SHA-256, which is what makes HMAC hash the key first.
    const std::vector<std::uint8_t> longKey(131, 0xaa);
    const auto data = Bytes("Test Using Larger Than Block-Size Key - Hash Key First");
    const auto second = Security::ComputeHmac(longKey, data.data(), data.size());
    EXPECT_EQ(ToHex({second.begin(), second.end()}),
              ToHex(Hex("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54")));

    // Going back to the short key would expose state left behind by the long one.
    const auto again = Security::ComputeHmac(jefe, text.data(), text.size());
    EXPECT_EQ(again, first);

    // A null pointer is accepted as long as the length is zero.
    const auto empty = Security::ComputeHmac(jefe, nullptr, 0);
    EXPECT_EQ(empty, nettest::HmacSha256(jefe, {}));
}

TEST_F(FastProtobufSecurityTest, SignThenVerifyHoldsAndKeepsTheSignatureText) {
    Security::SetAuthToken(std::string(nettest::kSessionToken));
    for (bool loggedIn : {false, true}) {
        SCOPED_TRACE(loggedIn);
        LoginReq req = TestLogin();
        Security::Sign(req, loggedIn);
        const std::string signature = req.header().signature();
        // Base64 writes 4 characters for each started group of 3 bytes, so a 32-byte HMAC takes 11
        // groups, or 44 characters.
        EXPECT_EQ(signature.size(), 44u);
        EXPECT_TRUE(Security::Verify(req, loggedIn));
        // The signature is left out of the covered bytes, yet Verify must hand the message back
        // with its text intact; the second call would fail otherwise.
        EXPECT_EQ(req.header().signature(), signature);
        EXPECT_TRUE(Security::Verify(req, loggedIn));
    }
}

TEST_F(FastProtobufSecurityTest, AnyChangeAfterSigningFailsVerification) {
    Security::SetAuthToken(std::string(nettest::kSessionToken));
    struct Tamper {
        const char* name;
        std::function<void(LoginReq&)> change;
    };
    // Each entry changes one thing in the header, the body or the signature. The unknown field
    // counts too, because protobuf keeps such fields and writes them out again with the message.
    const std::vector<Tamper> tampers = {
        {"token", [](LoginReq& m) { m.mutable_header()->set_token("other"); }},
        {"timestamp",
         [](LoginReq& m) { m.mutable_header()->set_timestamp(m.header().timestamp() + 1); }},
        {"nonce", [](LoginReq& m) { m.mutable_header()->mutable_nonce()->at(0) ^= 1; }},
        {"user name", [](LoginReq& m) { m.set_username("testuseR"); }},
        {"password", [](LoginReq& m) { m.set_password("secreT"); }},
        {"unknown field",
         [](LoginReq& m) { m.GetReflection()->MutableUnknownFields(&m)->AddVarint(15, 42); }},
        {"signature character",
         [](LoginReq& m) {
             auto& s = *m.mutable_header()->mutable_signature();
             // The replacement always differs from the character it replaces: A becomes B, and
             // anything else becomes A.
             s[5] = s[5] == 'A' ? 'B' : 'A';
         }},
        {"signature truncated",
         [](LoginReq& m) { m.mutable_header()->mutable_signature()->pop_back(); }},
    };
    for (const auto& t : tampers) {
        SCOPED_TRACE(t.name);
        LoginReq req = TestLogin();
        Security::Sign(req, true);
        // Shows the message was valid first, so the failure below can only come from the change.
        ASSERT_TRUE(Security::Verify(req, true));
        t.change(req);
        EXPECT_FALSE(Security::Verify(req, true));
    }
}

TEST_F(FastProtobufSecurityTest, TwoSignaturesOfOneMessageDifferInNonceAndSignature) {
    LoginReq req = TestLogin();
    Security::Sign(req, false);
    // A copy, because the second Sign overwrites the same header in place.
    const SecurityHeader first = req.header();
    Security::Sign(req, false);
    EXPECT_NE(req.header().nonce(), first.nonce());
    EXPECT_NE(req.header().signature(), first.signature());
    for (const std::string& nonce : {first.nonce(), req.header().nonce()}) {
        ASSERT_EQ(nonce.size(), 32u);
        EXPECT_EQ(nonce.find_first_not_of("0123456789abcdef"), std::string::npos) << nonce;
        // In 32 hex digits without dashes, the version digit follows the first two groups of 8 and
        // 4, at index 12.
        EXPECT_EQ(nonce[12], '4') << "version-4 GUID";
    }
    // The timestamp is in Unix milliseconds; a clock counting seconds would fall short of this
    // bound by a factor of about a thousand.
    EXPECT_GT(req.header().timestamp(), 1600000000000);
}

TEST_F(FastProtobufSecurityTest, AnEmptyStoredTokenSignsWithThePreSharedKey) {
    Security::SetAuthToken(std::string(nettest::kSessionToken));
    // Replaces the session token stored just before, so its key must no longer be used. An empty
    // token still permits logged-in signing, whereas an absent one makes it throw.
    Security::SetAuthToken(std::string());
    LoginReq req = TestLogin();
    Security::Sign(req, true);
    EXPECT_EQ(req.header().token(), "");
    // The pre-shared key signed it, so the not-logged-in check agrees.
    EXPECT_TRUE(Security::Verify(req, false));
    EXPECT_TRUE(Security::Verify(req, true));
}

TEST_F(FastProtobufSecurityTest, SessionAndPreSharedSignaturesDoNotCrossVerify) {
    Security::SetAuthToken(std::string(nettest::kSessionToken));
    LoginReq session = TestLogin();
    Security::Sign(session, true);
    EXPECT_EQ(session.header().token(), nettest::kSessionToken);
    // The flag chooses the key, not the token found in the header, so a message signed with the
    // session key fails here although it carries its token.
    EXPECT_FALSE(Security::Verify(session, false));

    LoginReq shared = TestLogin();
    Security::Sign(shared, false);
    EXPECT_EQ(shared.header().token(), "");
    EXPECT_FALSE(Security::Verify(shared, true));
}

TEST_F(FastProtobufSecurityTest, AMissingHeaderIsAttachedBySignAndLeftEmptyByVerify) {
    LoginReq signedReq = TestLogin();
    ASSERT_FALSE(signedReq.has_header());
    Security::Sign(signedReq, false);
    EXPECT_TRUE(signedReq.has_header());
    EXPECT_FALSE(signedReq.header().nonce().empty());

    LoginReq verified = TestLogin();
    EXPECT_FALSE(Security::Verify(verified, false));
    // Verify returns false and does not throw, but it leaves an empty header attached, so
    // has_header() cannot tell a caller whether the message arrived with one.
    EXPECT_TRUE(verified.has_header());
    EXPECT_EQ(verified.header().ByteSizeLong(), 0u);
}

TEST_F(FastProtobufSecurityTest, LoggedInSigningWithoutAnyStoredTokenIsRefused) {
    for (bool withHeader : {false, true}) {
        SCOPED_TRACE(withHeader);
        LoginReq req = TestLogin();
        if (withHeader) {
            req.mutable_header()->set_nonce("kept");
            req.mutable_header()->set_timestamp(5);
        }
        const auto before = EncodeMessage(req);
        try {
            Security::Sign(req, true);
            ADD_FAILURE() << "signed";
        } catch (const ArgumentNullError& e) {
            EXPECT_EQ(e.ParamName(), "value");
        }
        // The header is attached before the refusal, even when the message came without one. It is
        // then rebuilt as it was at the start, so the comparison below is about the rest of the
        // message.
        EXPECT_TRUE(req.has_header());
        req.clear_header();
        if (withHeader) {
            req.mutable_header()->set_nonce("kept");
            req.mutable_header()->set_timestamp(5);
        }
        EXPECT_EQ(ToHex(EncodeMessage(req)), ToHex(before));
    }
    // Storing an absent token returns to that state.
    Security::SetAuthToken(std::string(nettest::kSessionToken));
    Security::SetAuthToken(std::nullopt);
    LoginReq req = TestLogin();
    EXPECT_THROW(Security::Sign(req, true), ArgumentNullError);
}

TEST_F(FastProtobufSecurityTest, ReflectionHeaderLookupRefusesTypesWithoutHeader) {
    struct Case {
        std::function<std::unique_ptr<google::protobuf::Message>()> make;
        const char* text;
    };
    // The texts use the short type name: the nested pair type appears without its enclosing
    // message.
    const std::vector<Case> cases = {
        {[] { return std::make_unique<RewardItem>(); },
         "Type RewardItem does not have Header property."},
        {[] { return std::make_unique<FrameSyncData::SeatInputPair>(); },
         "Type SeatInputPair does not have Header property."},
        {[] { return std::make_unique<SecurityHeader>(); },
         "Type SecurityHeader does not have Header property."},
    };
    for (const auto& c : cases) {
        auto msg = c.make();
        const auto before = EncodeMessage(*msg);
        // Three entry points, GetHeader, Sign and Verify, must refuse with the same text, and the
        // message must encode as before after all of them.
        for (int path = 0; path < 3; ++path) {
            try {
                if (path == 0) {
                    Security::GetHeader(*msg);
                } else if (path == 1) {
                    Security::Sign(*msg, false);
                } else {
                    Security::Verify(*msg, false);
                }
                ADD_FAILURE() << c.text;
            } catch (const InvalidOperationError& e) {
                EXPECT_STREQ(e.what(), c.text);
            }
        }
        EXPECT_EQ(EncodeMessage(*msg), before);
    }

    // The reflection path finds the same header as the typed one.
    LoginReq req = TestLogin();
    // The base reference picks the reflection path; passing req itself would take the typed one.
    google::protobuf::Message& base = req;
    Security::Sign(base, false);
    EXPECT_TRUE(Security::Verify(req, false));
    // Compares addresses: the lookup must return the message's own header, not a copy.
    EXPECT_EQ(&Security::GetHeader(base), &req.header());
}

TEST_F(FastProtobufSecurityTest, AnInvalidTokenChangesNothing) {
    Security::SetAuthToken(std::string(nettest::kSessionToken));
    // The cases are characters outside the alphabet, a length that is no multiple of four, padding
    // in the middle, and a character after the padding.
    for (const char* bad : {"not base64!", "abc", "AB=C", "c2Vzc2lvbg=x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Security::SetAuthToken(std::string(bad)), FormatError);
    }
    nettest::PinClockAndNonce(1700000000001, "fedcba9876543210fedcba9876543210");
    FrameSyncData frame = TestFrame();
    Security::Sign(frame, true);
    EXPECT_EQ(frame.header().token(), nettest::kSessionToken);
    // Same frame, clock, nonce and token as in the known-answer test, so the same signature proves
    // that the earlier key survived the failed calls.
    EXPECT_EQ(frame.header().signature(), "8pvbHg6yKzkYIp/DpMwaFdl+ro/6qnMxds2UGA85g8A=");
}

TEST_F(FastProtobufSecurityTest, AnUnusablePreSharedKeyIsReportedNotUsed) {
    const std::vector<std::optional<std::string>> keys = {
        std::nullopt,
        std::string(""),
        std::string("AAECAwQFBgcICQoLDA0ODw=="),                      // 16 bytes
        std::string("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8"),   // 43 characters
        std::string("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh*="),  // bad character
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.value_or("<unset>"));
        // A key of the wrong size or form is refused with the same error as one that is not set.
        Security::ConfigurePreSharedKey(key);
        LoginReq req = TestLogin();
        try {
            Security::Sign(req, false);
            ADD_FAILURE() << "signed";
        } catch (const InvalidOperationError& e) {
            EXPECT_STREQ(e.what(), "PreSharedKey is not configured");
        }
        // The key is checked before the header is filled in, so a refused Sign leaves no nonce
        // behind.
        EXPECT_TRUE(req.header().nonce().empty());
        // A planted value shows that Verify leaves the signature alone when it throws.
        req.mutable_header()->set_signature("AAAA");
        EXPECT_THROW(Security::Verify(req, false), InvalidOperationError);
        EXPECT_EQ(req.header().signature(), "AAAA");
    }
}

TEST_F(FastProtobufSecurityTest, PooledBuffersAreWipedBeforeTheyGoBack) {
    LoginReq req = TestLogin();
    // With this password the message encodes to 77 bytes without its signature and 123 with it.
    // Both fall in the 128-byte class, so the rent below can get the signer's buffer; a much
    // longer password could split the two.
    req.set_password("hunter2-password-bytes");
    Security::Sign(req, false);
    EXPECT_TRUE(Security::Verify(req, false));

    // The signer's buffer was the most recent return to this size class.
    PooledBuffer reused = BytePool::Shared().Rent(req.ByteSizeLong());
    // Reads the full capacity, so remains past the end of the message would be found as well.
    const std::string contents(reinterpret_cast<const char*>(reused.Data()), reused.Capacity());
    EXPECT_EQ(contents.find("hunter2"), std::string::npos);
    EXPECT_EQ(contents.find("testuser"), std::string::npos);
}

TEST_F(FastProtobufSecurityTest, PooledEncodingIsTheMessageEncoding) {
    LoginReq req = TestLogin();
    Security::Sign(req, false);
    std::size_t length = 0;
    PooledBuffer buffer = Security::SerializeToPooledArray(req, length);
    EXPECT_GE(buffer.Capacity(), length);
    // The buffer may be larger than the message, so just the first length bytes are compared.
    EXPECT_EQ(ToHex({buffer.Data(), buffer.Data() + length}), ToHex(EncodeMessage(req)));

    LoginReq empty;
    // The same length variable is passed again, so a value left over from the first call would
    // show.
    PooledBuffer none = Security::SerializeToPooledArray(empty, length);
    EXPECT_EQ(length, 0u);
}

}  // namespace
