// The states of a map (its state list section): entries with an id, a
// country, an area range and two names; entries of the same id are merged
// into one state with several ranges.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "search/SearchResult.h"
#include "search/SectionReader.h"

namespace korvel {

class MapStateList {
public:
    static constexpr uint32_t kSectionId = 0x5010;
    static constexpr size_t kLongestName = 259;

    // Reads every entry; false (with lastError) when the section is damaged,
    // in which case the list is empty.
    bool load(File* file, int fileId, uint32_t offset, uint32_t length);
    const std::vector<std::unique_ptr<MapStateEntry>>& entries() const { return entries_; }
    const std::string& lastError() const { return error_; }

private:
    std::vector<std::unique_ptr<MapStateEntry>> entries_;
    std::string error_;
};

}  // namespace korvel
