/*
 * Detects Hebrew or Arabic in UTF-8 texts and combines a label with a value of either direction.
 * formatLabelledText scans both parts through decodeShaperChar, encloses the one that needs it in
 * run tags, and leaves the insertion to safeFormat.
 */
#include "core/text/RightToLeftText.h"

#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "core/text/TextUtil.h"

namespace korvel {

// The offset must lie inside the text on entry, because the lead byte is read unchecked. Every
// path moves it forward, which is what ends the callers' loops.
uint16_t decodeShaperChar(std::string_view text, size_t& offset) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t lead = byte(offset);
    if (lead < 0x80) {
        ++offset;
        return lead;
    }
    // A stray continuation byte, or a character beyond 16 bits, becomes one
    // replacement character; swallowing its neighbours would lose text.
    if (lead < 0xC0) {
        ++offset;
        return kReplacementChar;
    }
    // The four-byte test comes first; of the leads that remain, those not of the form 110xxxxx
    // start three bytes.
    size_t length = lead >= 0xF0 ? 4 : (lead & 0xE0) == 0xC0 ? 2 : 3;
    if (offset + length > text.size()) {
        offset = text.size();
        return 0;
    }
    uint16_t ch = kReplacementChar;
    if (length == 2) {
        // The bytes D7 90 give 0x17 << 6 | 0x10 = 0x05D0, a Hebrew letter.
        ch = static_cast<uint16_t>(((lead & 0x1F) << 6) | (byte(offset + 1) & 0x3F));
    } else if (length == 3) {
        ch =
            static_cast<uint16_t>(((lead & 0x0F) << 12) | ((byte(offset + 1) & 0x3F) << 6) | (byte(offset + 2) & 0x3F));
    }
    offset += length;
    return ch;
}

bool hasRightToLeftText(std::string_view text) {
    for (size_t offset = 0; offset < text.size();) {
        uint16_t ch = decodeShaperChar(text, offset);
        if (ch >= 0x0590 && ch <= 0x06FD) {
            return true;
        }
    }
    return false;
}

std::string markRightToLeftRuns(std::string_view text) {
    std::string marked;
    marked.reserve(kRunOpenTag.size() + text.size() + kRunCloseTag.size());
    marked.append(kRunOpenTag).append(text).append(kRunCloseTag);
    return marked;
}

std::string formatLabelledText(std::string_view format, std::string_view value) {
    constexpr std::string_view kQuotedValue = "'%s'";
    bool formatRtl = hasRightToLeftText(format);
    bool valueRtl = hasRightToLeftText(value);
    if (formatRtl && valueRtl) {
        // Quotes around a value of the same direction are dropped.
        if (format.find(kQuotedValue) != std::string_view::npos) {
            return safeFormat(replaceFirst(format, kQuotedValue, "%s"), {value});
        }
        return safeFormat(format, {value});
    }
    if (valueRtl) {
        // The tags go around the whole format, so the inserted value also lands between them.
        return safeFormat(markRightToLeftRuns(format), {value});
    }
    if (formatRtl) {
        // The argument only views the marked string, a temporary that lives until safeFormat has
        // returned its own copy.
        return safeFormat(format, {markRightToLeftRuns(value)});
    }
    return safeFormat(format, {value});
}

std::string formatLabelledText(std::string_view value) {
    constexpr int kResumeItineraryText = 366;
    return formatLabelledText(LanguageTable::global().getString(kResumeItineraryText, 6), value);
}

}  // namespace korvel
