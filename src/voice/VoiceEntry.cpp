/*
 * Opens a voice archive and turns its header into a VoiceEntry, or gives null with a reason.
 * read() opens the archive, reads the header and checks its format before it copies texts and
 * attributes into the fields, most of them cut to a fixed length. The entry owns both the archive
 * and the header, so they last as long as it does.
 */
#include "voice/VoiceEntry.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "datafile/ArchiveInfo.h"
#include "datafile/ZbiArchive.h"

namespace korvel {

namespace {

std::string cut(std::string_view text, size_t length) {
    return std::string(text.substr(0, length));
}

// A missing key gives an empty string, just as an empty value does.
std::string attribute(ArchiveInfo& info, std::string_view key, size_t length) {
    const std::string* value = info.getValue(key);
    return value ? cut(*value, length) : std::string();
}

// The language id of the header's first text; -1 when it is no number.
int32_t languageNumber(const std::string& text) {
    // strtol() reports overflow through errno but does not reset it on success, so an old error
    // has to be cleared first.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The range test matters where long has 64 bits: 3000000000 converts without an error but does
    // not fit. Text after the digits is accepted.
    if (end == text.c_str() || errno != 0 || value < INT32_MIN || value > INT32_MAX) return -1;
    return static_cast<int32_t>(value);
}

bool failWith(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

// Defined here, where ZbiArchive and ArchiveInfo are complete: the header only declares them, and
// unique_ptr needs the full type to delete its object.
VoiceEntry::VoiceEntry() = default;
VoiceEntry::~VoiceEntry() = default;

void VoiceEntry::setFileName(std::string_view text) {
    fileName = cut(text, kFileNameLength);
}

std::unique_ptr<VoiceEntry> VoiceEntry::read(std::string_view path, std::string* error) {
    auto voice = std::make_unique<VoiceEntry>();
    voice->archive = std::make_unique<ZbiArchive>();
    if (!voice->archive->open(path)) {
        failWith(error, voice->archive->lastError());
        return nullptr;
    }
    voice->archive->readInfo(voice->header, true);
    ArchiveInfo* info = voice->header.get();
    if (!info) {
        failWith(error, "the archive has no valid header");
        return nullptr;
    }
    // The number of texts is checked before the fixed indexes below are used.
    if (!info->isExtended() || info->versionMinor != kVoiceFormat || info->texts.size() < ArchiveInfo::kBaseTextCount) {
        failWith(error, "the archive is no voice of this format");
        return nullptr;
    }
    voice->languageId = languageNumber(info->texts[0]);
    voice->caption = cut(info->texts[1], kCaptionLength);
    voice->sortKey = cut(info->texts[2], kSortKeyLength);
    voice->encoding = attribute(*info, "encoding", kEncodingLength);
    voice->name = attribute(*info, "name", kNameLength);
    voice->releaseDate = attribute(*info, "releasedate", kReleaseDateLength);
    voice->gender = attribute(*info, "gender", kGenderLength);
    const std::string* tts = info->getValue("tts");
    voice->tts = tts && *tts == "1" ? 1 : 0;
    voice->ttsVoice = attribute(*info, "ttsVoice", kTtsVoiceLength);
    voice->ttsLanguage = attribute(*info, "ttsLanguage", kTtsLanguageLength);
    return voice;
}

}  // namespace korvel
