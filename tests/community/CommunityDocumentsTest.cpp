/*
 * Compares the strings that the community document builders return with expected literals, byte
 * for byte. A request document is a shared head, a body and a closing tag; the user element is
 * built first and handed to the vote and validate documents as finished markup. The other tests
 * cover escaping, the password digest and the publish pieces.
 */
#include <gtest/gtest.h>

#include "community/CommunityDocuments.h"

namespace korvel {
namespace {

// The cr element stays open here, so an expected document is complete once "</cr>" is appended.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cr><pv>1.0</pv>";

TEST(CommunityDocuments, GoldenBodies) {
    const std::string user = communityUserElement(42, "anna", "DIGEST", "dev");
    EXPECT_EQ(user, "<ua><id>42</id><nm>anna</nm><pw><![CDATA[DIGEST]]></pw><did>dev</did></ua>");
    struct Case {
        std::string document;
        std::string body;
    };
    // Missing values are treated by field: empty flt, srt and ctry texts stay as empty elements,
    // while an empty id list drops ids and a 0 drops lu. The create document takes the plain
    // password and carries its Base64, so "secret" becomes c2VjcmV0; the login check carries the
    // digest as given.
    const Case cases[] = {
        {communityVoteDocument(user, 812, 4), user + "<vt><ct><id>812</id><rt>4</rt></ct></vt>"},
        {communityCreateDocument("anna", "secret", "dev"),
         "<ct><pb><nm>anna</nm><pw><![CDATA[c2VjcmV0]]></pw><did>dev</did></pb></ct>"},
        {communityLoginCheckDocument("anna", "DIGEST", "dev"),
         "<ck><ua><nknm>anna</nknm><pw><![CDATA[DIGEST]]></pw><did>dev</did></ua></ck>"},
        {communityNicknameCheckDocument("anna"), "<ck><pbxs><nknm>anna</nknm></pbxs></ck>"},
        {communityListDocument("va", "rating", "LIE", {7, 9}),
         "<dcl><flt>va</flt><srt>rating</srt><ctry>LIE</ctry><ids>7,9</ids></dcl>"},
        {communityListDocument("", "", "", {}), "<dcl><flt></flt><srt></srt><ctry></ctry></dcl>"},
        {communityGetDocument(812, 900), "<uc><id>812</id><lu>900</lu></uc>"},
        {communityGetDocument(812, 0), "<uc><id>812</id></uc>"},
        {communityValidateDocument(user, 812), user + "<vc><id>812</id></vc>"},
        {communityValidateDocument("", 812), "<vc><id>812</id></vc>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.document, kHead + c.body + "</cr>");
    }
}

TEST(CommunityDocuments, TextsFromOutsideAreEscaped) {
    EXPECT_EQ(communityNicknameCheckDocument("a<b>&'\""),
              kHead + "<ck><pbxs><nknm>a&lt;b&gt;&amp;&apos;&quot;</nknm></pbxs></ck></cr>");
    // A CDATA section cannot hold "]]>": it is split into two sections.
    const std::string user = communityUserElement(1, "o'neil", "x]]>y", "d<1>");
    // The cut falls between "]]" and ">", so neither section's content holds the closing mark.
    EXPECT_EQ(user,
              "<ua><id>1</id><nm>o&apos;neil</nm><pw><![CDATA[x]]]]><![CDATA[>y]]></pw><did>d&lt;1&gt;</did></ua>");
    EXPECT_NE(communityListDocument("</flt>", "", "", {}).find("<flt>&lt;/flt&gt;</flt>"), std::string::npos);
}

TEST(CommunityDocuments, UserElementNeedsAccountNameAndDigest) {
    EXPECT_EQ(communityUserElement(0, "anna", "D", "dev"), "");
    EXPECT_EQ(communityUserElement(1, "", "D", "dev"), "");
    EXPECT_EQ(communityUserElement(1, "anna", "", "dev"), "");
}

TEST(CommunityDocuments, PasswordDigestIsSha1OfPasswordKeyAndDevice) {
    // A SHA-1 digest has 20 bytes, which Base64 turns into 28 characters ending in one "=".
    EXPECT_EQ(communityPasswordDigest("pw", "key", "dev"), "PTnEemxQLnn40qyT6CSev98MddM=");
    EXPECT_EQ(communityPasswordDigest("", "key", "dev"), "");
    EXPECT_EQ(communityPasswordDigest("pw", "", "dev"), "");
    // No fixed buffer: a long password still gives a digest of its own.
    const std::string longPassword(5000, 'p');
    // The two passwords differ in character 5001 alone, so cutting the input at 5000 characters or
    // fewer would make the digests equal.
    EXPECT_NE(communityPasswordDigest(longPassword, "key", "dev"),
              communityPasswordDigest(longPassword + "q", "key", "dev"));
}

TEST(CommunityDocuments, PublishWrapperAndMediaItem) {
    EXPECT_EQ(communityPublishWrapper("", true), "<cr><pc temp=\"1\"></pc></cr>");
    EXPECT_EQ(communityPublishWrapper("<ua/>", false), "<cr><pc><ua/></pc></cr>");
    EXPECT_EQ(communityMediaItem("", 812, "png"), "<pmi csid=\"812\" type=\"png\"/>");
    EXPECT_EQ(kCommunityKmlRoot.size(), 45u);
}

}  // namespace
}  // namespace korvel
