/*
 * Turns a registry map into the texts of a list row. The record is a snapshot: a later change of
 * the map's flags shows only in a new record.
 */
#include "screens/maps/MapListItems.h"

#include "core/text/SafeFormat.h"
#include "core/text/Utf8Prefix.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"

namespace korvel {
namespace {

constexpr size_t kMaxNameBytes = 259;

// Characters first..last (counted from 1) of the text, as far as it has them.
std::string piece(const std::string& text, size_t first, size_t last) {
    // A text that ends before the piece gives an empty one; a piece cut off by the end keeps what
    // is there.
    if (text.size() < first) return {};
    return text.substr(first - 1, last - first + 1);
}

}  // namespace

bool releaseMismatch(uint32_t registryFlags) {
    return (registryFlags & MapFlags::GroupMember) != 0 && (registryFlags & MapFlags::GroupReleaseMatch) == 0;
}

std::string displayDate(const std::string& releaseText) {
    // "20240315-12:30" becomes "2024/03/15 12:30": characters 9 and 12 are the separators and are
    // skipped.
    return safeFormat("%4s/%2s/%2s %s:%s",
                      {piece(releaseText, 1, 4), piece(releaseText, 5, 6), piece(releaseText, 7, 8),
                       piece(releaseText, 10, 11), piece(releaseText, 13, 14)});
}

std::string mapFileName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The folder is removed first, so its dots do not count: "maps.old/north.v2.map" gives
    // "north".
    name = name.substr(0, name.find('.'));
    return std::string(utf8Prefix(name, kMaxNameBytes));
}

// Delegates to the default constructor, which sets the row height to be measured.
MapListItem::MapListItem(MapFile& source) : MapListItem() {
    map = &source;
    path = source.path();
    displayName = mapFileName(path);
    versionText = safeFormat("%d.%d", {int(source.versionMajor()), int(source.versionMinor())});
    dateText = source.releaseText();
    flags = source.registryFlags;
    const std::string shown = displayDate(dateText);
    buildDateText = releaseMismatch(flags) ? "<font color=#FF0000>" + shown + "</font>" : shown;
    description = source.description();
    packageName = source.packageCode();
}

}  // namespace korvel
