// The distances before a maneuver at which guidance speaks, one list for
// driving and one for walking, read from the configuration section
// "RouteMonitor" or built in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvel {

struct ConfigValue;

struct AnnouncementEntry {
    static constexpr int32_t kNone = 0x7FFFFFFF;
    // Metres before the maneuver.
    int32_t distance = 0;
    // m/s; kNone none, -1 unreadable. Kept, not used by the decision.
    int32_t speedLimit = kNone;
    // On a motorway this is the last announcement of the maneuver.
    bool finalFlag = false;
    // Seconds; kNone none. Kept, not used by the decision.
    int32_t time = kNone;
    // Not yet spoken for the current maneuver.
    bool armed = false;
};

// Sorted by distance, nearest first.
class AnnouncementList {
public:
    void add(const AnnouncementEntry& entry);
    void rearm();
    bool empty() const { return entries_.empty(); }
    int size() const { return static_cast<int>(entries_.size()); }
    AnnouncementEntry& operator[](int i) { return entries_[static_cast<size_t>(i)]; }
    const AnnouncementEntry& operator[](int i) const { return entries_[static_cast<size_t>(i)]; }

private:
    std::vector<AnnouncementEntry> entries_;
};

struct AnnouncementConfig {
    AnnouncementList car;
    AnnouncementList pedestrian;
    // "x000MetersBecomesXKm": whole kilometres are spoken as kilometres.
    bool wholeKilometres = false;
    // "milesAsUsEnglish": imperial distances in miles rather than yards.
    bool milesAsUsEnglish = false;

    // Reads the section (null or not a dictionary: defaults for both
    // lists) and adds the built-in entries to each list it did not give.
    void readConfig(const ConfigValue* section);
    void addDefaultAnnouncements(bool car, bool pedestrian);
};

}  // namespace korvel
