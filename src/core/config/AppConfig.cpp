/*
 * Flattens a configuration tree into lists and answers lookups from them. load and loadDefaults
 * walk arrays of dictionaries, keep the string values and store them either as text with section,
 * key and subkey or as parsed numbers with a name. Both append, so loading again adds entries
 * behind the old ones, and the lookups, which return the first match, still prefer the earlier
 * value. Text lookups return pointers into the lists, which hold only as long as the list is not
 * changed.
 */
#include "core/config/AppConfig.h"

#include <cstdio>
#include <utility>

#include "core/config/ConfigTree.h"

namespace korvel {

namespace {

// Calls visit(key, value) for every entry of a dictionary, in bucket order
// and then chain order.
template <typename Visit>
void forEach(const ConfigDict& dict, Visit visit) {
    for (auto it = dict.firstEntry(); !it.atEnd(); it = dict.next(it)) {
        visit(it.node->key, it.node->value);
    }
}

// Calls visit(key, text) for every string of every dictionary in the array
// under section/key; answers whether a dictionary was not empty.
template <typename Visit>
bool forEachString(const ConfigTree& tree, std::string_view section, std::string_view key, Visit visit) {
    const ConfigValue* entry = tree.find(section);
    const ConfigValue* array = entry != nullptr ? entry->get(key) : nullptr;
    if (array == nullptr || !array->isArray()) {
        return false;
    }
    bool any = false;
    for (const ConfigValue& element : *array->array) {
        if (!element.isDict()) {
            continue;
        }
        // Counted before the string filter, so a dictionary holding only other kinds of values
        // still makes the result true.
        any = any || element.dict->count() != 0;
        forEach(*element.dict, [&](const std::string& name, const ConfigValue& value) {
            if (value.isString()) {
                visit(name, value.text);
            }
        });
    }
    return any;
}

bool scanFloat(const std::string& text, float& value) {
    // Only the start of the text has to be a number: "2.5mm" scans as 2.5, while "mm" fails.
    return std::sscanf(text.c_str(), "%f", &value) == 1;
}

bool scanUnsigned16(const std::string& text, uint16_t& value) {
    unsigned short scanned = 0;
    if (std::sscanf(text.c_str(), "%hu", &scanned) != 1) {
        return false;
    }
    value = scanned;
    return true;
}

void collectNumbers(const ConfigTree& tree, std::string_view section, std::string_view key,
                    std::vector<ConfigNumber<uint16_t>>& list) {
    // Text that does not scan leaves no entry at all, so a lookup reports the name as missing
    // instead of giving 0.
    forEachString(tree, section, key, [&](const std::string& name, const std::string& text) {
        uint16_t value = 0;
        if (scanUnsigned16(text, value)) {
            list.push_back({name, value});
        }
    });
}

}  // namespace

void AppConfig::load(const ConfigTree& tree) {
    // The title goes into the key and the text into the value. Both are overwritten, so with
    // several dictionaries the last one read wins.
    forEachString(tree, "CustomerSupport", "CustomerSupportText",
                  [&](const std::string& name, const std::string& text) {
                      if (name == "Title") {
                          supportContact_.key = text;
                      } else if (name == "Text") {
                          supportContact_.value = text;
                      }
                  });
    if (const ConfigValue* map = tree.find("MapAppearance")) {
        // These two are strings directly in the section, not inside an array of dictionaries, so
        // forEachString would not reach them.
        for (const char* name : {"Elevation", "CursorMode"}) {
            float value = 0;
            const std::string* text = map->getString(name);
            if (text != nullptr && scanFloat(*text, value)) {
                namedNumbers_.push_back({name, value});
            }
        }
    }
    forEachString(tree, "MapAppearance", "IconSize", [&](const std::string& name, const std::string& text) {
        float value = 0;
        if (name == "MinIconSizeInMm" && scanFloat(text, value)) {
            namedNumbers_.push_back({name, value});
        }
    });
    forEachString(tree, "Menus", "DisabledButtons", [&](const std::string& name, const std::string& text) {
        disabledButtons_.push_back({name, text});
    });
    // The external programs the launcher offers and the program may start:
    // each string of the dictionaries pairs a caption with a program's file
    // name in the applications folder.
    forEachString(tree, "Menus", "ExternalPrograms", [&](const std::string& caption, const std::string& program) {
        firstList_.push_back({caption, program});
    });
    collectNumbers(tree, "Menus", "FontSize", menuFontSizes_);
    collectNumbers(tree, "PoiDetail", "FontSize", poiDetailFontSizes_);
    // The prefix keeps these names apart from the others in namedNumbers_: "Height" with "40" is
    // stored as "NextStreetPaneHeight" with 40.0. Every 16-bit value fits a float exactly.
    forEachString(tree, "MapAppearance", "NextStreetPane", [&](const std::string& name, const std::string& text) {
        uint16_t value = 0;
        if (scanUnsigned16(text, value)) {
            namedNumbers_.push_back({"NextStreetPane" + name, static_cast<float>(value)});
        }
    });
    collectSection(tree, "AppEnvironment", "Paths", paths_);
    collectSection(tree, "KineticListFilter", "ListDialogs", listFilters_);
    collectSectionAll(tree, "AdditionalStrings", additionalStrings_);
    collectSectionAll(tree, "GPSOptions", gpsOptions_);
    // This takes in every array of the section, so strings already scanned into namedNumbers_ from
    // IconSize and NextStreetPane are kept here as text too.
    collectSectionAll(tree, "MapAppearance", mapAppearance_);
    collectSectionAll(tree, "AppAppearance", appAppearance_);
}

bool AppConfig::loadDefaults(const ConfigTree& tree) {
    forEachString(tree, "MapAppearance", "POI", [&](const std::string& name, const std::string& text) {
        // Only a scanned 0 sets the flag: "0" does, while "1" or text without a number leaves it
        // as it was. Nothing here sets it back to false.
        uint16_t value = 1;
        if (name == "GroupsVisible" && scanUnsigned16(text, value) && value == 0) {
            poiGroupsFlag_ = true;
        }
    });
    forEachString(tree, "Settings", "Default", [&](const std::string& name, const std::string& text) {
        // Section and key stay empty; the setting's name is the subkey.
        defaultSettings_.push_back({{}, {}, name, text});
    });
    return true;
}

ConfigEntryList AppConfig::takeDefaultSettings() {
    // The exchange leaves an empty list behind, so a second call returns nothing until
    // loadDefaults has run again.
    return std::exchange(defaultSettings_, {});
}

const std::string* AppConfig::lookup(const ConfigEntryList& list, std::string_view section, const char* key,
                                     const char* subkey) {
    // Comparing a std::string with a null pointer is undefined, so a null name is answered as not
    // found before the loop.
    if (key == nullptr || subkey == nullptr) {
        return nullptr;
    }
    for (const ConfigEntry& entry : list) {
        if (entry.section == section && entry.key == key && entry.subkey == subkey) {
            return &entry.value;
        }
    }
    return nullptr;
}

bool AppConfig::collectSection(const ConfigTree& tree, std::string_view section, std::string_view key,
                               ConfigEntryList& list) {
    // Each string becomes one entry, and the subkey is its name in the dictionary. Several
    // dictionaries in the array may repeat a subkey; all are kept, in array order.
    return forEachString(tree, section, key, [&](const std::string& name, const std::string& text) {
        list.push_back({std::string(section), std::string(key), name, text});
    });
}

bool AppConfig::collectSectionAll(const ConfigTree& tree, std::string_view section, ConfigEntryList& list) {
    const ConfigValue* entry = tree.find(section);
    if (entry == nullptr || !entry->isDict()) {
        return false;
    }
    forEach(*entry->dict, [&](const std::string& key, const ConfigValue& value) {
        // Values directly in the section that are not arrays are skipped. The result tells only
        // that the section is a dictionary, even when nothing was collected.
        if (value.isArray()) {
            collectSection(tree, section, key, list);
        }
    });
    return true;
}

bool AppConfig::isTrue(const char* key, const char* subkey) const {
    const std::string* value = appAppearance(key, subkey);
    // The match is exact: "True", "1" and a missing entry all count as false.
    return value != nullptr && *value == "true";
}

bool AppConfig::lookupNumber(const char* name, uint16_t& out) const {
    if (name == nullptr) {
        return false;
    }
    // Only the menu font sizes are searched, not those of the POI detail. When the name is
    // missing, out keeps the caller's value.
    for (const auto& number : menuFontSizes_) {
        if (number.name == name) {
            out = number.value;
            return true;
        }
    }
    return false;
}

float AppConfig::getConfigFloat(std::string_view name) const {
    for (const auto& number : namedNumbers_) {
        if (number.name == name) {
            return number.value;
        }
    }
    // Stands for a missing name. A stored -1 looks the same to the caller, since scanFloat accepts
    // negative numbers.
    return -1.0f;
}

const std::string* AppConfig::mapFolder(size_t index) const {
    // The index is a position in paths_, not a count of map folders. With the subkeys Data, Maps,
    // Maps, both 0 and 1 give the entry at 1, 2 gives the one at 2, and 3 gives null.
    for (size_t i = index; i < paths_.size(); ++i) {
        if (paths_[i].subkey == "Maps") {
            return &paths_[i].value;
        }
    }
    return nullptr;
}

const std::string* AppConfig::appAppearance(const char* key, const char* subkey) const {
    // The section name must equal the one load passed to collectSectionAll, because it is stored
    // in each entry and compared again.
    return lookup(appAppearance_, "AppAppearance", key, subkey);
}

const std::string* AppConfig::drawBuildingsWithGpsFix() const {
    return lookup(mapAppearance_, "MapAppearance", "Polygons", "DrawBuildingsWithGPSFix");
}

const std::string* AppConfig::playOnOffWarning() const {
    // Null means that the configuration has no such entry, so callers must check before reading
    // the text.
    return lookup(gpsOptions_, "GPSOptions", "Sound", "PlayOnOffWarning");
}

const std::string* AppConfig::additionalString(const char* key, const char* subkey) const {
    return lookup(additionalStrings_, "AdditionalStrings", key, subkey);
}

}  // namespace korvel
