/*
 * Feeds XML documents to ConfigTree and reads the results back, both from the tree itself and
 * through AppConfig. A document comes from a file with loadFile or from memory with parse;
 * config.load then fills the lists of AppConfig from the finished tree, so it has to follow a
 * successful load. Failures are told by the return value, with the reason in lastError. The last
 * test needs no tree: it covers two static helpers that scan a list for a flag.
 */
#include "core/config/ConfigTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/config/AppConfig.h"
#include "core/io/XmlTokenizer.h"

namespace korvel {
namespace {

const std::string kOemFile = std::string(KORVEL_SOURCE_DIR) + "/tests/fixtures/oem/navigation.oe";

// The source exists only during the call, and some callers pass a temporary text, yet they look up
// entries afterwards. The tree must therefore hold its own values.
bool parseText(ConfigTree& tree, const std::string& text) {
    XmlStringSource source(text.data(), text.size());
    return tree.parse(source);
}

TEST(ConfigTreeTest, EditionFileFillsTheFlatLists) {
    ConfigTree tree;
    ASSERT_TRUE(tree.loadFile(kOemFile)) << tree.lastError();
    AppConfig config;
    config.load(tree);

    EXPECT_FLOAT_EQ(config.getConfigFloat("Elevation"), 35.5f);
    EXPECT_FLOAT_EQ(config.getConfigFloat("CursorMode"), 2.0f);
    EXPECT_FLOAT_EQ(config.getConfigFloat("MinIconSizeInMm"), 4.5f);
    EXPECT_FLOAT_EQ(config.getConfigFloat("NextStreetPaneHeight"), 48.0f);
    EXPECT_FLOAT_EQ(config.getConfigFloat("NextStreetPaneFontSize"), 20.0f);
    // A name that is not there answers -1, so a caller cannot tell it from a stored -1.
    EXPECT_FLOAT_EQ(config.getConfigFloat("NoSuchNumber"), -1.0f);

    uint16_t size = 0;
    EXPECT_TRUE(config.lookupNumber("Portrait", size));
    EXPECT_EQ(size, 18);
    EXPECT_FALSE(config.lookupNumber("Square", size));
    EXPECT_FALSE(config.lookupNumber(nullptr, size));
    ASSERT_EQ(config.disabledButtons().size(), 2u);
    EXPECT_EQ(config.disabledButtons()[1].value, "Store");
    // The external programs, caption and file name, in the array's order.
    ASSERT_EQ(config.firstList().size(), 2u);
    EXPECT_EQ(config.firstList()[0].key, "Calculator");
    EXPECT_EQ(config.firstList()[1].value, "notes.sh");

    ASSERT_NE(config.mapFolder(0), nullptr);
    EXPECT_EQ(*config.mapFolder(0), "/media/card/maps");
    EXPECT_EQ(*config.mapFolder(1), "/opt/korvel/maps");
    EXPECT_EQ(config.mapFolder(2), nullptr);

    // Texts keep their inner blanks and decoded entities.
    ASSERT_NE(config.additionalString("Dialog", "HeaderText"), nullptr);
    EXPECT_EQ(*config.additionalString("Dialog", "HeaderText"), "Welcome to   Korvel");
    EXPECT_EQ(*config.additionalString("VersionInfoDialog", "OEMInfo"), "Edition & build 7");
    EXPECT_EQ(config.additionalString("Dialog", nullptr), nullptr);

    EXPECT_TRUE(config.isTrue("Default", "HideSafetyOptions"));
    EXPECT_FALSE(config.isTrue("Default", "HideRadarAlertToggler"));  // "TRUE" is not "true"
    // These two give the stored text and not a truth value, so "false" is a found entry and has to
    // be compared, unlike with isTrue.
    EXPECT_EQ(*config.drawBuildingsWithGpsFix(), "false");
    EXPECT_EQ(*config.playOnOffWarning(), "true");
    EXPECT_EQ(config.supportContact().key, "Help");
    EXPECT_EQ(config.supportContact().value, "support@example.org");

    // Entries read directly from the tree.
    const ConfigValue* language = tree.find("DefaultLanguage");
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(*language->getString("langcode"), "de");
    ASSERT_NE(tree.find("TrafficOptions"), nullptr);
    EXPECT_EQ(tree.find("TrafficOptions")->text, "enabled");
}

TEST(ConfigTreeTest, MalformedDocumentsFailTheLoad) {
    struct Case {
        std::string document;
        const char* reason;
    };
    // A hundred arrays are opened and none is closed. The expected reason is the depth, so the
    // limit has to strike before the end of the text is reached.
    std::string deep = "<config name=\"A\">";
    for (int i = 0; i < 100; ++i) {
        deep += "<array>";
    }
    const Case cases[] = {
        // A config element without a name opens no entry.
        {"<KVConfig><config><dict></dict></config></KVConfig>", "element <dict> outside an entry"},
        // An entry holds one value.
        {"<config name=\"A\"><string>x</string><string>y</string></config>", "element <string> outside an entry"},
        {"<config name=\"A\"><array><key>k</key></array></config>", "key \"k\" outside a dictionary"},
        {"<config name=\"A\"></dict></config>", "</dict> without an open container"},
        {"<config name=\"A\"><dict><string>no key</string></dict></config>", "string without a key"},
        {"<config name=\"\"><string>x</string></config>", "entry without a name"},
        {"stray text", "text outside an entry"},
        {"<Other/>", "element <Other> outside an entry"},
        {"<config name=\"A\"><dict", "malformed XML"},
        {deep, "nested too deeply"},
    };
    for (const Case& c : cases) {
        // A fresh tree for each document keeps the reason of one case from showing up in the next.
        ConfigTree tree;
        EXPECT_FALSE(parseText(tree, c.document)) << c.document;
        EXPECT_THAT(tree.lastError(), ::testing::HasSubstr(c.reason)) << c.document;
    }
}

TEST(ConfigTreeTest, RepeatedKeysAndWhatParsedBeforeAnError) {
    ConfigTree tree;
    ASSERT_TRUE(parseText(tree,
                          "<KVConfig><config name=\"A\"><dict>"
                          "<key>k</key><string>first</string><key>k</key><string>second</string>"
                          "<key>c</key><![CDATA[one]]><key>c</key><![CDATA[two <b>]]>"
                          "</dict></config>"
                          "<config name=\"B\"><![CDATA[whole entry]]></config></KVConfig>"))
        << tree.lastError();
    const ConfigValue* a = tree.find("A");
    ASSERT_NE(a, nullptr);
    // For a repeated key a plain string answers with the first value, a CDATA text with the last.
    // Four pairs count as three, so the two kinds also differ in what they store: treated alike
    // they would give two or four.
    EXPECT_EQ(*a->getString("k"), "first");
    EXPECT_EQ(*a->getString("c"), "two <b>");
    EXPECT_EQ(a->dict->count(), 3u);
    EXPECT_EQ(tree.find("B")->text, "whole entry");

    ConfigTree partial;
    EXPECT_FALSE(parseText(partial, "<config name=\"Kept\"><string>yes</string></config><bad>"));
    // A failed parse does not undo what came before: the finished entry stays until free is
    // called, so a caller who wants all or nothing has to free the tree.
    ASSERT_NE(partial.find("Kept"), nullptr);
    partial.free();
    EXPECT_EQ(partial.find("Kept"), nullptr);

    ConfigTree missing;
    EXPECT_FALSE(missing.loadFile("/no/such/navigation.oe"));
    EXPECT_FALSE(missing.loadFile(""));
}

TEST(ConfigTreeTest, AnyFlaggedAndAnyUnflagged) {
    struct Record {
        std::string name;
        bool flag = false;
    };
    const std::vector<Record> none;
    const std::vector<Record> mixed = {{"a", false}, {"b", true}};
    const std::vector<Record> allSet = {{"a", true}, {"b", true}};
    // On an empty list both answers are false and on the mixed list both are true, so neither can
    // stand in for the negation of the other.
    EXPECT_FALSE(AppConfig::anyFlagged(none, &Record::flag));
    EXPECT_FALSE(AppConfig::anyUnflagged(none, &Record::flag));
    EXPECT_TRUE(AppConfig::anyFlagged(mixed, &Record::flag));
    EXPECT_TRUE(AppConfig::anyUnflagged(mixed, &Record::flag));
    EXPECT_TRUE(AppConfig::anyFlagged(allSet, &Record::flag));
    EXPECT_FALSE(AppConfig::anyUnflagged(allSet, &Record::flag));
}

}  // namespace
}  // namespace korvel
