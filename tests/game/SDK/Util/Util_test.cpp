/*
 * Checks the general helpers for Base64, digit tests, MD5 of texts and files, script encryption
 * and rotation about a point. Most are plain functions of their arguments, but the script helpers
 * depend on a key kept between calls, so the test using it sets the key first and clears it
 * afterwards.
 */
#include "SDK/Util/Util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>

#include "engine/crypto/base64.h"

namespace {

using GameBase::Util;

TEST(Util, EncodeAndDecodeAreBase64OfUtf8) {
    EXPECT_EQ(Util::Encode("日志"), "5pel5b+X");
    EXPECT_EQ(Util::Decode("5pel5b+X"), "日志");
    EXPECT_EQ(Util::Decode(Util::Encode("")), "");
    // Seven characters are not a whole number of four-character groups, so decoding throws instead
    // of returning a partial text.
    EXPECT_THROW(Util::Decode("5pel5b+"), eng::Base64FormatError);
}

// Empty text counts as a number because it holds no character that is not a digit. Callers that
// convert the text must handle that case themselves.
TEST(Util, IsNumberAcceptsOnlyAsciiDigits) {
    const std::pair<std::string_view, bool> cases[] = {
        {"", true},     {"0042", true}, {"12a", false}, {"-1", false},
        {"1.5", false}, {" 1", false},  {"１", false},  // full-width digit
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Util::IsNumber(text), expected) << text;
    }
}

TEST(Util, BothMd5HelpersGiveTheSame32Digits) {
    for (std::string_view text : {"", "abc", "日志", "a much longer text with spaces"}) {
        EXPECT_EQ(Util::md5(text), Util::HashToMD5Hex(text));
        EXPECT_EQ(Util::md5(text).size(), 32u);
    }
    EXPECT_EQ(Util::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Util, Md5FileEqualsMd5OfTheSameBytes) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("util_md5file_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "data.bin";
    std::string bytes;
    // As 7 is odd, the products run through all 256 byte values, including zero and line breaks,
    // so reading the file as text could not go unnoticed.
    for (int i = 0; i < 200000; ++i) {
        bytes.push_back(static_cast<char>(i * 7));
    }
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before it is hashed.
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(Util::md5file(path.string()), Util::md5(bytes));

    try {
        Util::md5file((dir / "missing.bin").string());
        ADD_FAILURE() << "no error for a missing file";
    } catch (const std::runtime_error& e) {
        // Searching from position 0 backwards finds the prefix only at the very start of the
        // message.
        EXPECT_EQ(std::string(e.what()).rfind("md5file() fail, error:", 0), 0u) << e.what();
    }
    std::filesystem::remove_all(dir);
}

TEST(Util, ScriptTextsNeedAConfiguredKey) {
    Util::SetScriptKey("");
    EXPECT_EQ(Util::EncodeLua("print(1)"), std::nullopt);
    EXPECT_EQ(Util::DecodeLua("abc="), std::nullopt);

    Util::SetScriptKey("1234567");
    const auto cipher = Util::EncodeLua("print(1)");
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(Util::DecodeLua(*cipher), "print(1)");
    Util::SetScriptKey("");
}

TEST(Util, V3RotateAroundRotatesAboutThePoint) {
    struct Case {
        glm::vec3 origin, point, axis;
        float angle;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, 90.f, {0, 0, -1}},
        {{1, 0, 0}, {0, 0, 0}, {0, 5, 0}, 90.f, {0, 0, -1}},  // axis is normalised
        {{2, 0, 0}, {1, 0, 0}, {0, 0, 1}, 180.f, {0, 0, 0}},
        {{3, 4, 5}, {3, 4, 5}, {1, 1, 0}, 33.f, {3, 4, 5}},
    };
    for (const auto& c : cases) {
        const glm::vec3 got = Util::V3RotateAround(c.origin, c.point, c.axis, c.angle);
        EXPECT_LT(glm::distance(got, c.expected), 1e-5f) << got.x << "," << got.y << "," << got.z;
    }
}

}  // namespace
