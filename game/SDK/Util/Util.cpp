/*
 * Gathers stateless text, digest and rotation helpers, plus one piece of shared state, the script
 * key. EncodeLua and DecodeLua both get their key from LuaKey, so a text encoded under one script
 * key needs that same key to be decoded.
 */
#include "SDK/Util/Util.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>
#include <vector>

#include "SDK/Util/Encryption.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/md5.h"
#include "engine/log/log.h"

namespace GameBase {
namespace {

// A function-local static is built on first use, so the key can be set or read during static
// initialisation as well.
std::string& ScriptKeyStorage() {
    static std::string key;
    return key;
}

}  // namespace

std::string Util::Encode(std::string_view message) {
    return eng::Base64::Encode(message);
}

std::string Util::Decode(std::string_view message) {
    return eng::Base64::DecodeToString(message);
}

bool Util::IsNumber(std::string_view strNumber) {
    for (char c : strNumber) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string Util::HashToMD5Hex(std::string_view sourceStr) {
    return eng::Md5Hex(sourceStr);
}

std::string Util::md5(std::string_view source) {
    return eng::Md5Hex(source);
}

std::string Util::md5file(const std::string& file) {
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            throw std::runtime_error("cannot open " + file + ": " + std::strerror(errno));
        }
        eng::Md5Stream stream;
        std::vector<char> buffer(64 * 1024);
        // The last read usually comes up short and sets the fail state, yet its bytes still count,
        // so gcount decides. A file of 102400 bytes arrives as 65536 and then 36864.
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto got = in.gcount();
            if (got > 0) {
                stream.Update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            }
        }
        // Reaching the end of the file does not set bad, so this catches only real read errors.
        if (in.bad()) {
            throw std::runtime_error("read error in " + file);
        }
        return eng::ToHexLower(stream.Finish());
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("md5file() fail, error:") + e.what());
    }
}

std::optional<std::string> Util::LuaKey() {
    if (ScriptKey().empty()) {
        eng::LogError("脚本密钥未配置");
        return std::nullopt;
    }
    return md5(ScriptKey());
}

std::optional<std::string> Util::EncodeLua(std::optional<std::string_view> src) {
    // The key is checked before the text, so a missing key is logged even when src is null.
    // AesEncrypt hashes this key once more, and AesDecrypt does the same.
    const auto key = LuaKey();
    if (!key) {
        return std::nullopt;
    }
    return Encryption().AesEncrypt(src, *key);
}

std::optional<std::string> Util::DecodeLua(std::optional<std::string_view> src) {
    const auto key = LuaKey();
    if (!key) {
        return std::nullopt;
    }
    return Encryption().AesDecrypt(src, *key);
}

glm::vec3 Util::V3RotateAround(const glm::vec3& origin, const glm::vec3& point,
                               const glm::vec3& axis, float angle) {
    // The axis must not have zero length, as it cannot be normalized.
    const glm::quat rotation = glm::angleAxis(glm::radians(angle), glm::normalize(axis));
    // Rotates the offset from point and then adds point back: (2,0,0) about (1,0,0), 90 degrees
    // around z, has offset (1,0,0), which turns to (0,1,0) and gives (1,1,0).
    return point + rotation * (origin - point);
}

void Util::SetScriptKey(std::string key) {
    ScriptKeyStorage() = std::move(key);
}

const std::string& Util::ScriptKey() {
    return ScriptKeyStorage();
}

}  // namespace GameBase
