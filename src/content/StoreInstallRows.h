// The install list of the content store: one row per product of a product
// list's files, with its sizes, check mark and state, and the rules that
// tie the rows' check marks to the files and decide whether the chosen
// files fit on the card.
#pragma once

#include "content/UpdateEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

struct StoreInstallRow {
    uint32_t id = 0;
    std::string name;
    // Sequence number of the row's first file.
    uint32_t sequence = 0;
    uint64_t total = 0;
    uint64_t toDownload = 0;
    uint64_t replaced = 0;
    std::string sizeText;
    bool checked = true;
    bool installed = false;
    bool upToDate = false;
    // The row's first file is on the card.
    bool installedMark = false;
    // Of the row's first file: the release on the card (0.0 when it is
    // missing or its header names none) and the listed one.
    FileVersion installedVersion;
    FileVersion availableVersion;
    // Built-in picture shown until the product's icon arrives ("%d": icon size).
    std::string iconName;

    // Stores the sizes and writes the size text: what is present " / " the
    // total while part of it is still to fetch, else the total; at most 64
    // characters.
    void setSizes(uint64_t total, uint64_t toDownload, uint64_t replaced);
};

using UpdateEntries = std::vector<std::unique_ptr<UpdateEntry>>;

// One row per product id, in the order of the products' first files.
std::vector<StoreInstallRow> buildInstallRows(const UpdateEntries& entries);

// The files of the row's product that are not on the card take the row's
// check mark; files on the card keep what their check gave them. Answers the
// bytes of every selected file.
uint64_t toggleInstallRow(UpdateEntries& entries, const StoreInstallRow& row);

struct InstallTotals {
    uint64_t toDownload = 0;
    uint64_t replaced = 0;
};
InstallTotals totalToDownload(const std::vector<StoreInstallRow>& rows);

// Free space plus the replaced bytes hold the download.
bool installFits(uint64_t freeBytes, const InstallTotals& totals);
// A voice download needs room twice its size: it fits when it is below the
// free bytes minus itself.
bool voiceDownloadFits(uint64_t freeBytes, uint64_t download);

}  // namespace korvel
