/*
 * Opens an archive by checking its header against the real file size, then copying everything up
 * to 20 bytes past the data base into memory, where the name trie reads it. The file is closed
 * again after that, so an entry stream opens it anew by path, at the data base plus the entry's
 * offset. Lookups, entry positions and the information block share one trie reader, whose position
 * and failed state carry over between calls. Checksums are computed from the file itself, chunk by
 * chunk.
 */
#include "datafile/ZbiArchive.h"

#include "core/io/BufferedFile.h"
#include "core/io/File.h"

#include <zlib.h>

#include <algorithm>

namespace korvel {

namespace {

// Room for a text of the information block: 199 bytes and the terminator.
constexpr std::size_t kInfoTextSize = 200;
constexpr uint8_t kSignedInfoVersion = 4;

std::string readInfoText(MapReader& in) {
    char buffer[kInfoTextSize];
    in.readString(buffer, sizeof buffer);
    // After a failed read the buffer is not looked at, as it may hold no finished text. readInfo()
    // can therefore read on and test failed() at the end of the block.
    return in.failed() ? std::string() : std::string(buffer);
}

}  // namespace

// Answers false so that callers can return it directly. It must run before close(), which clears
// the path put in front of the message.
bool ZbiArchive::fail(const std::string& message) {
    error_ = path_.empty() ? message : path_ + ": " + message;
    return false;
}

// Leaves error_ alone, so the reason for a failed open() outlives the reset. The trie is reset
// before the bytes it was opened on are released.
void ZbiArchive::close() {
    names_.reset();
    index_.clear();
    index_.shrink_to_fit();
    dataBase_ = 0;
    archiveSize_ = 0;
    path_.clear();
}

bool ZbiArchive::open(std::string_view path) {
    close();
    error_.clear();
    path_ = path;
    File file;
    if (!file.open(path)) {
        fail("cannot open the archive: " + file.openError());
        close();
        return false;
    }
    uint8_t header[kHeaderBytes];
    if (file.read(header, sizeof header) != static_cast<int64_t>(sizeof header)) {
        fail("archive header cut short");
        close();
        return false;
    }
    MapReader in;
    in.initOnMemory(header, sizeof header);
    const uint32_t dataBase = in.readUint32();
    const uint32_t rootOffset = in.readUint32();
    in.readMbUint32();  // longest name, read again by the trie
    const uint32_t flags = in.readMbUint32();
    in.readUint32();  // header word
    const uint32_t archiveSize = in.readUint32();
    const uint64_t fileSize = file.size();
    std::string problem;
    if (in.failed()) {
        problem = "malformed archive header: " + in.lastError();
    } else if ((flags & (kFlagPlainInfo | kFlagExtendedInfo)) == 0) {
        problem = "archive without an information block";
    } else if (archiveSize != fileSize) {
        problem =
            "stored size " + std::to_string(archiveSize) + " differs from the file size " + std::to_string(fileSize);
    } else if (uint64_t{dataBase} + 20 > fileSize) {
        problem = "index runs past the end of the file";
    } else if (rootOffset >= uint64_t{dataBase} + 8) {
        problem = "root node outside the index";
    }
    if (!problem.empty()) {
        fail(problem);
        close();
        return false;
    }
    // The 32-bit stored size equals the file size, and dataBase + 20 was found to fit in it, so
    // this sum cannot wrap. Reading restarts at byte 0, so the copy includes the header and its
    // offsets match those of the file.
    std::vector<uint8_t> index(dataBase + 20u);
    if (file.seekTo(0) != 0 || file.read(index.data(), index.size()) != static_cast<int64_t>(index.size())) {
        fail("archive index cut short");
        close();
        return false;
    }
    file.close();
    index_ = std::move(index);
    dataBase_ = dataBase;
    archiveSize_ = archiveSize;
    // The trie gets 8 bytes past the data base, the same bound the root offset was tested against.
    if (!names_.openOnMemory(index_.data(), dataBase + 8u)) {
        fail("malformed name index: " + names_.lastError());
        close();
        return false;
    }
    return true;
}

bool ZbiArchive::entryAt(uint32_t dataPosition, uint32_t& offset, uint32_t& size) {
    names_.seek(dataPosition);
    const uint32_t o = names_.readMbUint32();
    const uint32_t s = names_.readMbUint32();
    if (names_.failed()) return fail("malformed name index: " + names_.lastError());
    // The 64-bit sum cannot wrap. With a data base of 1000 and an archive of 1055 bytes, offset 50
    // and size 10 end at 1060 and are refused, while an end at exactly 1055 passes. The outputs
    // stay untouched on failure.
    if (uint64_t{dataBase_} + o + s > archiveSize_) {
        return fail("entry at " + std::to_string(o) + " of " + std::to_string(s) + " bytes runs past the end");
    }
    offset = o;
    size = s;
    return true;
}

bool ZbiArchive::openEntry(std::string_view name, BufferedFile& stream, uint32_t& size) {
    if (!isOpen()) return false;
    // A damaged node met by an earlier lookup must not end every later one.
    if (names_.failed()) names_.openOnMemory(index_.data(), dataBase_ + 8u);
    // A name that is simply absent answers false without setting an error, so lastError() may
    // still hold an older message. After a hit the reader stands at the entry's data, which is why
    // its position is handed to entryAt().
    if (!names_.findEntry(name)) {
        if (names_.failed()) fail("malformed name index: " + names_.lastError());
        return false;
    }
    uint32_t offset = 0;
    uint32_t entrySize = 0;
    if (!entryAt(names_.tell(), offset, entrySize)) return false;
    stream.close();
    if (!stream.openEx(path_, uint64_t{dataBase_} + offset, false) || !stream.attachBuffer()) {
        stream.close();
        return fail("cannot open the entry stream");
    }
    stream.seek(uint64_t{0});
    size = entrySize;
    return true;
}

void ZbiArchive::readInfo(std::unique_ptr<ArchiveInfo>& record, bool verify) {
    const uint32_t flags = names_.indexFlags();
    // A record that is already filled is kept as it is, without reading or verifying again.
    if (record || !isOpen() || (flags & (kFlagPlainInfo | kFlagExtendedInfo)) == 0) return;
    std::unique_ptr<ArchiveInfo> info;
    if (flags & kFlagExtendedInfo) {
        info = std::make_unique<ExtendedArchiveInfo>();
    } else {
        info = std::make_unique<ArchiveInfo>();
    }
    NameTrie& in = names_;
    in.seek(names_.infoOffset());
    info->infoOffset = names_.infoOffset();
    info->headerWord = in.readUint32();
    info->archiveSize = in.readUint32();
    info->checksumOffset = in.tell();
    info->storedChecksum = in.readUint32();
    info->infoVersion = in.readByte();
    info->versionMajor = in.readMbUint16();
    info->versionMinor = in.readMbUint16();
    for (size_t i = 0; i < ArchiveInfo::kBaseTextCount; ++i) {
        info->texts.push_back(readInfoText(in));
    }
    if (info->infoVersion >= kSignedInfoVersion) {
        info->variant = in.readByte();
        info->texts.push_back(readInfoText(in));
        info->extraWord = in.readUint32();
        info->storedSignature = readInfoText(in);
        // Taken before the length word, so the length counts its own four bytes: 4 means no pairs.
        // A pair begun below the limit is read whole, and the failed() test ends the loop when a
        // damaged length reaches past the index.
        const uint32_t pairsStart = in.tell();
        info->pairsLength = in.readUint32();
        while (!in.failed() && in.tell() - pairsStart < info->pairsLength) {
            std::string key = readInfoText(in);
            std::string value = readInfoText(in);
            if (!in.failed()) info->addPair(std::move(key), std::move(value));
        }
    } else if (info->isExtended()) {
        auto& extended = static_cast<ExtendedArchiveInfo&>(*info);
        for (std::string& text : extended.extraTexts) {
            text = readInfoText(in);
        }
    }
    if (in.failed()) {
        fail("information block runs past the index: " + in.lastError());
        // The trie reader stays usable for lookups after the bad block.
        names_.openOnMemory(index_.data(), dataBase_ + 8u);
        return;
    }
    if (verify && info->infoVersion >= kSignedInfoVersion) {
        // A signature that cannot be computed counts as a mismatch; the caller's record then stays
        // empty.
        std::optional<std::string> computed = info->signature();
        if (!computed || *computed != info->storedSignature) {
            fail("archive signature does not match");
            return;
        }
    }
    record = std::move(info);
}

bool ZbiArchive::verify(std::string_view path, uint32_t& stored, uint32_t& computed, const std::atomic<int>* abort,
                        std::atomic<uint8_t>* progress) {
    ZbiArchive archive;
    if (!archive.open(path)) return false;
    NameTrie& in = archive.names_;
    in.seek(in.infoOffset());
    in.readUint32();  // header word
    const uint32_t archiveSize = in.readUint32();
    const uint32_t checksumOffset = in.tell();
    stored = in.readUint32();
    if (in.failed()) return false;
    // The result is the sum of two separate CRCs, not one CRC over both ranges. The range from 0
    // must come first, because a start of 0 resets the sum. With the checksum at 200, bytes 0 to
    // 199 and those from 205 up to the archive size are covered.
    computed = 0;
    // The five bytes left out are the stored checksum and the information
    // version, which may change without touching the content.
    return computeFileChecksum(path, computed, checksumOffset, 0, abort, progress) &&
           computeFileChecksum(path, computed, archiveSize, checksumOffset + 5, abort, progress);
}

bool computeFileChecksum(std::string_view path, uint32_t& sum, uint32_t limit, uint32_t start,
                         const std::atomic<int>* abort, std::atomic<uint8_t>* progress) {
    File file;
    if (!file.open(path)) return false;
    const uint64_t size = file.size();
    const uint64_t end = (limit != 0 && limit < size) ? limit : size;
    if (start > end) return false;
    if (start != 0) {
        if (file.seekTo(start) < 0) return false;
    } else {
        sum = 0;
    }
    uint64_t length = end - start;
    const uint64_t span = (limit != 0 ? uint64_t{limit} : end) - start;
    uLong crc = crc32(0L, Z_NULL, 0);
    uint8_t chunk[ZbiArchive::kChecksumChunk];
    uint64_t done = 0;
    while (length > 0) {
        if (abort != nullptr && abort->load() != 0) return false;
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(length, sizeof chunk));
        const int64_t got = file.read(chunk, want);
        // A read that delivers nothing before the expected end means the file
        // shrank meanwhile: the checksum cannot be completed.
        if (got <= 0 || static_cast<uint64_t>(got) > want) return false;
        length -= static_cast<uint64_t>(got);
        done += static_cast<uint64_t>(got);
        crc = crc32(crc, chunk, static_cast<uInt>(got));
        // Percent of this call's range: 1536 of 6144 bytes give 25. The count starts over with the
        // next call, so during verify() it climbs twice.
        if (progress != nullptr && span != 0) progress->store(static_cast<uint8_t>(done * 100 / span));
    }
    // A stop requested during the last chunk still makes the call fail, before its CRC is added to
    // the sum.
    if (abort != nullptr && abort->load() != 0) return false;
    sum += static_cast<uint32_t>(crc);
    return true;
}

}  // namespace korvel
