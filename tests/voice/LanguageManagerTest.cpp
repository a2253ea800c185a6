// The language and voice manager: the voice list of the voices folders, the
// language tables, and the spoken instructions a configuration gives.
#include <gtest/gtest.h>

#include <filesystem>

#include "VoiceFixture.h"
#include "core/text/LanguageTable.h"
#include "support/TempDir.h"
#include "voice/LanguageManager.h"
#include "voice/VoiceEntry.h"

namespace korvel::test {
namespace {

// The tests write small voice archives into a temporary voices folder, let a LanguageManager
// choose and load one, and compare what it plans to say with the expected prompt files or text. A
// test first selects a template of the configuration below by name, then queues distances and
// commands into its parts, and then reads the result as files, speech text or a sentence, or has
// it played. Queued parts stay until they are cleared, while the selected template outlasts the
// clearing, so cases that follow each other call clearPending() in between. The host, the settings
// and the text table are shared between the fixture and the manager, and tests change or read them
// directly.
const char* const kConfig = R"(
<instructions>
  <p name="turn_left" code="tl.wav+tl2.wav" tts="10"/>
  <p name="in" code="in.wav" tts="11"/>
  <p name="then" code="then.wav" tts="12"/>
</instructions>
<numbers><p name="1" code="1.wav"/><p name="2" code="2.wav"/><p name="3" code="3.wav"/>
  <p name="300" code="300.wav"/><p name=".2" code="p2.wav"/><p name=".5" code="p5.wav"/></numbers>
<distances><p name="halfmile" code="half.wav" tts="13"/><p name="quartermile" code="quarter.wav" tts="14"/></distances>
<units><unit name="meter" code="m.wav" tts="15"/><unit name="meters" code="ms.wav" tts="16"/>
  <unit name="mile" code="mi.wav" tts="17"/><unit name="miles" code="mis.wav" tts="18"/>
  <unit name="kilometer" code="km.wav" tts="19"/><unit name="kilometers" code="kms.wav" tts="20"/>
  <unit name="yards" code="y.wav" tts="21" distance_prefix="yes"/></units>
<template name="generic"><distance/><prefix name="in"/><command/><roadname/></template>
<template name="two"><distance/><prefix name="in" pauseAfter="300"/><distance/><command/><suffix name="then"/></template>
)";

// The keys are the tts numbers of kConfig, so turn_left with tts="10" is spoken as "turn left".
// Texts exist for just some of those numbers, which is enough for the sentences tested here.
const std::map<int, std::string> kSpeech = {{1, "OK"},     {10, "turn left"}, {11, "in"},    {12, "then"},
                                            {15, "meter"}, {16, "meters"},    {18, "miles"}, {21, "yards"}};

// The default format 206 is the one the manager lists; the scan test passes 205 to get a voice
// that is left out.
VoiceSpec listed(const char* name, const char* sortKey, uint16_t format = 206, bool tts = false) {
    VoiceSpec spec;
    spec.name = name;
    spec.sortKey = sortKey;
    spec.format = format;
    spec.tts = tts;
    return spec;
}

// With withDemoTable false the voice can be chosen, but loading its language tables fails.
VoiceSpec language(int id, bool withDemoTable = true) {
    VoiceSpec spec;
    spec.languageId = id;
    spec.withDemoTable = withDemoTable;
    return spec;
}

// Gives each test its own folder, settings and manager, so no voice or setting carries over from
// one test to the next.
class LanguageManagerTest : public ::testing::Test {
protected:
    // The folder is filled in after the manager has been built, so the manager must ask the host
    // for it later, when it looks for voices.
    LanguageManagerTest() : manager(host, settings, texts) { host.folder = dir.path().string(); }

    // Without a folder the path lies in the fixture's own directory. For another folder the voices
    // subfolder is created first, so that an archive can be written there.
    std::string voicePath(const std::string& name, const std::string& folder = {}) {
        if (folder.empty()) return dir.file("voices/" + name);
        std::filesystem::create_directories(folder + "/voices");
        return folder + "/voices/" + name;
    }

