/*
 * Encrypts and decrypts whole strings in memory through OpenSSL's EVP cipher interface. Both
 * directions take a ready context from Start, feed the input in one update, let the final call
 * deal with the padding, and trim the output to the bytes really written. Failures surface as
 * exceptions, and the owning pointer frees the context on each way out.
 */
#include "engine/crypto/aes.h"

#include <openssl/evp.h>

#include <memory>

namespace eng {
namespace {

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kBlock = 16;

// EVP takes the key as a bare pointer and reads 32 bytes from it, so the length must be checked
// before the call. The IV is null because ECB uses none.
CtxPtr Start(std::string_view key, bool encrypt) {
    if (key.size() != kKeySize) {
        throw CryptoError("aes-256: the key must be 32 bytes, got " + std::to_string(key.size()));
    }
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr,
                                  reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                                  encrypt ? 1 : 0) != 1) {
        throw CryptoError("aes-256: cannot start the cipher");
    }
    return ctx;
}

}  // namespace

std::string Aes256EcbEncrypt(std::string_view plain, std::string_view key) {
    CtxPtr ctx = Start(key, true);
    // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes become 16, and 16 become
    // 32.
    std::string out(plain.size() + kBlock, '\0');
    int written = 0;
    int tail = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), dst, &written,
                         reinterpret_cast<const unsigned char*>(plain.data()),
                         static_cast<int>(plain.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), dst + written, &tail) != 1) {
        throw CryptoError("aes-256: encryption failed");
    }
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}

std::string Aes256EcbDecrypt(std::string_view cipher, std::string_view key) {
    // Even an empty plain text encrypts to one full block, so an empty cipher text is malformed
    // too.
    if (cipher.empty() || cipher.size() % kBlock != 0) {
        throw DecryptionError("aes-256: cipher text of " + std::to_string(cipher.size()) +
                              " bytes is not whole blocks");
    }
    CtxPtr ctx = Start(key, false);
    std::string out(cipher.size() + kBlock, '\0');
    int written = 0;
    int tail = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), dst, &written,
                         reinterpret_cast<const unsigned char*>(cipher.data()),
                         static_cast<int>(cipher.size())) != 1) {
        throw DecryptionError("aes-256: decryption failed");
    }
    // The update holds back the last block until its padding is checked here. For 32 bytes it
    // writes 16, and this call adds 0 to 15.
    if (EVP_CipherFinal_ex(ctx.get(), dst + written, &tail) != 1) {
        throw DecryptionError("aes-256: bad padding (wrong key or damaged text)");
    }
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}

}  // namespace eng
