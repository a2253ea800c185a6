// The flat view of the OEM configuration: the values screens ask for most,
// gathered from the tree into lists looked up by section, key and subkey or
// by name, and the default settings of an edition.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class ConfigTree;

struct KeyValuePair {
    std::string key;
    std::string value;
};

template <typename Number>
struct ConfigNumber {
    std::string name;
    Number value;
};

struct ConfigEntry {
    std::string section;
    std::string key;
    std::string subkey;
    std::string value;
};

using ConfigEntryList = std::vector<ConfigEntry>;

class AppConfig {
public:
    // Fills every list but the default settings, in the tree's order.
    void load(const ConfigTree& tree);
    // Fills the POI groups flag and the default settings; always true.
    bool loadDefaults(const ConfigTree& tree);
    // Hands over the default settings (name in subkey, text in value) and
    // empties the list; the settings store writes them.
    ConfigEntryList takeDefaultSettings();

    // The value of the first record with these three names, or null.
    static const std::string* lookup(const ConfigEntryList& list, std::string_view section, const char* key,
                                     const char* subkey);
    // Appends the strings of the dictionaries in the array under one key;
    // true when at least one dictionary was not empty.
    static bool collectSection(const ConfigTree& tree, std::string_view section, std::string_view key,
                               ConfigEntryList& list);
    // Every key of the section; false when it is missing or not a dictionary.
    static bool collectSectionAll(const ConfigTree& tree, std::string_view section, ConfigEntryList& list);

    // Whether at least one record of the list has its flag set, or clear.
    template <typename Record>
    static bool anyFlagged(const std::vector<Record>& list, bool Record::*flag) {
        return std::any_of(list.begin(), list.end(), [flag](const Record& r) { return r.*flag; });
    }
    template <typename Record>
    static bool anyUnflagged(const std::vector<Record>& list, bool Record::*flag) {
        return std::any_of(list.begin(), list.end(), [flag](const Record& r) { return !(r.*flag); });
    }

    bool isTrue(const char* key, const char* subkey) const;
    bool lookupNumber(const char* name, uint16_t& out) const;
    // The named number, -1 when absent.
    float getConfigFloat(std::string_view name) const;
    // The first "Maps" path at or after list position index, or null.
    const std::string* mapFolder(size_t index) const;

    const std::string* appAppearance(const char* key, const char* subkey) const;
    const std::string* drawBuildingsWithGpsFix() const;
    const std::string* playOnOffWarning() const;
    const std::string* additionalString(const char* key, const char* subkey) const;

    // Records of two texts read by the grid menus and by the language table 7:
    // the configured external programs, caption and file name.
    std::vector<KeyValuePair>& firstList() { return firstList_; }
    const std::vector<KeyValuePair>& disabledButtons() const { return disabledButtons_; }
    const std::vector<ConfigNumber<uint16_t>>& poiDetailFontSizes() const { return poiDetailFontSizes_; }
    const ConfigEntryList& paths() const { return paths_; }
    const ConfigEntryList& listFilters() const { return listFilters_; }
    const KeyValuePair& supportContact() const { return supportContact_; }
    bool poiGroupsVisibleOff() const { return poiGroupsFlag_; }

private:
    std::vector<KeyValuePair> firstList_;
    std::vector<KeyValuePair> disabledButtons_;
    std::vector<ConfigNumber<float>> namedNumbers_;
    std::vector<ConfigNumber<uint16_t>> menuFontSizes_;
    std::vector<ConfigNumber<uint16_t>> poiDetailFontSizes_;
    ConfigEntryList paths_;
    ConfigEntryList listFilters_;
    ConfigEntryList additionalStrings_;
    ConfigEntryList gpsOptions_;
    ConfigEntryList mapAppearance_;
    ConfigEntryList appAppearance_;
    ConfigEntryList defaultSettings_;
    KeyValuePair supportContact_;
    bool poiGroupsFlag_ = false;
};

}  // namespace korvel
