/*
 * Covers sharing a position or a category as a one-element XML text, and reading coordinates out
 * of such a text. The text builders return no value when there is nothing to send; the message
 * builders pass the text on to a MessageComposer and report whether it opened. Some tests compare
 * the exact text, others read it back with XmlTokenizer, so that escaping and cutting are judged
 * by what a receiver gets. The last test sends positions through both directions.
 */
#include "geometry/LocationMessage.h"
#include "platform/MessageComposer.h"

#include "core/io/XmlTokenizer.h"
#include "geometry/WorldUnits.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace korvel {
namespace {

// The attributes of the element as the receiving side reads them.
std::map<std::string, std::string> readAttributes(const std::string& message) {
    // A malformed message ends the loop at its error token and keeps the attributes found so far,
    // so a broken text shows up as missing or wrong entries. Name and value are copied before the
    // next token is read.
    XmlStringSource source(message.data(), message.size());
    XmlTokenizer tokenizer(&source);
    std::map<std::string, std::string> attributes;
    for (XmlToken token = tokenizer.nextToken(); token != XmlToken::EndOfInput && token != XmlToken::Error;
         token = tokenizer.nextToken()) {
        if (token == XmlToken::Attribute) {
            attributes[tokenizer.attributeName()] = tokenizer.text();
        }
    }
    return attributes;
}

TEST(LocationMessage, LocationText) {
    // -9.25 is written as -9 degrees and 15 minutes, since 0.25 * 60 = 15; the sign stands on the
    // degrees alone. Degrees fill at least two characters, as in "05" and "-0", but minutes are
    // not padded.
    int32_t x = degreesToUnitsD(-9.25), y = degreesToUnitsD(38.5);
    EXPECT_EQ(buildLocationText("Lisbon", x, y),
              "<kv><location lat=\"38 30.000000\" lon=\"-9 15.000000\" description=\"Lisbon\"/></kv>");
    EXPECT_EQ(buildLocationText("P", degreesToUnitsD(5.5), degreesToUnitsD(-38.5)),
              "<kv><location lat=\"-38 30.000000\" lon=\"05 30.000000\" description=\"P\"/></kv>");
    // Between -1 and 0 the sign stays.
    EXPECT_EQ(buildLocationText("P", degreesToUnitsD(-0.5), 0),
              "<kv><location lat=\"00 0.000000\" lon=\"-0 30.000000\" description=\"P\"/></kv>");
    EXPECT_EQ(buildLocationText("", x, y), std::nullopt);
}

TEST(LocationMessage, DescriptionIsEscapedAndCut) {
    // A plain description is cut to 65 bytes.
    std::string longText(200, 'a');
    auto message = buildLocationText(longText, 0, 0);
    ASSERT_TRUE(message);
    EXPECT_EQ(readAttributes(*message)["description"], std::string(65, 'a'));

    std::string hostile = "Bar \"Zum\" <b>&</b> 'x'";
    message = buildLocationText(hostile, 0, 0);
    ASSERT_TRUE(message);
    auto attributes = readAttributes(*message);
    EXPECT_EQ(attributes["description"], hostile);
    // Still three attributes: the quotes inside the description did not end it early or start
    // another one.
    EXPECT_EQ(attributes.size(), 3u);
    // Stray continuation bytes after an escaped character are kept.
    EXPECT_EQ(readAttributes(*buildLocationText("\"\xA6\x8A<", 0, 0))["description"], "\"\xA6\x8A<");

    // A cut never splits a character or an entity.
    std::string umlauts;
    for (int i = 0; i < 40; ++i) umlauts += "\xC3\xBC";  // 80 bytes
    // 65 bytes would end inside the 33rd two-byte character, so 32 characters, 64 bytes, remain.
    EXPECT_EQ(readAttributes(*buildLocationText(umlauts, 0, 0))["description"], umlauts.substr(0, 64));
    std::string ampersands(64, 'a');
    // The ampersand is escaped as five bytes and no longer fits after 64 letters. It is dropped
    // whole, and the text ends there even though the "b" alone would fit.
    ampersands += "&b";
    EXPECT_EQ(readAttributes(*buildLocationText(ampersands, 0, 0))["description"], std::string(64, 'a'));
}

TEST(LocationMessage, CategoryText) {
    EXPECT_EQ(buildCategoryText(42, "Friends", 1700000000),
              "<kv><category id=\"42\" expires=\"1700000000\" name=\"Friends\"/></kv>");
    EXPECT_EQ(buildCategoryText(42, "Friends", 0), "<kv><category id=\"42\" name=\"Friends\"/></kv>");
    // The room for a name depends on the expiry: 23 bytes beside an expires attribute, 44 without
    // one. An expiry of 0 leaves the attribute out.
    std::string name30(30, 'n');
    auto attributes = readAttributes(*buildCategoryText(7, name30, 5));
    EXPECT_EQ(attributes["name"], std::string(23, 'n'));
    EXPECT_EQ(attributes["expires"], "5");
    std::string name50(50, 'n');
    EXPECT_EQ(readAttributes(*buildCategoryText(7, name50, 0))["name"], std::string(44, 'n'));
    // An id of 0 or an empty name gives no text at all.
    EXPECT_EQ(buildCategoryText(0, "Friends", 0), std::nullopt);
    EXPECT_EQ(buildCategoryText(1, "", 0), std::nullopt);
}

TEST(LocationMessage, MessagesGoToTheComposerWithoutARecipient) {
    struct Composer : platform::MessageComposer {
        bool compose(std::string_view recipient, std::string_view text) override {
            // Recipient and text are copied into strings, as the views need not outlive the call.
            // The attempt is recorded even when opens is false.
            sent.emplace_back(recipient, text);
            return opens;
        }
        std::vector<std::pair<std::string, std::string>> sent;
        bool opens = true;
    } composer;
    EXPECT_TRUE(buildLocationMessage(&composer, "Vaduz & \"Schloss\"", 0, 0));
    EXPECT_TRUE(buildCategoryMessage(&composer, 7, "<Friends>", 0));
    ASSERT_EQ(composer.sent.size(), 2u);
    EXPECT_EQ(composer.sent[0].first, "");
    EXPECT_EQ(
        composer.sent[0].second,
        "<kv><location lat=\"00 0.000000\" lon=\"00 0.000000\" description=\"Vaduz &amp; &quot;Schloss&quot;\"/></kv>");
    EXPECT_EQ(composer.sent[1].second, "<kv><category id=\"7\" name=\"&lt;Friends&gt;\"/></kv>");
    // Nothing to send, no composer, or one that does not open.
    EXPECT_FALSE(buildLocationMessage(&composer, "", 0, 0));
    EXPECT_FALSE(buildCategoryMessage(&composer, 0, "Friends", 0));
    EXPECT_FALSE(buildCategoryMessage(nullptr, 7, "Friends", 0));
    composer.opens = false;
    EXPECT_FALSE(buildCategoryMessage(&composer, 7, "Friends", 0));
    // Two messages opened and one was refused by the composer itself. The calls with an empty
    // description, id 0 or no composer never reached it.
    EXPECT_EQ(composer.sent.size(), 3u);
}

TEST(LocationMessage, ParseCoordinates) {
    // The value is degrees plus minutes / 60, with the sign applied to both: "-9 15,000000" is -(9
    // + 0.25). The sign has to be taken from the text, since -0 as a whole number would lose it. A
    // point or a comma may separate the fraction, which must have at least one digit. Minutes may
    // reach 60 exactly, so "10 60.000000" is 11, but 60.5 is refused, as are degrees above 180 and
    // numbers too long to hold.
    struct {
        const char* text;
        float degrees;
    } cases[] = {
        {"38 30.000000", 38.5f},
        {"-9 15,000000", -9.25f},
        {"0 30.000000", 0.5f},
        {"-0 30.000000", -0.5f},
        {"38 42.500000", 38.708333f},
        {"38 30.5", 38.508333f},  // the fraction is read by its digits
        {"48 07.038", 48.1173f},
        {" +12 0.0", 12.0f},
        {"180 0.0", 180.0f},
        {"10 60.000000", 11.0f},
        {"38 30", kUnparsedCoordinate},
        {"38 30.", kUnparsedCoordinate},
        {"38 30;5", kUnparsedCoordinate},
        {"", kUnparsedCoordinate},
        {"-", kUnparsedCoordinate},
        {"38", kUnparsedCoordinate},
        {"x 30.0", kUnparsedCoordinate},
        {"181 0.0", kUnparsedCoordinate},
        {"10 61.0", kUnparsedCoordinate},
        {"10 60.5", kUnparsedCoordinate},
        {"10 -5.0", kUnparsedCoordinate},
        {"99999999999999999999 30.0", kUnparsedCoordinate},
        {"10 99999999999999999.0", kUnparsedCoordinate},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(parseMessageCoordinates(c.text), c.degrees) << c.text;
    }
}

TEST(LocationMessage, RoundTripsThroughTheReceiver) {
    // Each pair is longitude, then latitude. The values include single units around zero and
    // positions one unit short of 180 and 90 degrees, where a rounding slip would show.
    const int32_t positions[][2] = {
        {11 * 600000 + 310000, 48 * 600000 + 70380},
        {-5712627, -28284000},
        {-300000, -1},
        {107999999, -53999999},
        {0, 0},
        {-1, 599999},
    };
    for (const auto& p : positions) {
        auto attributes = readAttributes(*buildLocationText("here", p[0], p[1]));
        // Double precision must return the very same unit: one unit is 0.0001 minutes, well within
        // the six decimals written.
        EXPECT_EQ(degreesToUnitsD(parseMessageCoordinatesD(attributes["lon"])), p[0]) << attributes["lon"];
        EXPECT_EQ(degreesToUnitsD(parseMessageCoordinatesD(attributes["lat"])), p[1]) << attributes["lat"];
        // Single precision keeps the position within a few units.
        EXPECT_NEAR(degreesToUnits(parseMessageCoordinates(attributes["lon"])), p[0], 8);
    }
}

}  // namespace
}  // namespace korvel