    // Writes a voice, makes it current and loads it.
    void load(VoiceSpec spec) {
        // Configuration and speech texts of the caller's spec are replaced, while its entries,
        // format and tts flag are kept. The spec is taken by value, so the caller's copy stays as
        // it was.
        spec.config = voiceConfig(kConfig);
        spec.speech = kSpeech;
        writeVoiceArchive(voicePath("v.zbi"), spec);
        // The voice must be chosen before its tables are loaded, since loadLanguageTables() takes
        // no argument and works on the current voice.
        ASSERT_TRUE(manager.chooseVoice("v.zbi"));
        ASSERT_TRUE(manager.loadLanguageTables());
    }

    TempDir dir;
    FakeVoiceHost host;
    MapSettings settings;
    LanguageTable texts;
    // Declared last because it is constructed from the three members above, which must exist
    // before it and outlive it.
    LanguageManager manager;
};

// Of seven files three voices remain: format 205, the text file and the broken archive drop out,
// and the two files named a.zbi count once.
TEST_F(LanguageManagerTest, ListsVoicesOfThisFormatSortedOnceByName) {
    TempDir second;
    host.secondFolder = second.path().string();
    writeVoiceArchive(voicePath("b.zbi"), listed("B", "2"));
    writeVoiceArchive(voicePath("a.zbi"), listed("A", "1"));
    writeVoiceArchive(voicePath("old.zbi"), listed("Old", "0", 205));
    writeVoiceArchive(voicePath("s.zbi"), listed("S", "3", 206, true));
    // The same file name in the second folder wins over the first: the list holds "A2" and no "A".
    // Its sort key "0" also puts it ahead of "B" with "2" and "S" with "3".
    writeVoiceArchive(voicePath("a.zbi", host.secondFolder), listed("A2", "0"));
    dir.write("voices/notes.txt", "not a voice");
    dir.write("voices/broken.zbi", "not an archive");

    std::vector<std::string> names;
    for (const auto& voice : manager.scanVoices(false)) names.push_back(voice->name);
    EXPECT_EQ(names, (std::vector<std::string>{"A2", "B", "S"}));
    EXPECT_EQ(manager.voiceByFile("old.zbi"), nullptr);
    EXPECT_EQ(manager.voiceByName(0, "S")->tts, 1);
    EXPECT_EQ(manager.voiceByLanguage(7), nullptr);

    // This manager never had scanVoices() called on it, yet it finds voices by file under the same
    // rules: the old format and an empty name give null, and the second folder's a.zbi wins.
    LanguageManager unlisted(host, settings, texts);
    EXPECT_EQ(unlisted.voiceByFile("old.zbi"), nullptr);
    EXPECT_EQ(unlisted.voiceByFile(""), nullptr);
    EXPECT_EQ(unlisted.voiceByFile("a.zbi")->name, "A2");
}

TEST_F(LanguageManagerTest, LanguageTablesAreAllOrNothing) {
    // A value that neither voice would write, so that an unchanged "Lang" proves the failed load
    // left the settings alone.
    settings.values["Lang"] = "5";
    writeVoiceArchive(voicePath("nodemo.zbi"), language(1, false));
    ASSERT_TRUE(manager.chooseVoice("nodemo.zbi"));
    EXPECT_FALSE(manager.loadLanguageTables());
    EXPECT_EQ(settings.values["Lang"], "5");

    writeVoiceArchive(voicePath("de.zbi"), language(1));
    ASSERT_TRUE(manager.chooseVoice("de.zbi"));
    EXPECT_TRUE(manager.loadLanguageTables());
    EXPECT_EQ(settings.values["Lang"], "1");
    EXPECT_FLOAT_EQ(manager.section(0).version, 2.206f);
    // The strings land in the table handed to the manager's constructor, so they are read from
    // there and not through the manager.
    EXPECT_STREQ(texts.getString(1, 1), "Liechtenstein");
}

// A distance, its unit system and the template to fill, with the files expected in playing order.
struct DistanceCase {
    float value;
    bool kilometres;
    const char* set;
    std::vector<std::string> files;
};

TEST_F(LanguageManagerTest, DistanceWordsPickNumbersTenthsAndUnits) {
    load({});
    const DistanceCase cases[] = {
        {0.25f, false, "generic", {"in.wav", "quarter.wav", "mi.wav"}},
        {0.2f, false, "generic", {"in.wav", "p2.wav", "mis.wav"}},
        {1.0f, false, "generic", {"in.wav", "1.wav", "mi.wav"}},
        {2.5f, false, "two", {"in.wav", "2.wav", "p5.wav", "mis.wav"}},
        {3.4f, false, "generic", {"in.wav", "3.wav", "mis.wav"}},
        {0.25f, true, "generic", {"in.wav", "quarter.wav", "km.wav"}},
        {0.5f, true, "generic", {"in.wav", "half.wav", "km.wav"}},
        {1.0f, true, "generic", {"in.wav", "1.wav", "km.wav"}},
        {2.5f, true, "two", {"in.wav", "2.wav", "p5.wav", "kms.wav"}},
        {0.04f, true, "generic", {}},
    };
    for (const DistanceCase& c : cases) {
        manager.selectInstructionSet(c.set);
        manager.distanceWords(c.value, c.kilometres);
        EXPECT_EQ(manager.planPrompts().files, c.files) << c.value << (c.kilometres ? " km" : " mi");
        manager.clearPending();
    }
}

// The unit's number follows the count: 1 gives m.wav and 300 gives ms.wav. The code
// "tl.wav+tl2.wav" becomes two files, and the road name adds none.
TEST_F(LanguageManagerTest, WholeDistancesTakeTheirUnitBeforeOrAfter) {
    load({});
    manager.parseInstruction("generic");
    manager.queueDistanceInstruction(1, "meter");
    manager.queueInstruction("turn_left");
    manager.queueInstructionKind4("Landstrasse");
    EXPECT_EQ(manager.planPrompts().files, (std::vector<std::string>{"in.wav", "1.wav", "m.wav", "tl.wav", "tl2.wav"}));
    manager.clearPending();
    manager.queueDistanceInstruction(300, "meter");
    EXPECT_EQ(manager.planPrompts().files, (std::vector<std::string>{"in.wav", "300.wav", "ms.wav"}));
    manager.clearPending();
    // The configuration has "yards" but no "yard", so the plural is looked up for 300. Its
    // distance_prefix puts y.wav before the number.
    manager.queueDistanceInstruction(300, "yard");
    EXPECT_EQ(manager.planPrompts().files, (std::vector<std::string>{"in.wav", "y.wav", "300.wav"}));
    manager.clearPending();
    // A distance of zero is not spoken, so neither a number nor "in" appears, and the unknown
    // command shows up in the missing list alone.
    manager.queueDistanceInstruction(0, "meter");
    manager.queueInstruction("turn_right");  // not a prompt of this voice
    const LanguageManager::PromptPlan plan = manager.planPrompts();
    EXPECT_TRUE(plan.files.empty());
    EXPECT_EQ(plan.missing, (std::vector<std::string>{"turn_right"}));
}

TEST_F(LanguageManagerTest, SpeechTextCarriesThePausesOfTheSet) {
    load(listed("S", "S", 206, true));
    ASSERT_TRUE(manager.textToSpeech());
    manager.parseInstruction("two");
    manager.queueDistanceInstruction(300, "meter");
    manager.queueInstruction("turn_left");
    // The prefix's pauseAfter="300" becomes the escape sequence right behind "in". The number is
    // written in digits, and the blanks, the double one included, are part of the expected text.
    EXPECT_EQ(manager.buildSpeechText(), "in \x1b\\pause=300\\ 300 meters turn left  then ");
    // A whole number left without its unit says nothing; its tenths carry it.
    manager.clearPending();
    manager.distanceWords(2.5f, false);
    EXPECT_EQ(manager.buildSpeechText(), "in \x1b\\pause=300\\ .5 miles");
}

// The sentence written down for what the voice says is in the voice's own
// words, recorded or synthesized alike: its pauses and the prompts it lacks
// left out, a number as written.
TEST_F(LanguageManagerTest, TheSentenceSaidIsInTheVoicesWords) {
    for (const bool tts : {false, true}) {
        // Both passes write the same v.zbi with a different tts flag, so the voices known from the
        // first pass are dropped before the second loads.
        manager.clearAllVoices();
        load(listed("S", "S", 206, tts));
        ASSERT_EQ(manager.textToSpeech(), tts);
        manager.parseInstruction("two");
        manager.queueDistanceInstruction(300, "meter");
        manager.queueInstruction("turn_left");
        // Unlike the speech text, the sentence starts with a capital, ends with a full stop and
        // has single blanks.
        EXPECT_EQ(manager.spokenSentence(), "In 300 meters turn left then.") << tts;
        manager.clearPending();
        manager.parseInstruction("generic");
        manager.queueInstruction("turn_right");  // not a prompt of this voice
        // With nothing left to say the sentence is empty, not a lone full stop.
        EXPECT_EQ(manager.spokenSentence(), "") << tts;
        manager.clearPending();
    }
}

// The order Distance, then a part between, then RoadName is that of "generic". It also shows that
// a prefix is no part of its own in the chain, since the template lists four elements and RoadName
// is the third part.
TEST_F(LanguageManagerTest, AnUnknownSetFallsBackToGeneric) {
    load({});
    manager.parseInstruction("no_such_set");
    ASSERT_NE(manager.currentSet(), nullptr);
    EXPECT_EQ(manager.currentSet()->kind, InstructionPart::Distance);
    EXPECT_EQ(manager.currentSet()->next->next->kind, InstructionPart::RoadName);
}

TEST_F(LanguageManagerTest, SpeakingWhileThePlayerPlaysQueuesNothing) {
    RecordingOutput output;
    // Holds the first block back until release(), which keeps the player busy while the manager
    // tries to speak.
    output.automatic = false;
    SoundPlayer player(output, settings);
    host.player = &player;
    VoiceSpec spec;
    spec.entries = {{"in.wav", waveEntry(std::vector<int16_t>(800, 1000))},
                    {"tl.wav", waveEntry(std::vector<int16_t>(800, 2000))}};
    load(spec);
    ASSERT_TRUE(player.enqueueEntry("in.wav", manager.currentVoice()->archive.get(), 0));
    ASSERT_TRUE(player.start(5));

    manager.parseInstruction("generic");
    manager.queueInstruction("turn_left");
    EXPECT_FALSE(manager.speakPending());
    // The part after the distance is the command. The refused sentence is dropped rather than kept
    // for later, which is why turn_left is queued again below.
    EXPECT_EQ(manager.currentSet()->next->pending, 0);
    output.release();
    ASSERT_TRUE(player.waitUntilIdle(5000));
    output.release();
    // The single block is in.wav, so the refused sentence reached the output with nothing.
    EXPECT_EQ(output.blocks.size(), 1u);

    // Idle again: the sentence is queued and played.
    output.automatic = true;
    manager.queueInstruction("turn_left");
    EXPECT_TRUE(manager.speakPending());
    ASSERT_TRUE(player.waitUntilIdle(5000));
    ASSERT_EQ(output.blocks.size(), 2u);  // "tl2.wav" is missing and skipped
    // Without "SpeakerVolume" the player plays at its created level 4.
    EXPECT_EQ(output.blocks[1][0], 2000 * 4 * 13107 / 65535);
}

// Prompts queued one by one play in order as one announcement, each with
// the pieces of its code; a prompt the voice lacks queues nothing.
TEST_F(LanguageManagerTest, QueuedPromptsPlayInOrder) {
    RecordingOutput output;
    SoundPlayer player(output, settings);
    host.player = &player;
    VoiceSpec spec;
    spec.entries = {{"in.wav", waveEntry(std::vector<int16_t>(800, 1000))},
                    {"tl.wav", waveEntry(std::vector<int16_t>(800, 2000))},
                    {"tl2.wav", waveEntry(std::vector<int16_t>(800, 3000))}};
    load(spec);
    EXPECT_FALSE(manager.queuePrompt("GP3"));
    EXPECT_TRUE(manager.queuePrompt("in"));
    EXPECT_TRUE(manager.queuePrompt("turn_left"));
    ASSERT_TRUE(player.startAtSpeakerVolume());
    ASSERT_TRUE(player.waitUntilIdle(5000));
    ASSERT_EQ(output.blocks.size(), 3u);
    // Each file of 800 samples arrives as one block, and at level 4 the first samples are 800,
    // 1600 and 2400, which proves the order in, tl, tl2.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(output.blocks[i][0], int16_t((i + 1) * 1000 * 4 * 13107 / 65535)) << i;
}

}  // namespace
}  // namespace korvel::test
