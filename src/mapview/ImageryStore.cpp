/*
 * Reads one tile file from the card by level, column and row, rejecting negative positions and
 * unknown levels before a path is built, and reporting refused files on stderr.
 */
#include "mapview/ImageryStore.h"

#include "core/io/CardFile.h"

#include <cstdio>

namespace korvel {

bool TileFolderStore::fetchTile(int32_t column, int32_t row, char /*letter*/, char level, std::vector<uint8_t>& header,
                                std::vector<uint8_t>& data) {
    header.clear();
    data.clear();
    if (column < 0 || row < 0 || level < '1' || level > '4') return false;
    // Two ten-digit numbers make 28 characters at most, which fits.
    char name[48];
    std::snprintf(name, sizeof name, "/%c/%d_%d.jpg", level, int(column), int(row));
    const CardFileText file = readCardFile(folder_ + name, kMaxTileBytes);
    if (file.refused()) std::fprintf(stderr, "imagery: the tile %s\n", file.refusal.c_str());
    if (!file.read() || file.bytes.empty()) return false;
    data.assign(file.bytes.begin(), file.bytes.end());
    return true;
}

}  // namespace korvel
