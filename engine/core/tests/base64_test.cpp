#include "engine/core/base64.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/hash.hpp"

namespace vornhall {
namespace {

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

struct KnownCase {
    std::string_view bytes;
    std::string_view url;
    std::string_view standard;
};

// RFC 4648 section 10 vectors, plus bytes that use the two alphabet-specific characters.
constexpr KnownCase known_cases[] = {
    {"", "", ""},
    {"f", "Zg", "Zg=="},
    {"fo", "Zm8", "Zm8="},
    {"foo", "Zm9v", "Zm9v"},
    {"foob", "Zm9vYg", "Zm9vYg=="},
    {"fooba", "Zm9vYmE", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
    {"\xfb\xff\xbf", "-_-_", "+/+/"},
    {std::string_view("\0\0", 2), "AAA", "AAA="},
};

TEST(Base64, EncodesAndDecodesKnownVectors) {
    for (const KnownCase& c : known_cases) {
        EXPECT_EQ(encode_base64url(c.bytes), c.url);
        EXPECT_EQ(encode_base64(c.bytes), c.standard);
        auto url = decode_base64url(c.url);
        ASSERT_TRUE(url.has_value()) << c.url << ": " << url.error();
        EXPECT_EQ(as_text(*url), c.bytes);
        auto standard = decode_base64(c.standard);
        ASSERT_TRUE(standard.has_value()) << c.standard << ": " << standard.error();
        EXPECT_EQ(as_text(*standard), c.bytes);
    }
}

TEST(Base64, RoundTripsEveryLengthOfRandomBytes) {
    SplitMix64 random{99};
    for (std::size_t length = 0; length < 100; ++length) {
        std::vector<std::uint8_t> bytes(length);
        for (std::uint8_t& byte : bytes) {
            byte = static_cast<std::uint8_t>(random.next());
        }
        EXPECT_EQ(*decode_base64url(encode_base64url(bytes)), bytes);
        EXPECT_EQ(*decode_base64(encode_base64(bytes)), bytes);
    }
}

TEST(Base64, UrlFormRefusesEverythingButItsOwnCanonicalText) {
    const std::string_view refused[] = {
        "Zg==",        // padding
        "Zm8=",        // padding
        "Z",           // no encoding is 1 character long
        "Zm9vY",       // nor 5
        "+/+/",        // standard alphabet
        "Zm 9v",       // white space
        "Zm9v\n",      // line break
        "Zh",          // unused bits set: "Zg" is the only text for "f"
        "Zm9",         // unused bits set: "Zm8" is the only text for "fo"
        "Zm\xc3\xa9",  // non-ASCII
        std::string_view("Zm\0v", 4),
    };
    for (std::string_view text : refused) {
        EXPECT_FALSE(decode_base64url(text).has_value()) << text;
    }
}

TEST(Base64, StandardFormRefusesBadPaddingAlphabetAndBits) {
    const std::string_view refused[] = {
        "Zg",        // padding missing
        "Zg=",       // padding short
        "Zg===",     // too long
        "Z===",      // three padding characters
        "====",      // nothing but padding
        "Zg==Zg==",  // padding in the middle
        "Z=g=",      // padding inside the group
        "-_-_",      // url alphabet
        "Zh==",      // unused bits set
        "Zm9=",      // unused bits set
        "Zm9v ",     // white space
    };
    for (std::string_view text : refused) {
        EXPECT_FALSE(decode_base64(text).has_value()) << text;
    }
}

TEST(Base64, ErrorNamesTheOffendingCharacter) {
    auto result = decode_base64url("ab+d");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "invalid character '+' at offset 2");
    EXPECT_EQ(decode_base64("ab\xc3\xa9").error(), "invalid byte 0xc3 at offset 2");
}

}  // namespace
}  // namespace vornhall
