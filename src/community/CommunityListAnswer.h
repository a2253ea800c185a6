// The service's list of published categories: one entry per "Folder" with
// its publisher, counts and rating, and the page numbers of the list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class XmlCharSource;

struct CommunityListEntry {
    std::string name;
    uint32_t publisherId = 0;
    std::string publisherName;
    std::string iconName;
    uint32_t serverId = 0;
    uint32_t items = 0;
    uint32_t downloads = 0;
    uint32_t votes = 0;
    float rating = 0;
    uint32_t lastUpdate = 0;
    uint32_t totalSize = 0;
};

struct CommunityListAnswer {
    std::vector<CommunityListEntry> entries;
    uint32_t page = 0;
    uint32_t pageCount = 0;

    // Reads what it can; a damaged answer gives the entries before the damage.
    static CommunityListAnswer parse(XmlCharSource& source);
    static CommunityListAnswer parse(std::string_view text);
    // The answer file; an unreadable file gives no entries.
    static CommunityListAnswer parseFile(const std::string& path);
};

}  // namespace korvel
