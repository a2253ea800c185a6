/*
 * Reads the voice's pending sentence and passes it to the sink; an empty sentence yields false,
 * while a missing sink still yields true.
 */
#include "voice/SpokenSentenceWriter.h"

#include "voice/LanguageManager.h"

namespace korvel {

SpokenSentenceWriter::SpokenSentenceWriter(LanguageManager& voice, Sink sink) : voice_(voice), sink_(std::move(sink)) {}

bool SpokenSentenceWriter::textToSpeech() const {
    return voice_.textToSpeech();
}

bool SpokenSentenceWriter::speakPending() {
    const std::string sentence = voice_.spokenSentence();
    if (sentence.empty()) return false;
    if (sink_) sink_(sentence);
    return true;
}

}  // namespace korvel
