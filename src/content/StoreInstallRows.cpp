/*
 * Folds the files of a product list into one row per product and does the byte sums behind the
 * install choice. The caller changes a row's check mark first; toggleInstallRow then only reads it
 * and carries it to the entries, while totalToDownload sums the checked rows for installFits. Rows
 * hold copies, so later changes to the entries do not reach them.
 */
#include "content/StoreInstallRows.h"

#include "core/text/TextUtil.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr size_t kSizeTextLimit = 64;

const char* iconNameOf(UpdateKind kind) {
    switch (kind) {
        case UpdateKind::Voice:
            return "add_voices";
        case UpdateKind::Map:
            return "earth_view";
        case UpdateKind::AlertList:
            return "favorites/%d/radares";
        default:
            return "information";
    }
}

}  // namespace

void StoreInstallRow::setSizes(uint64_t newTotal, uint64_t newToDownload, uint64_t newReplaced) {
    total = newTotal;
    toDownload = newToDownload;
    replaced = newReplaced;
    const std::string whole = formatByteSize(total, 2);
    // With a total of 100 and 30 to fetch, the text shows 70 / 100. The check on the subtraction
    // keeps the unsigned value from wrapping.
    if (toDownload != 0 && toDownload != total) {
        const std::string present = formatByteSize(total > toDownload ? total - toDownload : 0, 2);
        sizeText = present + " / " + whole;
    } else {
        sizeText = whole;
    }
    // A pair that is too long gives way to the total alone instead of being cut in the middle.
    if (sizeText.size() > kSizeTextLimit) {
        sizeText = whole.substr(0, kSizeTextLimit);
    }
}

std::vector<StoreInstallRow> buildInstallRows(const UpdateEntries& entries) {
    std::vector<StoreInstallRow> rows;
    for (const auto& entry : entries) {
        const bool present = entry->exists;
        const bool wanted = !present || entry->needsDownload;
        auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == entry->productId; });
        if (row == rows.end()) {
            StoreInstallRow added;
            added.id = entry->productId;
            added.name = entry->productName;
            added.sequence = entry->sequence;
            added.checked = wanted;
            added.installed = present;
            added.upToDate = present && !entry->needsDownload;
            added.installedMark = added.installed || added.upToDate;
            if (present) {
                added.installedVersion = entry->checkedVersion;
            }
            // A version text that does not parse leaves the row's 0.0 in place.
            FileVersion::parse(entry->version, added.availableVersion);
            added.iconName = iconNameOf(entry->kind);
            added.setSizes(entry->size, wanted ? entry->toDownload : 0, entry->replaced);
            rows.push_back(std::move(added));
            continue;
        }
        const bool current = present && !entry->needsDownload;
        row->setSizes(row->total + entry->size, row->toDownload + (current ? 0 : entry->size),
                      row->replaced + entry->replaced);
        // One wanted file is enough to check the row, and one missing file to clear installed;
        // upToDate needs every file present and current. Name, versions and icon stay those of the
        // first file.
        row->checked = row->checked || wanted;
        row->installed = row->installed && present;
        row->upToDate = row->upToDate && current;
    }
    return rows;
}

uint64_t toggleInstallRow(UpdateEntries& entries, const StoreInstallRow& row) {
    uint64_t selected = 0;
    for (auto& entry : entries) {
        if (entry->productId == row.id && !entry->exists) {
            entry->selected = row.checked;
        }
        // Counts the full size of selected files of all products, not what is left to fetch.
        selected += entry->selected ? entry->size : 0;
    }
    return selected;
}

InstallTotals totalToDownload(const std::vector<StoreInstallRow>& rows) {
    InstallTotals totals;
    for (const StoreInstallRow& row : rows) {
        if (row.checked) {
            totals.toDownload += row.toDownload != 0 ? row.toDownload : row.total;
            totals.replaced += row.replaced;
        }
    }
    return totals;
}

bool installFits(uint64_t freeBytes, const InstallTotals& totals) {
    // The first comparison keeps the unsigned subtraction from wrapping: 50 to download against 80
    // replaced fits on a full card, while 100 against 30 needs 70 free.
    return totals.toDownload <= totals.replaced || totals.toDownload - totals.replaced <= freeBytes;
}

bool voiceDownloadFits(uint64_t freeBytes, uint64_t download) {
    // The bound is strict: with 100 free, 49 fits (49 < 51) but 50 does not (50 < 50).
    return download <= freeBytes && download < freeBytes - download;
}

}  // namespace korvel
