/*
 * Forwards alert prompts and speech to the screen's sound output, which is looked up on each call
 * and not kept. Without an output the queries answer false and the queueing and playing calls do
 * nothing.
 */
#include "screens/map/MapAlertSound.h"

#include "core/text/LanguageTable.h"
#include "screens/map/MapDialog.h"

namespace korvel {

namespace {

constexpr int kTextTable = 6;

}  // namespace

bool MapAlertSound::isReady() {
    const MapSoundOutput* sounds = screen_.soundOutput();
    return sounds != nullptr && sounds->ready();
}

bool MapAlertSound::isTtsVoice() {
    const MapSoundOutput* sounds = screen_.soundOutput();
    return sounds != nullptr && sounds->textToSpeech();
}

void MapAlertSound::queuePrompt(std::string_view name) {
    if (MapSoundOutput* sounds = screen_.soundOutput()) {
        sounds->queuePrompt(std::string(name));
    }
}

void MapAlertSound::queueSpeech(std::string_view text) {
    if (MapSoundOutput* sounds = screen_.soundOutput()) {
        sounds->queueSpeech(std::string(text));
    }
}

void MapAlertSound::playQueued() {
    if (MapSoundOutput* sounds = screen_.soundOutput()) {
        sounds->playQueued();
    }
}

// Needs no sound output, so texts can be fetched even while none exists.
std::string MapAlertSound::text(int number) {
    return getString(number, kTextTable);
}

}  // namespace korvel
