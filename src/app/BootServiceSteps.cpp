// The boot steps that build the services of other wings through the
// creators of BootServices: the voices and the sound output.
#include "app/Application.h"
#include "app/BootSequence.h"
#include "core/io/FolderOperations.h"

#include <cstdio>

namespace korvel {

namespace {

// The voice every installed data set carries; chosen when the configured one
// is missing or damaged.
constexpr const char* kDefaultVoiceFile = "VoxaEN.zbi";

}  // namespace

// Steps 25 and 26: the language and voice manager, the configured voice (the
// setting "VoiceFile") or else the default one, and its language tables.
BootSequence::Next BootSequence::voices() {
    progress("Loading Voices...");
    if (!app_.bootServices.voices || !(app_.platform.voices = app_.bootServices.voices(app_))) {
        skipped(25, "language and voice manager");
        skipped(26, "language and voice manager");
        return Next::Go;
    }
    const std::string* setting = app_.stores.settings->find("VoiceFile");
    const std::string configured = setting != nullptr ? *setting : std::string();
    const bool chosen = (!configured.empty() && selectVoiceFile(configured)) || selectVoiceFile(kDefaultVoiceFile);
    return chosen ? Next::Go : fatal("Damaged voice files");
}

bool BootSequence::selectVoiceFile(const std::string& fileName) {
    std::string error;
    if (!app_.platform.voices->selectVoice(fileName, &error)) {
        std::fprintf(stderr, "boot: voice %s not chosen: %s\n", fileName.c_str(), error.c_str());
        return false;
    }
    if (!settingIs("VoiceFile", fileName.c_str())) {
        setSetting("VoiceFile", fileName.c_str());
    }
    std::fprintf(stderr, "boot: voice %s chosen\n", fileName.c_str());
    return true;
}

// Step 30: the sound output came with the voices; the audio extension is
// the platform's.
void BootSequence::soundOutput() {
    progress("Init sound player ...");
    if (!app_.platform.voices) {
        skipped(30, "sound output");
    }
    app_.platform.audioExtension = app_.createAudioExtension();
}

}  // namespace korvel
