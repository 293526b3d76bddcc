#include "engine/crypto/base64.h"

#include <gtest/gtest.h>

namespace {

struct KnownPair {
    std::string_view plain;
    std::string_view encoded;
};

// RFC 4648 test vectors plus bytes that use the two alphabet extras.
constexpr KnownPair kKnown[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\xfb\xff\xbf", "+/+/"},
    {"日志", "5pel5b+X"},
};

TEST(Base64, EncodesAndDecodesKnownVectors) {
    for (const auto& [plain, encoded] : kKnown) {
        EXPECT_EQ(eng::Base64::Encode(plain), encoded) << plain;
        EXPECT_EQ(eng::Base64::DecodeToString(encoded), plain) << encoded;
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i));
    }
    for (std::size_t len = 0; len <= bytes.size(); len += 37) {
        std::span<const std::uint8_t> part(bytes.data(), len);
        EXPECT_EQ(eng::Base64::Decode(eng::Base64::Encode(part)),
                  std::vector<std::uint8_t>(part.begin(), part.end()));
    }
}

TEST(Base64, RefusesMalformedText) {
    constexpr std::string_view kBad[] = {
        "Zg=",        // length not a multiple of 4
        "Zm9v Yg==",  // blank inside
        "Zm9\n",      // line break
        "Zm9-",       // URL-safe alphabet is not accepted
        "Z===",       // too much padding
        "Zg==Zg==",   // padding in the middle
        "=Zm9",       // padding first
        "Zh==",       // non-zero bits under the padding
        "Zm9=",       // non-zero bits under one pad
        "\xc3\xa9xyz",
    };
    for (std::string_view text : kBad) {
        EXPECT_THROW(eng::Base64::Decode(text), eng::Base64FormatError) << text;
    }
}

}  // namespace
