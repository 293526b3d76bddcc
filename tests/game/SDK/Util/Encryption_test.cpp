/*
 * Checks text encryption that yields Base64 text, and its reverse, through fixed expected values
 * and round trips. Absent or empty text gives no result in either direction, whereas malformed
 * input or a wrong key throws. The fixed cipher texts also pin the output format, so a change to
 * key handling, padding or encoding shows up here even when round trips still pass.
 */
#include "SDK/Util/Encryption.h"
#include "SDK/Util/SharedEncryption.h"

#include <gtest/gtest.h>

#include "engine/crypto/aes.h"
#include "engine/crypto/base64.h"

namespace {

using GameBase::Encryption;

TEST(Encryption, Md5KeyIsLowerCaseHexOfTheUtf8Key) {
    EXPECT_EQ(Encryption().MD5Key("ferrowick"), "d095fd48fa7dce4e27db705c85a2f41c");
    EXPECT_EQ(Encryption().MD5Key("日志"), "456d29ef8bafd5202547e50d3e64d4ea");
}

// The lengths sit around the 16-byte block edge. Length counts UTF-8 bytes, not characters: the
// five Chinese characters also make 15 bytes.
TEST(Encryption, RoundTripsTextsOfEveryLength) {
    const std::string_view texts[] = {
        "a",
        "hello world",
        "你好，世界",
        "123456789012345",    // 15 bytes
        "1234567890123456",   // 16 bytes: a whole padding block follows
        "12345678901234567",  // 17 bytes
    };
    const Encryption enc;
    for (std::string_view text : texts) {
        const auto cipher = enc.AesEncrypt(text, "ferrowick");
        ASSERT_TRUE(cipher.has_value()) << text;
        EXPECT_EQ(enc.AesDecrypt(*cipher, "ferrowick"), std::optional<std::string>(text)) << text;
    }
}

TEST(Encryption, NullAndEmptyTextsGiveNull) {
    const Encryption enc;
    EXPECT_EQ(enc.AesEncrypt(std::nullopt, "k"), std::nullopt);
    EXPECT_EQ(enc.AesEncrypt("", "k"), std::nullopt);
    EXPECT_EQ(enc.AesDecrypt(std::nullopt, "k"), std::nullopt);
    EXPECT_EQ(enc.AesDecrypt("", "k"), std::nullopt);
}

TEST(Encryption, MatchesKnownCipherTexts) {
    const Encryption enc;
    // The text is 13 bytes, which pad to one block of 16 and give 24 Base64 characters. The
    // 16-byte text below grows to 32 bytes and 44 characters.
    EXPECT_EQ(enc.AesEncrypt("你好, world", "ferrowick"), "JETjLy+IaGYQbeg38glTUA==");
    EXPECT_EQ(enc.AesEncrypt("0123456789abcdef", "ferrowick"),
              "XS0DhAR7Q4ZHeS7TEMO92yuVOHlHd5Xn1zinSYpR0Ic=");
    EXPECT_EQ(enc.AesDecrypt("JETjLy+IaGYQbeg38glTUA==", "ferrowick"), "你好, world");
}

TEST(Encryption, DecryptingWithAnotherKeyOrBrokenTextRaises) {
    const Encryption enc;
    EXPECT_THROW(enc.AesDecrypt("JETjLy+IaGYQbeg38glTUA==", "other"), eng::DecryptionError);
    EXPECT_THROW(enc.AesDecrypt("XS0DhAR7Q4ZHeS7TEMO92yuVOHlHd5Xn1zinSYpR0Ic=", "other"),
                 eng::DecryptionError);
    // The error type tells the stage that failed: this text stops at Base64 decoding, while "YWJj"
    // decodes to 3 bytes and is refused by the cipher.
    EXPECT_THROW(enc.AesDecrypt("not base64!", "ferrowick"), eng::Base64FormatError);
    // Valid Base64 but not whole blocks.
    EXPECT_THROW(enc.AesDecrypt("YWJj", "ferrowick"), eng::DecryptionError);
}

TEST(Encryption, SharedInstanceRoundTrips) {
    const auto cipher = GameBase::SharedEncryption.AesEncrypt("shared", "k");
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(GameBase::SharedEncryption.AesDecrypt(*cipher, "k"), "shared");
}

}  // namespace
