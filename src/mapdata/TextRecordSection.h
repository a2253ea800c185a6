// The text records of a map (a compressed section): a name in one or several
// languages and optional further texts, a number and a list, used by the
// search and the point-of-interest screens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mapdata/CompressedSection.h"

namespace korvel {

class TextRecordSection : public CompressedSection {
public:
    static constexpr uint32_t kSectionId = 0x5002;
    static constexpr uint32_t kBufferSize = 16384;
    static constexpr uint32_t kNoNumber = 0xFFFFFFFF;

    TextRecordSection(const SectionWindow& window, int fileId);

    // The language whose texts are chosen from multi-language texts.
    void setLanguage(uint8_t language) { language_ = language; }
    uint8_t language() const { return language_; }

    // Decodes the record at content offset `offset`; the texts below point
    // into the section's buffer until the next read.
    bool readRecord(uint32_t offset);
    // Only the record's name, in the chosen language; empty on failure.
    std::string readText(uint32_t offset);

    // The segment of a multi-language text for the chosen language: the
    // language's own, else language 1's, else the first. A plain text is
    // answered as it is. The answer ends before the first byte 0 or 1.
    std::string_view selectLanguageText(std::string_view text) const;

    uint32_t flags() const { return flags_; }
    std::string_view name() const { return name_; }
    // Null data when the record has no such text.
    std::string_view optionalText1() const { return text1_; }
    std::string_view optionalText2() const { return text2_; }
    std::string_view optionalText3() const { return text3_; }
    std::string_view optionalText5() const { return text5_; }
    std::string_view optionalText6() const { return text6_; }
    std::string_view optionalText7() const { return text7_; }
    uint32_t number() const { return number_; }
    bool hasList() const { return hasList_; }
    const std::vector<uint32_t>& list() const { return list_; }

private:
    // Copies up to kBufferSize content bytes from `offset`; the count copied.
    uint32_t fillBuffer(uint32_t offset);

    std::vector<uint8_t> buffer_;
    uint8_t language_ = 1;
    uint32_t flags_ = 0;
    std::string_view name_, text1_, text2_, text3_, text5_, text6_, text7_;
    uint32_t number_ = kNoNumber;
    bool hasList_ = false;
    std::vector<uint32_t> list_;
};

struct CodeRecord {
    char code[5] = {0, 0, 0, 0, 0};  // at most 4 bytes, zero-terminated here
    uint32_t values[4] = {0, 0, 0, 0};
};

// The code records of a map: a small table read whole when the map opens.
class CodeRecordSection {
public:
    static constexpr uint32_t kSectionId = 0x5011;

    CodeRecordSection(File* file, int fileId, uint32_t sectionOffset, uint32_t sectionLength);

    bool isValid() const { return error_.empty(); }
    const std::string& lastError() const { return error_; }
    uint32_t firstWord() const { return firstWord_; }
    uint16_t secondWord() const { return secondWord_; }
    const std::vector<CodeRecord>& records() const { return records_; }

private:
    uint32_t firstWord_ = 0;
    uint16_t secondWord_ = 0;
    std::vector<CodeRecord> records_;
    std::string error_;
};

}  // namespace korvel
