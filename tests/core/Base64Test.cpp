/*
 * Runs base64Encode and base64Decode against each other and against fixed texts. The helper turns
 * decoded bytes back into a string, so results can be compared directly. Together the cases pin
 * the padding, the alphabet and what becomes of groups that are cut short.
 */
#include "core/text/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

std::string decoded(std::string_view text) {
    std::vector<uint8_t> bytes = base64Decode(text);
    return std::string(bytes.begin(), bytes.end());
}

TEST(Base64, StandardVectorsBothWays) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64Encode(plain.data(), plain.size()), encoded);
        EXPECT_EQ(decoded(encoded), plain) << encoded;
    }
}

TEST(Base64, AllByteValuesRoundTrip) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    // The size is passed along because the first byte is zero.
    std::string text = base64Encode(all.data(), all.size());
    // 256 bytes make 85 groups of three and one byte over, so 86 groups of four characters: 344,
    // with no line breaks.
    EXPECT_EQ(text.size(), 344u);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(decoded(text), all);
}

TEST(Base64, IncompleteAndIrregularInput) {
    EXPECT_TRUE(base64Decode("Zg").empty());  // no complete group
    EXPECT_EQ(decoded("Zg=="), "f");
    EXPECT_TRUE(base64Decode("").empty());
    EXPECT_TRUE(base64Decode("=").empty());
    EXPECT_EQ(decoded("Zm9vYg"), "foo");  // the cut-off group is ignored
    EXPECT_EQ(decoded("Zm9vYmFyZg"), "foobar");
    // A character outside the alphabet is skipped without shifting.
    EXPECT_EQ(base64Decode("Zm9*").size(), 3u);
}

}  // namespace
}  // namespace korvel
