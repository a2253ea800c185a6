// One installed voice: what its archive's header says about it (language,
// names, gender, whether it is synthesized and with which speech voice) and
// the open archive its prompts, texts and configuration are read from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvel {

class ArchiveInfo;
class ZbiArchive;

struct VoiceEntry {
    // The header's second version number of a voice archive.
    static constexpr uint16_t kVoiceFormat = 206;

    // Longest texts of the fields; longer header values are cut.
    static constexpr size_t kEncodingLength = 14;
    static constexpr size_t kCaptionLength = 29;
    static constexpr size_t kNameLength = 29;
    static constexpr size_t kReleaseDateLength = 24;
    static constexpr size_t kFileNameLength = 49;
    static constexpr size_t kGenderLength = 19;
    static constexpr size_t kSortKeyLength = 19;
    static constexpr size_t kTtsVoiceLength = 19;
    static constexpr size_t kTtsLanguageLength = 22;

    VoiceEntry();
    ~VoiceEntry();
    VoiceEntry(const VoiceEntry&) = delete;
    VoiceEntry& operator=(const VoiceEntry&) = delete;

    // Opens the archive at `path` and reads its header; null (with the
    // reason in `error`) when it is no voice archive of this format.
    static std::unique_ptr<VoiceEntry> read(std::string_view path, std::string* error = nullptr);

    void setFileName(std::string_view name);

    std::string encoding;
    std::string caption;
    std::string name;
    std::string releaseDate;
    std::string fileName;
    std::string gender;
    std::string sortKey;
    int32_t languageId = -1;
    uint8_t tts = 0;
    std::string ttsVoice;
    std::string ttsLanguage;
    std::unique_ptr<ZbiArchive> archive;
    // The archive's header, kept for the language tables' version.
    std::unique_ptr<ArchiveInfo> header;
    uint8_t damaged = 0;
};

}  // namespace korvel
