// A map section stored as zlib-compressed 4096-byte pages behind a small
// header and followed by a page table. Decompressed pages live in the page
// cache under an owner id of their own, so a page is inflated once while it
// stays cached.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "datafile/PageCache.h"

namespace korvel {

class File;

// Where a section lies: the map's file, its page owner id and the section's
// file offset and length.
struct SectionWindow {
    File* file = nullptr;
    int fileId = -1;
    uint32_t base = 0;
    uint32_t length = 0;
};

class CompressedSection {
public:
    static constexpr uint32_t kMagic = 0xCAFE;
    static constexpr uint32_t kHeaderSize = 16;

    // `pageOwnerId`: the map's file id with a flag of the page cache.
    CompressedSection(const SectionWindow& window, int pageOwnerId);
    virtual ~CompressedSection();
    CompressedSection(const CompressedSection&) = delete;
    CompressedSection& operator=(const CompressedSection&) = delete;

    // Reads and checks the header and the page table; with `firstLoad` also
    // the content header of the section kind. False with lastError() set.
    bool load(bool firstLoad);

    // The decompressed page that holds content offset `offset`, or null. The
    // section holds the page until the next getPage or releasePage.
    // `validLength` receives the number of content bytes in the page.
    const uint8_t* getPage(uint32_t offset, uint32_t* validLength = nullptr);
    // Copies n content bytes from `position` on, page by page, and advances
    // the position: n, or 0 when the bytes are not all there. Route searches
    // read a few bytes at a time, mostly from the page already held: that
    // case is answered here without a call.
    uint32_t readBytes(uint32_t& position, void* buffer, uint32_t n) {
        if (page_ && position >= pageStart_ && uint64_t{position - pageStart_} + n <= kPageSize &&
            uint64_t{position} + n <= size_) {
            std::memcpy(buffer, page_ + (position - pageStart_), n);
            position += n;
            return n;
        }
        return readBytesAcrossPages(position, buffer, n);
    }
    // The variable-length unsigned integer at `position`; false when it is
    // malformed or runs past the content.
    bool readMbUint32(uint32_t& position, uint32_t& value);
    void releasePage();

    uint32_t size() const { return size_; }
    uint32_t pageCount() const { return static_cast<uint32_t>(pageTable_.size()); }
    const std::string& lastError() const { return error_; }

protected:
    virtual bool readHeader() { return true; }
    bool fail(const std::string& message);
    const SectionWindow& window() const { return window_; }

private:
    uint32_t readBytesAcrossPages(uint32_t& position, void* buffer, uint32_t n);
    bool inflatePage(uint32_t page, uint8_t* out, uint32_t expected);
    struct Inflater;

    SectionWindow window_;
    int pageOwnerId_;
    uint32_t size_ = 0;
    uint32_t pageParameter_ = 0;
    uint32_t pageTableOffset_ = 0;
    std::vector<uint32_t> pageTable_;
    bool loaded_ = false;

    int pageSlot_ = -1;
    const uint8_t* page_ = nullptr;
    uint32_t pageStart_ = 0;
    // The zlib stream, made on the first page and reset for every later one,
    // so that a page costs no allocation of the decompressor's state.
    std::unique_ptr<Inflater> inflater_;
    std::string error_;
};

}  // namespace korvel
