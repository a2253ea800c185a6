/*
 * Turns the state list section into states with one or more area ranges. Each load replaces the
 * former list, and a failed read leaves it empty with the reason in the error text.
 */
#include "search/MapStateList.h"

#include <algorithm>

namespace korvel {

bool MapStateList::load(File* file, int fileId, uint32_t offset, uint32_t length) {
    entries_.clear();
    error_.clear();
    SectionReader reader;
    reader.attach(file, fileId, offset, length);
    uint32_t count = 0;
    bool ok = reader.varint(count);
    // Entries are read until the section is consumed; the count only bounds
    // how many a damaged section can make us allocate.
    for (uint32_t k = 0; ok && reader.tell() < length && k < count; ++k) {
        uint32_t id = 0, country = 0;
        StateRange range;
        std::string name, second;
        // The fields must be read in this order, as each read starts where the last one ended; the
        // first failure stops the chain.
        ok = reader.varint(id) && reader.varint(country) && reader.varint(range.firstArea) &&
             reader.varint(range.lastArea) && reader.text(name, kLongestName) && reader.text(second, kLongestName);
        if (!ok) break;
        range.country = static_cast<uint16_t>(country);
        auto known = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->id == id; });
        // A repeated id adds only its range, and the names and country of its first entry stay.
        // Ids 7, 8, 7 give two states, the first with two ranges.
        if (known != entries_.end()) {
            (*known)->ranges.push_back(range);
            continue;
        }
        auto entry = std::make_unique<MapStateEntry>();
        entry->type = kResultState;
        entry->country = range.country;
        entry->id = id;
        entry->ranges.push_back(range);
        entry->name = std::move(name);
        entry->secondName = std::move(second);
        entries_.push_back(std::move(entry));
    }
    reader.detach();
    if (ok) return true;
    error_ = "state list: " + reader.lastError();
    entries_.clear();
    return false;
}

}  // namespace korvel
