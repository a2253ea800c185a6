/*
 * Turns an entry's buffered stream into a bounded file: opening records the entry's size, and
 * reading copies from the stream's buffer, refilling it until the request is met or no more bytes
 * come.
 */
#include "datafile/ZbiEntryStream.h"

#include "datafile/ZbiArchive.h"

#include <algorithm>
#include <cstring>

namespace korvel {

bool ZbiEntryStream::openEntry(ZbiArchive& archive, std::string_view name) {
    close();
    uint32_t size = 0;
    if (!archive.openEntry(name, entry_, size)) {
        return false;
    }
    size_ = size;
    return true;
}

int ZbiEntryStream::close() {
    size_ = position_ = 0;
    return entry_.close();
}

int64_t ZbiEntryStream::read(void* buffer, size_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    // The position never passes the size, so the difference cannot wrap: at 90 of 100 bytes a
    // request for 64 becomes 10, and at the end 0.
    count = std::min<size_t>(count, size_ - position_);
    while (done < count) {
        if (entry_.cursor() == entry_.end() && entry_.refill() == 0) {
            break;
        }
        const size_t n = std::min(count - done, size_t(entry_.end() - entry_.cursor()));
        std::memcpy(out + done, entry_.cursor(), n);
        entry_.consume(n);
        done += n;
    }
    position_ += uint32_t(done);
    return int64_t(done);
}

}  // namespace korvel
