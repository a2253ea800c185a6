/*
 * Decides whether a listed update entry must be downloaded by comparing it with the local file.
 * checkEntry measures the file, picks the test for archives, alert lists, maps or other files, and
 * writes the verdict and sizes back into the entry. The tests go from cheap to costly: presence
 * and size or header first, the whole content only when full verification is asked for.
 * fileChecksum does the content pass for maps and can also be called alone for a range of a file.
 */
#include "content/EntryCheck.h"

#include "core/io/File.h"
#include "datafile/ZbiArchive.h"
#include "mapdata/MapFile.h"
#include "storage/DBManager.h"
#include "storage/SqlStatement.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace korvel {

namespace {

// Bytes 12 to 15 are left out of the CRC, since a checksum stored within the file cannot cover
// itself. The end is exclusive.
constexpr uint64_t kChecksumField = 12;
constexpr uint64_t kChecksumFieldEnd = 16;
constexpr size_t kBlock = 4096;

// Only a regular file counts as existing; a directory or a failed query gives size 0 and exists
// false.
uint64_t sizeOf(const std::string& path, bool& exists) {
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path, error);
    exists = !error && std::filesystem::is_regular_file(path, error);
    return exists ? size : 0;
}

// Reads hexadecimal up to the first other character. When nothing scans, checksum keeps its old
// value.
bool readChecksum(const std::string& text, uint32_t& checksum) {
    unsigned int value = 0;
    if (std::sscanf(text.c_str(), "%X", &value) != 1) {
        return false;
    }
    checksum = value;
    return true;
}

bool sameVersion(const std::string& listed, const FileVersion& header) {
    FileVersion version;
    return FileVersion::parse(listed, version) && version == header;
}

bool archiveNeedsDownload(UpdateEntry& entry, const std::string& path, uint64_t fileSize,
                          const EntryCheckOptions& options) {
    uint32_t listed = 0;
    // An entry listed without a version, checksum or size cannot be compared, so it asks for no
    // download even when the file is absent.
    if (entry.version.empty() || entry.checksum.empty() || entry.size == 0) {
        return false;
    }
    if (!entry.exists || fileSize != entry.size || !readChecksum(entry.checksum, listed)) {
        return true;
    }
    ZbiArchive archive;
    if (!archive.open(path)) {
        return true;
    }
    std::unique_ptr<ArchiveInfo> info;
    archive.readInfo(info, false);
    archive.close();
    if (!info) {
        return true;
    }
    entry.checkedVersion = {info->versionMajor, info->versionMinor};
    if (info->archiveSize != entry.size || !sameVersion(entry.version, entry.checkedVersion)) {
        return true;
    }
    if (!options.fullVerification) {
        // Without full verification, the checksum recorded in the archive is compared with the
        // listed one and none is computed. The full check needs computed, stored and listed to
        // agree.
        return info->storedChecksum != listed;
    }
    uint32_t stored = 0;
    uint32_t computed = 0;
    if (!ZbiArchive::verify(path, stored, computed, nullptr, options.percent)) {
        return true;
    }
    return computed != stored || stored != listed;
}

bool mapNeedsDownload(UpdateEntry& entry, const std::string& path, uint64_t fileSize, const EntryCheckOptions& options,
                      bool& longerCopy) {
    MapInfoHeader header;
    uint32_t listed = 0;
    if (!entry.exists || !MapFile::readInfoHeader(path, header)) {
        return true;
    }
    entry.checkedVersion = {header.versionMajor, header.versionMinor};
    if (!readChecksum(entry.checksum, listed) || listed != header.checksum ||
        !sameVersion(entry.version, entry.checkedVersion) || header.fileSize != entry.size) {
        return true;
    }
    if (fileSize != entry.size) {
        // A shorter copy of this very release is continued where it ends; a
        // longer one is fetched anew, and only its extra bytes are freed.
        entry.resume = fileSize <= entry.size;
        longerCopy = !entry.resume;
        return true;
    }
    // A nonzero transfer checksum that differs from the listed one forces a new download, but not
    // while a transfer or its verification is still open. A 0 on either side turns this test off.
    if (!entry.transferring && !entry.verifyPending && entry.transferChecksum != 0 && listed != 0 &&
        listed != entry.transferChecksum) {
        return true;
    }
    if (!options.fullVerification) {
        return false;
    }
    uint32_t computed = 0;
    // The sum must start from 0, because fileChecksum continues from the value it is given. A
    // failed or cancelled pass also counts as needing the download.
    return !fileChecksum(path, 0, fileSize, computed, options.cancel, options.percent) || computed != listed;
}

