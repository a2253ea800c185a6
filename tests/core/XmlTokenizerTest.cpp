/*
 * Feeds XML from strings and files through XmlTokenizer and compares the tokens it delivers.
 * tokenize() pulls tokens until the end or an error, and describe() turns each into a line of
 * text, so that a whole document can be checked as one list. Further tests pin the buffer limits,
 * the entity hook and block-wise file reading. The last part covers XmlTextBuffer, into which text
 * is appended as it arrives and from which complete elements are then cut out.
 */
#include "core/io/XmlElementText.h"
#include "core/io/XmlFileSource.h"
#include "core/io/XmlTokenizer.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One line per token: "S:name", "E:name", "A:name=value", "T:text", "W:text",
// "C:chunk", "<!--", "-->", "<![", "]]>", "<!E", "E>", "end", "error".
std::string describe(XmlToken token, XmlTokenizer& tokenizer) {
    switch (token) {
        case XmlToken::Error:
            return "error";
        case XmlToken::EndOfInput:
            return "end";
        case XmlToken::StartTag:
            return std::string("S:") + tokenizer.tagName();
        case XmlToken::EndTag:
            return std::string("E:") + tokenizer.tagName();
        case XmlToken::Attribute:
            return std::string("A:") + tokenizer.attributeName() + "=" + tokenizer.text();
        case XmlToken::Text:
            return std::string("T:") + tokenizer.text();
        case XmlToken::Whitespace:
            return std::string("W:") + tokenizer.text();
        case XmlToken::Chunk:
            return std::string("C:") + tokenizer.text();
        case XmlToken::CommentStart:
            return "<!--";
        case XmlToken::CommentEnd:
            return "-->";
        case XmlToken::CdataStart:
            return "<![";
        case XmlToken::CdataEnd:
            return "]]>";
        case XmlToken::EntityDeclStart:
            return "<!E";
        case XmlToken::EntityDeclEnd:
            return "E>";
    }
    return "?";
}

std::vector<std::string> tokenize(const std::string& xml, bool rawAmpersand = false) {
    XmlStringSource source(xml.data(), xml.size());
    XmlTokenizer tokenizer(&source, rawAmpersand);
    std::vector<std::string> tokens;
    // The bound keeps a tokenizer that neither ends nor fails from hanging the test; the list then
    // lacks its closing "end" or "error".
    for (int guard = 0; guard < 10000; ++guard) {
        XmlToken token = tokenizer.nextToken();
        tokens.push_back(describe(token, tokenizer));
        if (token == XmlToken::EndOfInput || token == XmlToken::Error) {
            break;
        }
    }
    return tokens;
}

struct TokenCase {
    const char* xml;
    std::vector<std::string> tokens;
};

TEST(XmlTokenizer, TokenSequences) {
    // A closing ">" yields no token of its own, and "/>" yields an end tag. Blanks split text into
    // separate tokens, and so does an entity: "a&amp;b" gives "a" and then "&b". Unknown entities
    // stay as written. An error comes after the tokens already completed, so "<a x='1" still
    // delivers the start tag, while "<a" delivers nothing before it.
    const TokenCase cases[] = {
        {"<a>x</a>", {"S:a", "T:x", "E:a", "end"}},
        {"<a x='1 2' y=3/>", {"S:a", "A:x=1 2", "A:y=3", "E:a", "end"}},
        {"<a b/>", {"S:a", "A:b=", "E:a", "end"}},
        {"<a flag>t</a>", {"S:a", "A:flag=", "T:t", "E:a", "end"}},
        {"<a k = \"v\" >", {"S:a", "A:k=v", "end"}},
        {"x &amp; y", {"T:x", "W: ", "T:&", "W: ", "T:y", "end"}},
        {"a&amp;b", {"T:a", "T:&b", "end"}},
        {"&lt;&gt;&apos;&quot;", {"T:<", "T:>", "T:'", "T:\"", "end"}},
        {"&nbsp; &#233;", {"T:&nbsp;", "W: ", "T:&#233;", "end"}},
        {"<a v='&lt;&x;'/>", {"S:a", "A:v=<&x;", "E:a", "end"}},
        {"<!---->", {"<!--", "C:", "-->", "end"}},
        {"<!-- a -- b --->", {"<!--", "C: a -- b -", "-->", "end"}},
        {"<![CDATA[x]]]>y", {"<![", "C:x]", "]]>", "T:y", "end"}},
        {"<!ENTITY e \"a>b\">", {"<!E", "C: e \"a>b\"", "E>", "end"}},
        {"</a b>", {"error"}},
        {"< b>", {"S:", "A:b=", "end"}},
        {"<?xml version=\"1.0\"?><r/>", {"S:?xml", "A:version=1.0", "A:?=", "S:r", "E:r", "end"}},
        {"<!DOCTYPE html>", {"S:!DOCTYPE", "A:html=", "end"}},
        {"<a", {"error"}},
        {"<a x='1", {"S:a", "error"}},
        {"<a/x>", {"S:a", "error"}},
        {"<!-- never closed", {"<!--", "error"}},
        {"\t\r\n\f x", {"W:\t\r\n\f ", "T:x", "end"}},
    };
    for (const TokenCase& c : cases) {
        EXPECT_THAT(tokenize(c.xml), ElementsAreArray(c.tokens)) << c.xml;
    }
}

