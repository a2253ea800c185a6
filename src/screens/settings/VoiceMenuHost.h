// What the language page asks of the program's voices: the installed ones,
// switching, samples, and the store page of a voice to download.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class ZbiArchive;

// A voice as the language list shows it: an installed one, or one the
// store installed whose file is gone.
struct VoiceChoice {
    std::string fileName;
    std::string caption;
    bool textToSpeech = false;
    // The archive is on the card; false for a missing one.
    bool present = true;
    // The archive is there but cannot be used: it has to be fetched again.
    bool needsUpdate = false;
    // The store's product that installs the voice; 0 when unknown.
    uint32_t productId = 0;
    // The voice's archive (its flag pictures); held, it stays open even
    // when the voices are scanned again.
    std::shared_ptr<ZbiArchive> archive;
};

class VoiceMenuHost {
public:
    virtual ~VoiceMenuHost() = default;

    // The installed voices, the one in use, switching to another (false
    // when it was not switched), loading the texts of the voice in use, a
    // sample of a voice, stopping the sound, and the store page of a voice
    // to download (the store's voices for product 0).
    virtual std::vector<VoiceChoice> voices() = 0;
    virtual std::string currentVoice() = 0;
    virtual bool selectVoiceFile(const std::string& fileName) = 0;
    virtual bool loadLanguageTables() = 0;
    virtual void playVoiceSample(const std::string& fileName) = 0;
    virtual void stopSound() = 0;
    virtual void openStoreProduct(uint32_t productId) = 0;
};

}  // namespace korvel
