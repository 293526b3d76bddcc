#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Incremental SHA-256 over OpenSSL's EVP digest; Hex() gives 64 lowercase hex digits.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(const void* data, std::size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // Ends the digest; further updates start a new one.
    std::string FinishHex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

std::string Sha256Hex(std::string_view bytes);
// Hash of a whole file, or none when it cannot be read.
std::optional<std::string> Sha256OfFile(const std::filesystem::path& file);
bool IsSha256Hex(std::string_view text);

}  // namespace eng
