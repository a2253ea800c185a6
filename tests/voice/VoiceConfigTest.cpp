// The voice configuration: prompts, instruction sets and units as a voice
// archive's "configV3" defines them, and what a damaged one leaves behind.
#include <gtest/gtest.h>

#include "VoiceFixture.h"
#include "voice/VoiceConfig.h"

namespace korvel::test {
namespace {

// Parses short configurations and looks up what they leave in a VoiceConfig. The text usually goes
// through voiceConfig(), which wraps it in the root element, while the damaged cases are passed
// raw. The second argument of parse() says whether the voice speaks by synthesis, which decides
// which prompts are kept and which index they carry. Instruction sets come back as chains of parts
// linked by next, owned by the configuration.
const char* const kPrompts = R"(
<instructions>
  <p name="turn_left" code="tl.wav" tts="10"/>
  <p name="turn_left" code="second.wav" tts="11"/>
  <p name="in" code="in.wav"/>
</instructions>
<units><unit name="yards" code="y.wav" tts="3" distance_prefix="yes"/><unit name="meters" code="m.wav" tts="4"/></units>
)";

TEST(VoiceConfig, PromptsKeepTheFirstDefinitionAndSpeechNeedsItsText) {
    VoiceConfig config;
    config.parse(voiceConfig(kPrompts), false);
    ASSERT_NE(config.prompt("turn_left"), nullptr);
    EXPECT_EQ(config.prompt("turn_left")->code, "tl.wav");
    // The prompt has tts="10", but for a recorded voice that number is not used for speaking, so
    // the index stays at -1.
    EXPECT_EQ(config.prompt("turn_left")->ttsIndex, -1);
    // A recorded voice's prompt keeps the number of its words.
    EXPECT_EQ(config.prompt("turn_left")->textIndex, 10);
    EXPECT_EQ(config.prompt("in")->textIndex, -1);
    EXPECT_NE(config.prompt("in"), nullptr);
    ASSERT_NE(config.unit("yards"), nullptr);
    EXPECT_EQ(*config.unit("yards"), 0u);
    EXPECT_EQ(*config.unit("meters"), 1u);

    // Parsing again on the same object replaces the first result: "in" was there a moment ago and
    // must now be gone.
    config.parse(voiceConfig(kPrompts), true);
    EXPECT_EQ(config.prompt("in"), nullptr);  // no "tts" text
    EXPECT_EQ(config.prompt("turn_left")->ttsIndex, 10);
}

TEST(VoiceConfig, WithoutAGenericSetThereIsNone) {
    VoiceConfig config;
    config.parse(voiceConfig(std::string(kPrompts) + "<template name=\"turn\"><command/></template>"), false);
    EXPECT_NE(config.set("turn"), nullptr);
    EXPECT_EQ(config.set("generic"), nullptr);
}

TEST(VoiceConfig, ColonSeparatedNamesGiveIndependentSets) {
    VoiceConfig config;
    // A distance or road name begins a part, while a prefix or suffix is added to the part before
    // it. These five elements therefore give three parts: the first carries the prefix "in" and
    // the last the suffix "then".
    config.parse(voiceConfig(R"(<template name="a:b">
        <distance pauseAfterDistance="7"/><prefix name="in" pauseAfter="300"/>
        <roadname/><distance/><suffix name="then" pauseAfter="20"/></template>)"),
                 false);
    InstructionPart* a = config.set("a");
    InstructionPart* b = config.set("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    // A distance after a road name is still a distance part.
    const uint8_t kinds[] = {InstructionPart::Distance, InstructionPart::RoadName, InstructionPart::Distance};
    const InstructionPart* p = a;
    for (uint8_t kind : kinds) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->kind, kind);
        p = p->next.get();
    }
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(a->prefix.value_or(""), "in");
    EXPECT_EQ(a->prefixPause, 300);
    EXPECT_EQ(a->distancePause, 7);
    EXPECT_EQ(a->next->next->suffix.value_or(""), "then");
    EXPECT_EQ(a->next->next->suffixPause, 20);
    // Writes to one chain and reads the other; were the parts shared between the two names, "b"
    // would show the change.
    a->text = "changed";
    EXPECT_EQ(b->text, "");
    EXPECT_EQ(b->prefix.value_or(""), "in");
}

TEST(VoiceConfig, TemplateWithoutPartsEndsTheReading) {
    VoiceConfig config;
    // The second template holds no element that makes a part. Reading stops there for the whole
    // document, so the template and even the prompts after it are missing, while "first" stays.
    config.parse(voiceConfig(R"(<template name="first"><command/></template>
        <template name="empty"><nothing/></template>
        <template name="late"><command/></template>
        <instructions><p name="late_prompt" code="x.wav"/></instructions>)"),
                 false);
    EXPECT_NE(config.set("first"), nullptr);
    EXPECT_EQ(config.set("empty"), nullptr);
    EXPECT_EQ(config.set("late"), nullptr);
    EXPECT_EQ(config.prompt("late_prompt"), nullptr);
}

TEST(VoiceConfig, DamagedOrForeignDocumentsLoadNothingOrWhatCameBefore) {
    const std::string cases[] = {
        "<other><instructions><p name=\"x\" code=\"x.wav\"/></instructions></other>",
        "",
        "<KVVoice><instructions><p name=\"x\" code=\"x.wav\"/><p name=\"y\" code=",
        "<KVVoice><instructions><p name=\"" + std::string(300, 'n') + "\" code=\"c\"/></instructions></KVVoice>",
        "<KVVoice><text align=\"right2left\"/><template name=\"t\"><prefix name=\"early\"/><command/>",
    };
    // None of the documents completes a prompt "y"; the third breaks off inside its definition,
    // which must not leave half a prompt.
    for (const std::string& text : cases) {
        VoiceConfig config;
        config.parse(text, false);
        EXPECT_EQ(config.prompt("y"), nullptr) << text;
    }
    VoiceConfig cut;
    cut.parse(cases[3], false);
    // The 300 characters of the name are cut to kValueLength, so the prompt is found under the
    // shortened name.
    EXPECT_NE(cut.prompt(std::string(VoiceConfig::kValueLength, 'n')), nullptr);
    VoiceConfig partial;
    partial.parse(cases[2], false);
    // "x" was complete before the text broke off, and it is kept.
    EXPECT_NE(partial.prompt("x"), nullptr);
    VoiceConfig rtl;
    rtl.parse(cases[4], false);
    EXPECT_TRUE(rtl.rightToLeft());
    // The template is never closed, so its set is not stored although it already had a part. The
    // text direction read before it remains.
    EXPECT_EQ(rtl.set("t"), nullptr);
}

}  // namespace
}  // namespace korvel::test
