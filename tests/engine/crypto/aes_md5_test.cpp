/*
 * Checks MD5 against known digests and AES-256 in ECB mode by round trips and refusals. The cipher
 * tests rely on padding that is always added, so the cipher text is longer than the plain text.
 */
#include <gtest/gtest.h>

#include "engine/crypto/aes.h"
#include "engine/crypto/md5.h"

namespace {

TEST(Md5, GivesKnownDigests) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"日志", "456d29ef8bafd5202547e50d3e64d4ea"},
        {"ferrowick", "d095fd48fa7dce4e27db705c85a2f41c"},
    };
    for (const auto& [text, hex] : cases) {
        EXPECT_EQ(eng::Md5Hex(text), hex) << text;
    }
}

TEST(Md5, StreamOverPiecesEqualsOneShot) {
    eng::Md5Stream stream;
    stream.Update("ab");
    // An empty piece must not change the digest.
    stream.Update("");
    stream.Update("c");
    EXPECT_EQ(eng::ToHexLower(stream.Finish()), eng::Md5Hex("abc"));
    // Finish closes the stream, and later updates throw.
    EXPECT_THROW(stream.Update("x"), eng::CryptoError);
}

TEST(Aes256Ecb, RoundTripsAndPadsToWholeBlocks) {
    const std::string key(32, 'k');
    for (std::size_t len : {0u, 1u, 15u, 16u, 17u, 100u}) {
        const std::string plain(len, 'p');
        const std::string cipher = eng::Aes256EcbEncrypt(plain, key);
        // Padding adds 1 to 16 bytes: 15 bytes give 16, but 16 give 32.
        EXPECT_EQ(cipher.size(), (len / 16 + 1) * 16) << len;
        EXPECT_EQ(eng::Aes256EcbDecrypt(cipher, key), plain) << len;
    }
}

TEST(Aes256Ecb, RefusesBadKeysAndBrokenCipherTexts) {
    const std::string key(32, 'k');
    EXPECT_THROW(eng::Aes256EcbEncrypt("x", "short"), eng::CryptoError);
    const std::string cipher = eng::Aes256EcbEncrypt("hello", key);
    EXPECT_THROW(eng::Aes256EcbDecrypt(cipher.substr(0, 15), key), eng::DecryptionError);
    // Even an empty text encrypts to one block, so empty cipher text cannot be valid.
    EXPECT_THROW(eng::Aes256EcbDecrypt("", key), eng::DecryptionError);
    // The key has the right length but the wrong value, so the error comes from decrypting.
    EXPECT_THROW(eng::Aes256EcbDecrypt(cipher, std::string(32, 'x')), eng::DecryptionError);
}

}  // namespace
