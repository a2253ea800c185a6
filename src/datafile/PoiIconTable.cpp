/*
 * Reads the group and category name tables from an image archive, each entry whole into memory and
 * then parsed by LanguageTable, and answers names by index.
 */
#include "datafile/PoiIconTable.h"

#include "datafile/ZbiArchive.h"
#include "datafile/ZbiEntryStream.h"

#include <string>

namespace korvel {

bool PoiIconTable::readEntry(ZbiArchive& images, const char* name, LanguageTable::Table& table) {
    ZbiEntryStream entry;
    if (!entry.openEntry(images, name)) {
        return false;
    }
    const uint64_t size = entry.size();
    // The size is checked before it decides the allocation below.
    if (size == 0 || size > LanguageTable::kMaxTableSize) {
        return false;
    }
    std::string bytes(size, '\0');
    if (entry.read(bytes.data(), size) != int64_t(size)) {
        return false;
    }
    LanguageTable reader;
    return reader.readTable(bytes, table);
}

bool PoiIconTable::load(ZbiArchive& images) {
    // Both tables are read even when the first fails, so one may be filled although load answers
    // false.
    const bool groups = readEntry(images, kGroupsEntry, groups_);
    const bool categories = readEntry(images, kCategoriesEntry, categories_);
    return groups && categories;
}

const char* PoiIconTable::nameAt(const LanguageTable::Table& table, uint32_t index) {
    // The last index is not a name: with a count of 5, only 0 to 3 are looked up. The pointer
    // returned below leads into the table's own data.
    if (table.count == 0 || index >= table.count - 1 || index >= table.entries.size()) {
        return LanguageTable::kMissingText;
    }
    return reinterpret_cast<const char*>(table.data.data() + table.entries[index]);
}

}  // namespace korvel
