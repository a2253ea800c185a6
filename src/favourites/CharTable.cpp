/*
 * Builds a table of byte strings from fixed-length text records and replaces the bytes of a text
 * with them. Loading reads a whole archive entry, parses it and sets the character set's name
 * last, so a failed load leaves table and name empty.
 */
#include "favourites/CharTable.h"

#include <cstdio>

#include "datafile/ZbiArchive.h"
#include "datafile/ZbiEntryStream.h"

namespace korvel {

namespace {

// Character tables are a few kilobytes; anything far larger is not one.
constexpr uint32_t kMaxEntryBytes = 256 * 1024;

}  // namespace

bool CharTable::parse(std::string_view text) {
    entries_.clear();
    for (std::size_t at = 0; at < text.size(); at += kRecordLength) {
        // The copy gives sscanf a terminator and keeps it from reading on into the next record.
        std::string record(text.substr(at, kRecordLength));
        unsigned values[7] = {};
        const int read = std::sscanf(record.c_str(), "%x %x %x %x %x %x %x", &values[0], &values[1], &values[2],
                                     &values[3], &values[4], &values[5], &values[6]);
        // A record needs three numbers plus as many as its byte count, so a count of 2 takes five.
        // The first record that falls short ends the table; the entries before it are kept.
        if (read < 3 || values[2] > 4 || read < 3 + int(values[2])) {
            break;
        }
        std::string bytes;
        for (unsigned i = 0; i < values[2]; ++i) {
            bytes.push_back(static_cast<char>(values[3 + i] & 0xFF));
        }
        // The record's place, not its code column, decides which byte it answers for.
        entries_.push_back(std::move(bytes));
    }
    return !entries_.empty();
}

bool CharTable::load(const std::string& archivePath, std::string_view charset) {
    clear();
    ZbiArchive archive;
    if (!archive.open(archivePath)) {
        return false;
    }
    ZbiEntryStream stream;
    if (!stream.openEntry(archive, charset) || stream.size() > kMaxEntryBytes) {
        return false;
    }
    const auto size = uint32_t(stream.size());
    std::string text(size, '\0');
    if (size != 0 && stream.read(text.data(), size) != int64_t(size)) {
        return false;
    }
    if (!parse(text)) {
        return false;
    }
    charset_ = std::string(charset);
    return true;
}

void CharTable::clear() {
    entries_.clear();
    charset_.clear();
}

std::string CharTable::convert(std::string_view text, bool quoteMode) const {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= entries_.size()) {
            out.push_back(c);
            continue;
        }
        // An entry with a byte count of 0 is an empty text, so its byte vanishes from the output.
        for (char p : entries_[code]) {
            if (quoteMode && (p == '\'' || p == '"')) {
                out.push_back(p);
            }
            out.push_back(p);
        }
    }
    return out;
}

}  // namespace korvel
