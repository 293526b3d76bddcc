#pragma once
// AES text encryption with an MD5-derived key: the framework's legacy format for script and
// configuration texts. Not a security boundary.

#include <optional>
#include <string>
#include <string_view>

namespace GameBase {

class Encryption {
public:
    // 32 lower-case hex digits of MD5 over the key's UTF-8 bytes.
    std::string MD5Key(std::string_view key) const;
    // Null or empty text gives null; otherwise Base64 of AES-256-ECB/PKCS#7 over the text.
    std::optional<std::string> AesEncrypt(std::optional<std::string_view> str,
                                          std::string_view key) const;
    // Null or empty text gives null. Throws eng::DecryptionError (or eng::Base64FormatError)
    // when the text is not one this key produced.
    std::optional<std::string> AesDecrypt(std::optional<std::string_view> str,
                                          std::string_view key) const;
};

}  // namespace GameBase
