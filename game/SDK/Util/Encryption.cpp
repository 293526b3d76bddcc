/*
 * Encrypts text to Base64 and back, with both directions deriving the AES key through MD5Key so
 * that the same key text fits both.
 */
#include "SDK/Util/Encryption.h"

#include "engine/crypto/aes.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/md5.h"

namespace GameBase {

std::string Encryption::MD5Key(std::string_view key) const {
    return eng::Md5Hex(key);
}

std::optional<std::string> Encryption::AesEncrypt(std::optional<std::string_view> str,
                                                  std::string_view key) const {
    if (!str || str->empty()) {
        return std::nullopt;
    }
    // The MD5 digest is used as hex text, not as raw bytes: 32 characters of 8 bits make the
    // 256-bit key.
    return eng::Base64::Encode(eng::Aes256EcbEncrypt(*str, MD5Key(key)));
}

std::optional<std::string> Encryption::AesDecrypt(std::optional<std::string_view> str,
                                                  std::string_view key) const {
    if (!str || str->empty()) {
        return std::nullopt;
    }
    const std::string cipher = eng::Base64::DecodeToString(*str);
    return eng::Aes256EcbDecrypt(cipher, MD5Key(key));
}

}  // namespace GameBase
