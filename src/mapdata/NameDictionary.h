// The word dictionary of a map (the word table of its search data): turns the
// word tokens of names into text. Each expansion reads through a reader of its
// own, so any thread may expand words while the map is open.
#pragma once

#include <cstdint>
#include <string>

#include "datafile/MapReader.h"

namespace korvel {

class NameDictionary {
public:
    static constexpr uint32_t kSectionId = 0x5000;
    // Longest word copied out of the table.
    static constexpr uint32_t kMaxWordLength = 1024;

    NameDictionary(File* file, int fileId, uint32_t sectionOffset, uint32_t sectionLength);

    // False when the table header does not fit the section.
    bool isValid() const { return valid_; }
    uint32_t longestName() const { return longestName_; }

    // Appends the word of `token` to `out`: a blank first unless `raw` is set
    // or `noSpace` is given, then the word; `raw` is cleared. A token without
    // a word appends the token itself as one byte and sets `raw`. Answers the
    // bytes appended, -1 when the token or its word lies outside the table.
    int expand(uint32_t token, std::string& out, bool& raw, bool noSpace = false);

private:
    File* file_;
    int fileId_;
    uint32_t offset_;
    uint32_t length_;
    // The words of the search word index and the further tokens the header
    // counts: the token table's entries.
    uint64_t tokenCount_ = 0;
    uint32_t longestName_ = 0;
    bool valid_ = false;
};

}  // namespace korvel
