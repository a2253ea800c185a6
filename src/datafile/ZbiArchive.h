// Reader of ".zbi" archives: one file holding a name trie of its entries, an
// information block with a checksum, and the entries' bytes stored as they
// are. Entries open as byte ranges of the archive file.
#pragma once

#include "datafile/ArchiveInfo.h"
#include "datafile/NameTrie.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class BufferedFile;

class ZbiArchive {
public:
    static constexpr uint32_t kFlagPlainInfo = 1u << 2;
    static constexpr uint32_t kFlagExtendedInfo = 1u << 3;
    static constexpr uint32_t kHeaderBytes = 26;
    static constexpr uint32_t kChecksumChunk = 1536;

    ZbiArchive() = default;
    ~ZbiArchive() = default;
    ZbiArchive(const ZbiArchive&) = delete;
    ZbiArchive& operator=(const ZbiArchive&) = delete;

    // Reads the index into memory; false (and closed, lastError() set) for a
    // missing file, a short or malformed header, a size mismatch or a short
    // index.
    bool open(std::string_view path);
    void close();
    bool isOpen() const { return !index_.empty(); }

    // Opens the caller's stream on the entry (its position 0 is the entry's
    // first byte) and answers its size. Names compare without case.
    bool openEntry(std::string_view name, BufferedFile& stream, uint32_t& size);
    // Offset (from the data base) and size of the entry whose data the trie
    // reader found at `dataPosition`; false when they lie outside the file.
    bool entryAt(uint32_t dataPosition, uint32_t& offset, uint32_t& size);

    // Reads the information block into a new record unless `record` holds
    // one. With `verify`, a record of version 4 or later whose signature does
    // not match is dropped.
    void readInfo(std::unique_ptr<ArchiveInfo>& record, bool verify);
    static void freeInfo(std::unique_ptr<ArchiveInfo>& record) { record.reset(); }

    // Reads the stored checksum and computes the file's own (the stored
    // checksum and the information version left out); the caller compares.
    static bool verify(std::string_view path, uint32_t& stored, uint32_t& computed,
                       const std::atomic<int>* abort = nullptr, std::atomic<uint8_t>* progress = nullptr);

    NameTrie& names() { return names_; }
    uint32_t dataBase() const { return dataBase_; }
    const std::string& path() const { return path_; }
    const std::string& lastError() const { return error_; }

private:
    bool fail(const std::string& message);

    std::vector<uint8_t> index_;
    NameTrie names_;
    std::string path_;
    uint32_t dataBase_ = 0;
    uint32_t archiveSize_ = 0;
    std::string error_;
};

// Adds the CRC-32 of the file's bytes from `start` up to `limit` (the whole
// file for 0) to `sum`; `sum` starts at 0 when `start` is 0. False on a read
// failure, a file shorter than expected, or when `abort` becomes non-zero.
bool computeFileChecksum(std::string_view path, uint32_t& sum, uint32_t limit, uint32_t start,
                         const std::atomic<int>* abort = nullptr, std::atomic<uint8_t>* progress = nullptr);

}  // namespace korvel
