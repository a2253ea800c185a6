/*
 * Helpers that turn names, numbers and texts from favourites files into checked values, and put
 * progress and closing messages into a job. The parsing functions keep no state and report bad
 * input through their result, such as false, 0 or an empty view. textAsUtf8 relies on isValidUtf8
 * to decide whether a text needs converting at all. The job functions accept a null job, so a
 * reader can call them without a check.
 */
#include "favourites/ImportSupport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "core/text/TextFold.h"
#include "core/text/TextUtil.h"
#include "core/threading/ProgressJob.h"
#include "favourites/CharTable.h"
#include "favourites/FavouriteTexts.h"

namespace korvel {

bool namesMatch(std::string_view name, std::string_view expected) {
    return !name.empty() && name.size() <= expected.size() && foldedCompare(name, expected) == 0;
}

// from_chars leaves value untouched when there are no digits or the number does not fit, so both
// cases give 0. " -7" gives -7 and "12abc" gives 12.
int64_t leadingNumber(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string_view blanksTrimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// On failure out is 0 and used is not written. On success used counts from the start of text,
// skipped blanks and sign included: " +8.5," gives 8.5 with used 5.
bool parseDecimal(std::string_view text, double& out, std::size_t* used) {
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) {
        ++start;
    }
    // from_chars does not accept a leading "+", so it is stepped over here.
    if (start < text.size() && text[start] == '+') {
        ++start;
    }
    out = 0;
    const auto [end, error] =
        std::from_chars(text.data() + start, text.data() + text.size(), out, std::chars_format::fixed);
    // from_chars reads "nan" and "inf" as numbers, hence the extra check.
    if (error != std::errc() || !std::isfinite(out)) {
        out = 0;
        return false;
    }
    if (used != nullptr) {
        *used = size_t(end - text.data());
    }
    return true;
}

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length, 0 for a byte that cannot start one. 0xC0 and
        // 0xC1 are refused below because they could only encode ASCII in two bytes.
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || (length == 2 && c < 0xC2) || i + length > text.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// The UTF-8 check comes first, so the table is never applied to a text that is already UTF-8.
std::string textAsUtf8(std::string_view text, const CharTable& table) {
    if (isValidUtf8(text)) {
        return std::string(text);
    }
    if (!table.empty()) {
        return table.convert(text);
    }
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out.push_back(c);
        } else {
            // ISO-8859-1 bytes equal their code points, so two output bytes are enough: 0xE9
            // becomes 0xC3 0xA9.
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

std::string charsetForFileName(std::string_view name) {
    static const std::pair<const char*, const char*> sets[] = {
        {"POLCZESVK", "ISO-8859-2"}, {"HUNHRVSVN", "ISO-8859-2"}, {"BALTIC", "ISO-8859-4"},
        {"RUS", "ISO-8859-5"},       {"GRC", "ISO-8859-7"},       {"TUR", "ISO-8859-9"},
    };
    std::string upper;
    for (char c : name) {
        upper.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    }
    // The first marker found anywhere in the upper-cased name decides: "fav_tur.txt" gives
    // ISO-8859-9.
    for (const auto& [marker, charset] : sets) {
        if (upper.find(marker) != std::string::npos) {
            return charset;
        }
    }
    return "ISO-8859-1";
}

bool isSkippedConversionFile(std::string_view name) {
    for (const char* skipped : {"settings.xml", "weather.xml", "traffic.xml", "events.xml", "pharmacies.xml"}) {
        if (foldedEquals(name, skipped)) {
            return true;
        }
    }
    return false;
}

void reportProgress(ProgressJob* job, int64_t position, int64_t size) {
    if (job != nullptr && size > 0 && position >= 0) {
        // Position 50 of 200 gives 25; a position past the size is held at 100.
        job->progress = float(std::min<int64_t>(position, size) * 100 / size);
    }
}

void finishJob(ProgressJob* job, const std::string& message) {
    if (job != nullptr) {
        job->setMessage(message);
        job->done = true;
    }
}

std::string stoppedText(std::string_view reason) {
    const std::string format = messageText(kTextReadStopped);
    const size_t at = format.find("%s");
    // Without a "%s" in the message text the reason is appended, so it is not lost.
    return at == std::string::npos ? format + " " + std::string(reason)
                                   : format.substr(0, at) + std::string(reason) + format.substr(at + 2);
}

std::string onLine(int64_t line, std::string_view reason) {
    return "line " + std::to_string(line) + ": " + std::string(reason);
}

std::string coordinateFault(std::string_view axis, std::string_view text, bool isNumber, double degrees) {
    // NaN and infinity are no places; stored they would be taken as (0,0).
    if (!isNumber || !std::isfinite(degrees)) {
        return std::string(axis) + " \"" + std::string(text) + "\" is no number";
    }
    // The limits themselves pass: latitude 90 is accepted, 90.1 is not.
    const double limit = axis == "latitude" ? 90.0 : 180.0;
    if (degrees < -limit || degrees > limit) {
        return std::string(axis) + " " + std::string(text) + " is out of range";
    }
    return {};
}

}  // namespace korvel
