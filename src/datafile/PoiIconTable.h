// Icon names of the POI groups and categories, read from the entries
// "KVGroupsIcons" and "KVCategoriesIcons" of the images archive.
#pragma once

#include "core/text/LanguageTable.h"

#include <cstdint>

namespace korvel {

class ZbiArchive;

class PoiIconTable {
public:
    static constexpr const char* kGroupsEntry = "KVGroupsIcons";
    static constexpr const char* kCategoriesEntry = "KVCategoriesIcons";

    // True only when both entries are there and both tables read.
    bool load(ZbiArchive& images);
    // The icon name, or "?????" outside the table.
    const char* groupIconName(uint32_t index) const { return nameAt(groups_, index); }
    const char* categoryIconName(uint32_t index) const { return nameAt(categories_, index); }

private:
    static const char* nameAt(const LanguageTable::Table& table, uint32_t index);
    static bool readEntry(ZbiArchive& images, const char* name, LanguageTable::Table& table);

    LanguageTable::Table groups_;
    LanguageTable::Table categories_;
};

}  // namespace korvel
