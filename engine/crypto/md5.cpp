/*
 * Computes MD5 digests with an OpenSSL digest context, in one call or piece by piece. Md5 is a
 * short-lived Md5Stream given a single update, and Md5Hex prints its result through ToHexLower. A
 * stream is started by its constructor, takes updates in order and ends with one Finish, after
 * which Update and Finish both throw.
 */
#include "engine/crypto/md5.h"

#include <openssl/evp.h>

namespace eng {

struct Md5Stream::Impl {
    EVP_MD_CTX* ctx = nullptr;
    bool finished = false;
};

Md5Stream::Md5Stream() : impl_(std::make_unique<Impl>()) {
    impl_->ctx = EVP_MD_CTX_new();
    if (impl_->ctx == nullptr || EVP_DigestInit_ex(impl_->ctx, EVP_md5(), nullptr) != 1) {
        // The destructor does not run when a constructor throws, so the context is freed here;
        // freeing null is allowed.
        EVP_MD_CTX_free(impl_->ctx);
        impl_->ctx = nullptr;
        throw CryptoError("md5: cannot start a digest");
    }
}

Md5Stream::~Md5Stream() {
    EVP_MD_CTX_free(impl_->ctx);
}

void Md5Stream::Update(std::string_view bytes) {
    if (impl_->finished) {
        throw CryptoError("md5: update after finish");
    }
    if (EVP_DigestUpdate(impl_->ctx, bytes.data(), bytes.size()) != 1) {
        throw CryptoError("md5: digest update failed");
    }
}

Md5Digest Md5Stream::Finish() {
    if (impl_->finished) {
        throw CryptoError("md5: finished twice");
    }
    // Set before the final call, so a failed final ends the stream as well.
    impl_->finished = true;
    Md5Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(impl_->ctx, digest.data(), &length) != 1 || length != digest.size()) {
        throw CryptoError("md5: digest final failed");
    }
    return digest;
}

Md5Digest Md5(std::string_view bytes) {
    Md5Stream stream;
    stream.Update(bytes);
    return stream.Finish();
}

std::string ToHexLower(const Md5Digest& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(digest.size() * 2);
    for (std::uint8_t b : digest) {
        // High half first: 0x4F becomes "4f".
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

std::string Md5Hex(std::string_view bytes) {
    return ToHexLower(Md5(bytes));
}

}  // namespace eng
