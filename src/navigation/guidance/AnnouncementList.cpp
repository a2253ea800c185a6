/*
 * Builds the sorted announcement lists from a configuration section or from built-in entries.
 * readConfig() turns each readable text into an entry and passes it to add(), which keeps the
 * order whatever the order of the input; addDefaultAnnouncements() then fills a list whose key is
 * absent. Entries are created unarmed, so rearm() has to run before they count as not yet spoken.
 */
#include "navigation/guidance/AnnouncementList.h"

#include <algorithm>
#include <cstdio>

#include "core/config/ConfigTree.h"

namespace korvel {

namespace {

// The second factor is 1/3600, so 50 km/h becomes about 13.9 m/s.
constexpr float kKmhToMs = 1000.0f * 0.00027777778f;

// Takes the leading number and ignores what follows it: "300 m" reads as 300.
bool readUnsigned(const std::string& text, uint32_t& value) {
    unsigned parsed = 0;
    if (std::sscanf(text.c_str(), "%u", &parsed) != 1) return false;
    value = parsed;
    return true;
}

// The texts of an array entry of the section.
std::vector<std::string> textsOf(const ConfigValue& value) {
    std::vector<std::string> texts;
    if (!value.isArray()) return texts;
    for (const ConfigValue& item : *value.array)
        if (item.isString()) texts.push_back(item.text);
    return texts;
}

int32_t speedConstraint(const ConfigValue* constraints, const std::string& key) {
    const std::string* text = constraints ? constraints->getString(key) : nullptr;
    if (!text) return AnnouncementEntry::kNone;
    uint32_t kmh = 0;
    if (!readUnsigned(*text, kmh)) return -1;
    // Adding a half before the cast rounds to the nearest m/s: 50 km/h is 13.89, plus 0.5 is
    // 14.39, stored as 14.
    return static_cast<int32_t>(static_cast<float>(kmh) * kKmhToMs + 0.5f);
}

}  // namespace

void AnnouncementList::add(const AnnouncementEntry& entry) {
    // An entry with a distance already in the list goes behind the existing one; duplicates are
    // kept.
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), entry,
                                     [](const auto& a, const auto& b) { return a.distance < b.distance; });
    entries_.insert(at, entry);
}

void AnnouncementList::rearm() {
    for (AnnouncementEntry& e : entries_) e.armed = true;
}

void AnnouncementConfig::readConfig(const ConfigValue* section) {
    wholeKilometres = false;
    milesAsUsEnglish = false;
    if (!section || !section->isDict()) {
        addDefaultAnnouncements(true, true);
        return;
    }
    const std::string* kilometres = section->getString("x000MetersBecomesXKm");
    wholeKilometres = kilometres && *kilometres == "yes";
    const std::string* miles = section->getString("milesAsUsEnglish");
    milesAsUsEnglish = miles && *miles == "yes";

    const ConfigValue* constraints = section->get("speedconstrs");
    if (constraints && !constraints->isDict()) constraints = nullptr;
    const ConfigValue* warnings = section->get("warnings");
    for (const std::string& text : warnings ? textsOf(*warnings) : std::vector<std::string>{}) {
        uint32_t metres = 0;
        if (readUnsigned(text, metres))
            car.add({static_cast<int32_t>(metres), speedConstraint(constraints, text), false, AnnouncementEntry::kNone,
                     false});
    }
    const ConfigValue* walking = section->get("warnings-pedestrian");
    for (const std::string& text : walking ? textsOf(*walking) : std::vector<std::string>{}) {
        uint32_t metres = 0;
        if (readUnsigned(text, metres))
            pedestrian.add({static_cast<int32_t>(metres), -1, false, AnnouncementEntry::kNone, false});
    }
    // The presence of the key decides, not its content: a "warnings" value without one readable
    // number leaves the car list without defaults.
    addDefaultAnnouncements(warnings == nullptr, walking == nullptr);
}

void AnnouncementConfig::addDefaultAnnouncements(bool toCar, bool toPedestrian) {
    constexpr int32_t none = AnnouncementEntry::kNone;
    if (toCar) {
        car.add({50, none, false, 60, false});
        // The only built-in final entry: on a motorway it takes the place of the 50 m prompt.
        car.add({300, none, true, 60, false});
        car.add({1000, none, false, 1800, false});
        car.add({3000, none, false, 1800, false});
    }
    if (toPedestrian) {
        pedestrian.add({5, none, false, none, false});
        pedestrian.add({50, none, false, 20, false});
    }
}

}  // namespace korvel
