// Reader of the voice list: the "voices" addresses, one voice entry per
// "voice", the "error" text and the Base64 language table of "resources".
// The elements arrive one by one; the addresses of "voices" hold for the
// voices that follow.
#pragma once

#include "content/UpdateEntry.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace korvel {

class VoiceListContext {
public:
    virtual ~VoiceListContext() = default;
    // Sets exists and needs download.
    virtual void checkEntry(UpdateEntry& entry) = 0;
    // Takes the entry (true) or leaves it to be deleted (false).
    virtual bool onRecord(std::unique_ptr<UpdateEntry>& entry) = 0;
};

class VoiceListParser {
public:
    VoiceListParser(std::string dataFolder, std::string iconFolder)
        : dataFolder_(std::move(dataFolder)), iconFolder_(std::move(iconFolder)) {}

    // Reads one extracted element; true when read to its end without error
    // or cancel.
    bool parse(std::string_view text, VoiceListContext& context, const std::atomic<bool>* cancel);

    const std::string& baseAddress() const { return baseAddress_; }
    const std::string& flagAddress() const { return flagAddress_; }
    const std::string& languageStrings() const { return languageStrings_; }
    const std::string& errorText() const { return errorText_; }
    void clearTexts();

private:
    friend class VoiceElementReader;

    std::string dataFolder_;
    std::string iconFolder_;
    std::string baseAddress_;
    std::string flagAddress_;
    std::string languageStrings_;
    std::string errorText_;
};

}  // namespace korvel
