// Whether a listed file must be fetched: the installed copy (or a fetched
// one waiting to be installed) compared with what the list says of it, by
// size, archive or map header, the alert database's counts, and with full
// verification by the file's own checksum.
#pragma once

#include "content/UpdateEntry.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace korvel {

// The CRC-32 of a map file's bytes [offset, offset + length), its own
// checksum field (bytes 12 to 15) left out, added to `checksum`. False on a
// short read or when cancelled; `percent` follows the whole file.
bool fileChecksum(const std::string& path, uint64_t offset, uint64_t length, uint32_t& checksum,
                  const std::atomic<bool>* cancel, std::atomic<uint8_t>* percent);

struct EntryCheckOptions {
    // Check the file's content against its checksum, not only its header.
    bool fullVerification = false;
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<uint8_t>* percent = nullptr;
};

// Checks the file at `path` (the entry's local path, or where its fetched
// copy waits) and records exists, resume, needs download, listed, local
// size and the transfer sizes in the entry. True when it needs a download.
bool checkEntry(UpdateEntry& entry, const std::string& path, const EntryCheckOptions& options);

}  // namespace korvel
