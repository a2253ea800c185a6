// The English sentences of the text voice.
#include <gtest/gtest.h>

#include <functional>

#include "navigation/guidance/TextVoice.h"

namespace korvel::test {
namespace {

// Every case queues its parts on a fresh voice, and speakPending() joins them into one capitalised
// sentence: "In" and the distance, the instructions linked by "then", and last the road name.
// Parts queued as empty text leave no trace in the sentence.
TEST(TextVoice, Sentences) {
    struct Case {
        std::function<void(TextVoice&)> queue;
        const char* sentence;
    };
    const Case cases[] = {
        {[](TextVoice& v) {
             v.queueDistanceInstruction(300, "meter");
             v.queueInstruction("turn_left");
             v.queueInstructionKind4("Landstrasse");
             v.queueInstructionKind5("");
             v.queueInstructionKind6("");
         },
         "In 300 meters, turn left onto Landstrasse."},
        {[](TextVoice& v) {
             v.queueDistanceInstruction(1, "kilometer");
             v.queueInstruction("turn_2_right");
         },
         "In 1 kilometer, take the second turn right."},
        {[](TextVoice& v) {
             v.queueInstruction("cross_roundabout");
             v.queueInstruction("take_3_exit");
             v.queueInstructionKind4("");
             v.queueInstructionKind4("Austrasse");
         },
         "Enter the roundabout, then take the third exit onto Austrasse."},
        {[](TextVoice& v) {
             v.queueInstruction("go_straight_ahead_for");
             // The flag picks the unit, true for kilometers and false for miles. As a float 7.35
             // lies just under its decimal value, so one decimal gives 7.3. The road then follows
             // with "on", not "onto".
             v.distanceWords(7.35f, true);
             v.queueInstructionKind4("Landstrasse");
         },
         "Continue for 7.3 kilometers on Landstrasse."},
        {[](TextVoice& v) {
             // A whole distance is said without decimals, and 1 takes the singular: "1 mile".
             v.distanceWords(1.0f, false);
             v.queueInstruction("keep_right");
         },
         "In 1 mile, keep right."},
        {[](TextVoice& v) {
             v.queueInstruction("turn_next_left");
             v.queueInstruction("reach_destination");
             // An arrival drops the road name, though it was queued like the others.
             v.queueInstructionKind4("Gnetsch");
         },
         "Take the next turn left, then arrive at your destination."},
        {[](TextVoice& v) {
             v.queueInstruction("reach_waypoint");
             v.queueInstructionKind4("Postgass");
         },
         "Arrive at your waypoint."},
        // A distance that rounded to nothing is not said.
        {[](TextVoice& v) {
             v.queueDistanceInstruction(0, "meter");
             v.queueInstruction("sharp_left");
         },
         "Turn sharp left."},
    };
    for (const Case& c : cases) {
        std::vector<std::string> said;
        // The callback writes into said by reference, so said is declared first and outlives the
        // voice.
        TextVoice voice([&said](const std::string& s) { said.push_back(s); });
        c.queue(voice);
        EXPECT_TRUE(voice.speakPending());
        // Comparing the whole list also proves that the callback ran once.
        EXPECT_EQ(said, std::vector<std::string>{c.sentence});
        // The parts are free again.
        EXPECT_FALSE(voice.speakPending());
    }
}

// A distance and a road name do not make a sentence by themselves: speakPending() returns false
// and the callback is not run. An instruction would be enough, but clearPending() takes it away
// before it is said.
TEST(TextVoice, NothingToSayWithoutAnInstruction) {
    int calls = 0;
    TextVoice voice([&calls](const std::string&) { ++calls; });
    voice.queueDistanceInstruction(300, "meter");
    voice.queueInstructionKind4("Landstrasse");
    EXPECT_FALSE(voice.speakPending());
    voice.queueInstruction("turn_left");
    voice.clearPending();
    EXPECT_FALSE(voice.speakPending());
    EXPECT_EQ(calls, 0);
    // A name the voice has no words for is said as it is.
    EXPECT_EQ(TextVoice::phrase("take_ferryboat"), "take the ferry");
    // phrase() hands an unknown key back unchanged, so it neither fails nor turns into silence.
    EXPECT_EQ(TextVoice::phrase("mystery"), "mystery");
}

}  // namespace
}  // namespace korvel::test