TEST(XmlTokenizer, RawAmpersandKeepsEntities) {
    EXPECT_THAT(tokenize("a&amp;b <x v='&lt;'/>", true),
                ElementsAre("T:a&amp;b", "W: ", "S:x", "A:v=&lt;", "E:x", "end"));
}

TEST(XmlTokenizer, ZeroByteEndsInput) {
    // The explicit length is needed because a string built from the literal alone would stop at
    // the zero byte. The source thus holds "<c>" as well, yet the tokenizer ends before it.
    const std::string xml("ab\0<c>", 6);
    EXPECT_THAT(tokenize(xml), ElementsAre("T:ab", "end"));
}

TEST(XmlTokenizer, LongTextsAreCutAndChunked) {
    const std::string letters(3000, 'q');
    std::vector<std::string> text = tokenize(letters + "<a/>");
    ASSERT_EQ(text.size(), 4u);
    // Plain text is cut to 2047 characters and the other 953 are dropped, whereas the CDATA
    // section below delivers its remainder as a second chunk.
    EXPECT_EQ(text[0], "T:" + letters.substr(0, 2047));
    EXPECT_EQ(text[1], "S:a");

    EXPECT_THAT(tokenize("<![CDATA[" + letters + "]]>"),
                ElementsAre("<![", "C:" + letters.substr(0, 2047), "C:" + letters.substr(0, 953), "]]>", "end"));

    const std::string longName(200, 'n');
    EXPECT_THAT(tokenize("<" + longName + ">"), ElementsAre("S:" + longName.substr(0, 127), "end"));
}

TEST(XmlTokenizer, EndMarkerAcrossChunkBoundaryIsNotDelivered) {
    // The buffer fills right after "--"; the marker must not leak into the
    // first chunk.
    const std::string body(2045, 'c');
    // 2045 characters and "--" make 2047, a full buffer. The dashes are held back until the next
    // character decides: ">" completes the marker, leaving an empty chunk, while "x" in the second
    // case makes them content, so they open the next chunk.
    EXPECT_THAT(tokenize("<!--" + body + "-->"), ElementsAre("<!--", "C:" + body, "C:", "-->", "end"));
    EXPECT_THAT(tokenize("<!--" + body + "--x-->"), ElementsAre("<!--", "C:" + body, "C:--x", "-->", "end"));
}

TEST(XmlTokenizer, TextAsNumber) {
    const std::string xml = "<v>-2.5</v><w>x1</w>";
    XmlStringSource source(xml.data(), xml.size());
    XmlTokenizer tokenizer(&source);
    tokenizer.nextToken();
    ASSERT_EQ(tokenizer.nextToken(), XmlToken::Text);
    EXPECT_DOUBLE_EQ(tokenizer.textAsNumber(), -2.5);
    tokenizer.nextToken();
    tokenizer.nextToken();
    ASSERT_EQ(tokenizer.nextToken(), XmlToken::Text);
    // Text that does not start as a number gives 0 rather than an error, so a caller cannot tell
    // it from a real zero.
    EXPECT_EQ(tokenizer.textAsNumber(), 0.0);
}

