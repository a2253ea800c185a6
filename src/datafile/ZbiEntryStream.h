// One entry of a ".zbi" archive read like a file: reads go through the
// entry's buffered stream and end at the entry's last byte, so a decoder
// handed the entry never reads into its neighbours.
#pragma once

#include "core/io/BufferedFile.h"

#include <cstdint>
#include <string_view>

namespace korvel {

class ZbiArchive;

class ZbiEntryStream : public File {
public:
    // False when the archive has no such entry.
    bool openEntry(ZbiArchive& archive, std::string_view name);
    bool isOpen() const override { return entry_.isOpen(); }
    int close() override;
    int64_t read(void* buffer, size_t count) override;
    int64_t tell() override { return int64_t(position_); }
    uint64_t size() override { return size_; }

private:
    BufferedFile entry_;
    uint32_t size_ = 0;
    uint32_t position_ = 0;
};

}  // namespace korvel
