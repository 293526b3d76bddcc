#pragma once
// AES-256 in ECB mode with PKCS#7 padding, for the framework's legacy text format only.

#include <string>
#include <string_view>

#include "engine/crypto/md5.h"

namespace eng {

// Raised when a cipher text is not whole blocks or its padding does not check.
class DecryptionError : public CryptoError {
public:
    explicit DecryptionError(const std::string& message) : CryptoError(message) {}
};

// key must be exactly 32 bytes (CryptoError otherwise).
std::string Aes256EcbEncrypt(std::string_view plain, std::string_view key);
// Throws DecryptionError on a malformed cipher text; never returns a partial result.
std::string Aes256EcbDecrypt(std::string_view cipher, std::string_view key);

}  // namespace eng