class EntityTokenizer : public XmlTokenizer {
public:
    using XmlTokenizer::XmlTokenizer;

protected:
    // The name arrives without "&" and ";" and with its length. Returning 0 means unknown, and the
    // entity then stays in the text as written.
    char resolveEntity(const char* name, int length) override { return std::string(name, length) == "star" ? '*' : 0; }
};

TEST(XmlTokenizer, ResolveEntityExtendsTheBuiltins) {
    const std::string xml = "&star;&moon;";
    XmlStringSource source(xml.data(), xml.size());
    EntityTokenizer tokenizer(&source);
    ASSERT_EQ(tokenizer.nextToken(), XmlToken::Text);
    EXPECT_STREQ(tokenizer.text(), "*");
    ASSERT_EQ(tokenizer.nextToken(), XmlToken::Text);
    EXPECT_STREQ(tokenizer.text(), "&moon;");
    EXPECT_EQ(tokenizer.nextToken(), XmlToken::EndOfInput);
}

TEST(XmlFileSource, ReadsBlocksAndEndsCleanlyOnABlockBoundary) {
    test::TempDir dir;
    // Exactly two blocks of 1024 bytes.
    const std::string body(2048 - 7, 'z');
    const std::string path = dir.write("doc.xml", "<a>" + body + "</a>");
    XmlFileSource source(path);
    ASSERT_TRUE(source.isOpen());
    EXPECT_EQ(source.position(), 0);
    XmlTokenizer tokenizer(&source);
    EXPECT_EQ(tokenizer.nextToken(), XmlToken::StartTag);
    // Opening read nothing; the first token fetched a whole block, so the position moves in steps
    // of 1024.
    EXPECT_EQ(source.position(), 1024);
    EXPECT_EQ(tokenizer.nextToken(), XmlToken::Text);
    EXPECT_EQ(tokenizer.textLength(), 2041);
    EXPECT_EQ(tokenizer.nextToken(), XmlToken::EndTag);
    EXPECT_EQ(tokenizer.nextToken(), XmlToken::EndOfInput);
    EXPECT_EQ(source.position(), 2048);

    XmlFileSource missing(dir.file("missing.xml"));
    EXPECT_FALSE(missing.isOpen());
    // A file that could not be opened reads as a zero character, which the tokenizer takes for the
    // end of input.
    EXPECT_EQ(missing.getChar(), 0);
}

TEST(XmlElementText, AppendRefusesWhatDoesNotFit) {
    XmlTextBuffer buffer(8);
    EXPECT_FALSE(appendXmlText(nullptr, 0, buffer));
    EXPECT_TRUE(appendXmlText("abcd", 4, buffer));
    EXPECT_TRUE(appendXmlText("efg", 3, buffer));
    // The 7 characters and their terminating zero fill all 8 bytes. A refused append leaves the
    // text and length as they were.
    EXPECT_FALSE(appendXmlText("h", 1, buffer));  // would reach the capacity
    EXPECT_STREQ(buffer.data.get(), "abcdefg");
    EXPECT_EQ(buffer.length, 7u);
}

TEST(XmlElementText, CutsCompleteElementsOnly) {
    XmlTextBuffer buffer(256);
    const std::string arrived = "<r><item a='1'>x</item><pt/><item b='2'>y</it";
    ASSERT_TRUE(appendXmlText(arrived.data(), arrived.size(), buffer));

    XmlElementText items;
    items.name = "item";
    items.withAttributes = true;
    XmlElementText point;
    point.name = "pt";
    point.noEndTag = true;
    std::vector<XmlElementText> results;
    findXmlElementText(buffer, {items, point}, results);

    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].text, "<item a='1'>x</item>");
    EXPECT_TRUE(results[0].found);
    EXPECT_EQ(results[1].text, "<pt/>");
    // What was found is cut out of the buffer. The enclosing "<r>" was not asked for, and the
    // second item still lacks the end of its tag, so both stay until more text arrives.
    EXPECT_STREQ(buffer.data.get(), "<r><item b='2'>y</it");

    ASSERT_TRUE(appendXmlText("em>", 3, buffer));
    results.clear();
    findXmlElementText(buffer, {items}, results);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].text, "<item b='2'>y</item>");
    // The late "em>" completed the item left over from the first search, so it is now found and
    // removed too.
    EXPECT_STREQ(buffer.data.get(), "<r>");
    EXPECT_EQ(buffer.length, 3u);
}

}  // namespace
}  // namespace korvel
