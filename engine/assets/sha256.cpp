/*
 * Computes SHA-256 digests as lowercase hex over memory, over a file read in chunks, or over
 * pieces fed one by one. The digest context is started at construction and again after each
 * finish, so updates can follow either.
 */
#include "engine/assets/sha256.h"

#include <openssl/evp.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace eng {

struct Sha256::State {
    EVP_MD_CTX* ctx = nullptr;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    state_->ctx = EVP_MD_CTX_new();
    if (state_->ctx == nullptr || EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 digest unavailable");
    }
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(state_->ctx);
}

void Sha256::Update(const void* data, std::size_t size) {
    if (size > 0) {
        EVP_DigestUpdate(state_->ctx, data, size);
    }
}

std::string Sha256::FinishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(state_->ctx, digest, &length);
    EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    // High half of the byte first: 0xA7 becomes "a7".
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

std::string Sha256Hex(std::string_view bytes) {
    Sha256 sha;
    sha.Update(bytes);
    return sha.FinishHex();
}

std::optional<std::string> Sha256OfFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Sha256 sha;
    std::vector<char> buffer(1 << 16);
    // The last read usually comes up short and ends the loop, but gcount still gives its bytes. A
    // 70000-byte file is hashed as 65536 and then 4464 bytes.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        sha.Update(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end sets the eof and fail bits, not bad, so this catches only real read errors.
    if (in.bad()) {
        return std::nullopt;
    }
    return sha.FinishHex();
}

// Uppercase digits are refused, in line with what FinishHex writes.
bool IsSha256Hex(std::string_view text) {
    if (text.size() != 64) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace eng
