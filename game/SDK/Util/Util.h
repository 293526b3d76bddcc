#pragma once
// Small static helpers of the framework: Base64 text, MD5 digests, a digit test, script-text
// encryption and a vector rotation.

#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace GameBase {

class Util {
public:
    // Base64 of the UTF-8 bytes.
    static std::string Encode(std::string_view message);
    // Reverse of Encode; throws eng::Base64FormatError on text that is not Base64.
    static std::string Decode(std::string_view message);
    // True when every character is '0'..'9' (so the empty text is a number).
    static bool IsNumber(std::string_view strNumber);
    static std::string HashToMD5Hex(std::string_view sourceStr);
    static std::string md5(std::string_view source);
    // Streams the file; any failure throws std::runtime_error "md5file() fail, error:" + reason.
    static std::string md5file(const std::string& file);
    // Encrypt/decrypt a script text with the key md5(script key). With no script key configured
    // both log an error and give null.
    static std::optional<std::string> EncodeLua(std::optional<std::string_view> src);
    static std::optional<std::string> DecodeLua(std::optional<std::string_view> src);
    // Rotates origin about point by angle degrees around axis.
    static glm::vec3 V3RotateAround(const glm::vec3& origin, const glm::vec3& point,
                                    const glm::vec3& axis, float angle);

    // The script key text (7 decimal digits); empty when not configured. Read from the
    // "script-key" setting at start-up; tests set it here.
    static void SetScriptKey(std::string key);
    static const std::string& ScriptKey();

private:
    static std::optional<std::string> LuaKey();
};

}  // namespace GameBase
