// The voices of routetool: lists a card's voices, and speaks a drive with
// one of them through the language manager and the sound player, into the
// audio device or a WAVE file.
#pragma once

#include <memory>
#include <string>

#include "navigation/guidance/VoiceInstructions.h"

namespace korvel::routetool {

// Prints `voice "NAME" "LANGUAGE" recorded|tts` per voice of the card; the
// exit status.
int listVoices(const std::string& card);

// Whether the card's default voice file is a speech voice (true when the
// card lacks it): the words a drive is written in follow the voice that
// the program would speak them with.
bool defaultVoiceIsSpeech(const std::string& card);

// A voice for the route monitor that writes each sentence through `text`
// (the "say" line) and speaks it with a voice of the card, printing its
// prompts or speech text.
class SpokenDrive {
public:
    virtual ~SpokenDrive() = default;
    virtual VoiceInstructions& voice() = 0;
    // Closes the WAVE file; false when writing it failed.
    virtual bool finish() = 0;

    // Null (with the reason printed) when the voice cannot be loaded or the
    // file not written. An empty `voiceName` picks the default voice file.
    static std::unique_ptr<SpokenDrive> create(const std::string& card, const std::string& voiceName,
                                               const std::string& wavPath, VoiceInstructions& text);
};

}  // namespace korvel::routetool