bool alertListNeedsDownload(const UpdateEntry& entry, const std::string& path, uint64_t fileSize) {
    if (!entry.exists || fileSize != entry.size) {
        return true;
    }
    DBManager database;
    if (database.openReadOnly(path) != 0) {
        return true;
    }
    int64_t count = -1;
    int64_t created = -1;
    {
        // The inner scope destroys both statements before the database is closed. A query without
        // a row leaves its value at -1, which does not match a listed value of 0 or more.
        SqlStatement records(database, "SELECT COUNT(1) FROM alerts;");
        if (records.next()) {
            count = records.integer(0);
        }
        // The listed version comes from the server: it is a bound value.
        SqlStatement info(database, "SELECT creation_date FROM info WHERE version=? LIMIT 1;");
        info.bind(1, entry.version);
        if (info.next()) {
            created = info.integer(0);
        }
    }
    database.close();
    return count != static_cast<int64_t>(entry.recordCount) || created != static_cast<int64_t>(entry.creationDate);
}

}  // namespace

// Continues the CRC from the value passed in, so adjoining ranges can be chained and a fresh sum
// starts with 0. Offsets count from the start of the file, which keeps the skipped field in place
// for any range. On false, checksum may already hold part of the sum.
bool fileChecksum(const std::string& path, uint64_t offset, uint64_t length, uint32_t& checksum,
                  const std::atomic<bool>* cancel, std::atomic<uint8_t>* percent) {
    File file;  // a named pipe in the file's place is refused, not waited for
    bool exists = false;
    const uint64_t fileSize = sizeOf(path, exists);
    if (!file.open(path) || offset + length > fileSize || file.seekTo(static_cast<int64_t>(offset)) < 0) {
        return false;
    }
    std::vector<char> block(kBlock);
    uint64_t position = offset;
    const uint64_t end = offset + length;
    while (position < end) {
        if (cancel != nullptr && cancel->load()) {
            return false;
        }
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kBlock, end - position));
        if (file.read(block.data(), want) != static_cast<int64_t>(want)) {
            return false;
        }
        // Feed the block around the checksum field.
        for (uint64_t at = position; at < position + want;) {
            // A first block of 4096 bytes is fed as bytes 0 to 11 and then 16 to 4095. If the
            // range ends inside the field, the jump stops at the range's end.
            uint64_t stop = position + want;
            if (at < kChecksumField) {
                stop = std::min(stop, kChecksumField);
            } else if (at < kChecksumFieldEnd) {
                at = std::min(stop, kChecksumFieldEnd);
                continue;
            }
            checksum = static_cast<uint32_t>(
                crc32(checksum, reinterpret_cast<const Bytef*>(&block[at - position]), static_cast<uInt>(stop - at)));
            at = stop;
        }
        position += want;
        if (percent != nullptr && fileSize > 0) {
            // Rounded to the nearest percent of the whole file, not of the range: position 4096 of
            // 10000 gives 41.
            percent->store(static_cast<uint8_t>((position * 100 + fileSize / 2) / fileSize));
        }
    }
    return true;
}

bool checkEntry(UpdateEntry& entry, const std::string& path, const EntryCheckOptions& options) {
    const uint64_t fileSize = sizeOf(path, entry.exists);
    entry.resume = false;
    entry.checkedVersion = {};
    bool needed = false;
    bool longerCopy = false;
    // The path decides before the kind, so a Map entry whose path contains ".zbi" is checked as an
    // archive.
    if (path.find(".zbi") != std::string::npos) {
        needed = archiveNeedsDownload(entry, path, fileSize, options);
    } else if (entry.kind == UpdateKind::AlertList) {
        needed = alertListNeedsDownload(entry, path, fileSize);
    } else if (entry.kind == UpdateKind::Map) {
        needed = mapNeedsDownload(entry, path, fileSize, options, longerCopy);
    } else {
        needed = !entry.exists || fileSize != entry.size;
    }
    entry.needsDownload = needed;
    entry.listed = needed;
    entry.localSize = fileSize;
    entry.computeSizes();
    // Set after computeSizes so that this value stands. A 1200-byte copy of a map listed with 1000
    // bytes gives 200; longerCopy is set only when the file is the larger, so the subtraction
    // cannot wrap.
    if (longerCopy) {
        entry.replaced = fileSize - entry.size;
    }
    return needed;
}

}  // namespace korvel
