#pragma once
// MD5 digests through OpenSSL. Used for legacy keys and file checks, never for security.

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace eng {

class CryptoError : public std::runtime_error {
public:
    explicit CryptoError(const std::string& message) : std::runtime_error(message) {}
};

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest Md5(std::string_view bytes);
// 32 lower-case hex digits.
std::string Md5Hex(std::string_view bytes);
std::string ToHexLower(const Md5Digest& digest);

// Incremental digest for data read in pieces (files).
class Md5Stream {
public:
    Md5Stream();
    ~Md5Stream();
    Md5Stream(const Md5Stream&) = delete;
    Md5Stream& operator=(const Md5Stream&) = delete;

    void Update(std::string_view bytes);
    // Ends the digest; the stream cannot be updated afterwards.
    Md5Digest Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
