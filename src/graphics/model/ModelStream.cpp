/*
 * Streams keep their whole contents in memory: opening a file-backed stream copies the file's
 * bytes into data_ through fill() and write(), and later reads and seeks touch only that buffer.
 * The position never passes the end of the data, and a read or write that is refused leaves it
 * where it was. Both derived streams open the base first, fill it, then rewind and clear the
 * modified flag. The typed helpers at the end swap bytes around read() and write().
 */
#include "graphics/model/ModelStream.h"

#include <algorithm>
#include <cstring>

namespace korvel {

bool ModelStream::open() {
    open_ = true;
    return true;
}

void ModelStream::close() {
    // clearData() marks an open stream as modified, so the flag has to be reset after it.
    clearData();
    data_ = {};
    position_ = 0;
    open_ = false;
    modified_ = false;
}

bool ModelStream::read(void* buffer, uint32_t n) {
    if (!open_) {
        return false;
    }
    if (n == 0) {
        return true;
    }
    // Summed in 64 bits: at position 10 a length of 0xFFFFFFFF would wrap to 9 and pass.
    if (uint64_t(position_) + n > data_.size()) {
        return false;
    }
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return true;
}

bool ModelStream::write(const void* buffer, uint32_t n) {
    if (!open_ || position_ > data_.size()) {
        return false;
    }
    if (n == 0) {
        return true;
    }
    // size() and tell() are 32-bit, so the data may not outgrow them. Past this check position_ +
    // n cannot wrap.
    if (uint64_t(position_) + n > UINT32_MAX) {
        return false;
    }
    modified_ = true;
    reserve(position_ + n);
    // Writing inside existing data overwrites it and keeps the size.
    if (data_.size() < position_ + n) {
        data_.resize(position_ + n);
    }
    std::memcpy(data_.data() + position_, buffer, n);
    position_ += n;
    return true;
}

bool ModelStream::fill(File& file, uint32_t n) {
    // A length beyond the file's end (from a damaged directory) fails before
    // anything is allocated.
    const int64_t at = file.tell();
    if (at < 0 || uint64_t(at) + n > file.size()) {
        return false;
    }
    std::vector<uint8_t> block(n);
    if (n > 0 && file.read(block.data(), n) != int64_t(n)) {
        return false;
    }
    return write(block.data(), n);
}

void ModelStream::reserve(uint32_t n) {
    if (data_.capacity() >= n) {
        return;
    }
    // Doubling spares a run of small writes from reallocating each time: a first write of 100
    // bytes reserves 100, four more need 104 and reserve 208.
    data_.reserve(data_.capacity() == 0 ? n : std::size_t(n) * 2);
}

bool ModelStream::setSize(uint32_t n) {
    if (!open_) {
        return false;
    }
    // Growth adds zero bytes; shrinking pulls the position back to the new end.
    data_.resize(n);
    position_ = std::min(position_, n);
    modified_ = true;
    return true;
}

bool ModelStream::clearData() {
    if (!open_) {
        return false;
    }
    data_.clear();
    position_ = 0;
    modified_ = true;
    return true;
}

bool ModelStream::seek(uint32_t position) {
    if (!open_ || position > data_.size()) {
        return false;
    }
    position_ = position;
    return true;
}

bool ModelStream::setWindow(uint32_t, uint32_t) {
    return false;
}

void ModelMemoryStream::setSource(File* file, uint32_t offset, uint32_t length) {
    if (isOpen()) {
        return;
    }
    file_ = file;
    sourceOffset_ = offset;
    sourceLength_ = length;
}

bool ModelMemoryStream::open() {
    if (isOpen()) {
        return true;
    }
    if (!file_) {
        return false;
    }
    uint64_t start = sourceOffset_;
    uint32_t n = sourceLength_;
    // A window length of 0 means the whole source. Source offset 1000 with window 100, 50 reads
    // file bytes 1100 to 1149.
    if (windowLength_ != 0) {
        // In 64 bits: a window near 4 GiB must not wrap into range.
        if (uint64_t(windowOffset_) + windowLength_ > sourceLength_) {
            return false;
        }
        start += windowOffset_;
        n = windowLength_;
    }
    // The base must be open before fill(), whose write() refuses a closed stream, and seek(0) is
    // needed because filling leaves the position at the end.
    if (file_->seekTo(int64_t(start)) != int64_t(start) || !ModelStream::open() || !fill(*file_, n) || !seek(0)) {
        close();
        return false;
    }
    // Filling is not a change of the data.
    setModified(false);
    return true;
}

// The window lasts for one opening; the source stays set and can be opened again.
void ModelMemoryStream::close() {
    ModelStream::close();
    windowOffset_ = 0;
    windowLength_ = 0;
}

bool ModelMemoryStream::setWindow(uint32_t offset, uint32_t length) {
    if (isOpen()) {
        return false;
    }
    windowOffset_ = offset;
    windowLength_ = length;
    return true;
}

ModelFileStream::~ModelFileStream() {
    close();
}

void ModelFileStream::setPath(const char* path) {
    if (!isOpen()) {
        path_.assign(path);
    }
}

bool ModelFileStream::open() {
    if (isOpen()) {
        return true;
    }
    if (path_.isEmpty()) {
        return false;
    }
    auto file = std::make_unique<File>();
    if (!file->open(path_.c_str())) {
        return false;
    }
    // Leaves the file at its end, hence the seekTo(0) before filling. An empty file skips the
    // filling and opens as an empty stream.
    const int64_t size = file->seekEnd();
    if (size < 0 || size > INT32_MAX) {
        file->close();
        return false;
    }
    file_ = std::move(file);
    ModelStream::open();
    if (size > 0 && (file_->seekTo(0) != 0 || !fill(*file_, uint32_t(size)))) {
        close();
        return false;
    }
    setModified(false);
    seek(0);
    return true;
}

void ModelFileStream::close() {
    if (file_) {
        file_->close();
        file_.reset();
    }
    ModelStream::close();
}

bool ModelFileStream::isOpen() const {
    return file_ != nullptr && ModelStream::isOpen();
}

namespace {

// Rebuilds value from its low byte upwards when the orders differ: 0x1234 gives 0x34, then 0x3412.
// The swap is its own inverse, so reading and writing share it.
template <typename T>
T reorder(T value, ByteOrder file, ByteOrder host) {
    if (file == host) {
        return value;
    }
    T out = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out = T((out << 8) | ((value >> (8 * i)) & 0xFF));
    }
    return out;
}

template <typename T>
bool readValue(ModelStream& s, T& value, ByteOrder file, ByteOrder host) {
    T raw;
    if (!s.read(&raw, sizeof raw)) {
        return false;
    }
    value = reorder(raw, file, host);
    return true;
}

template <typename T>
bool writeValue(ModelStream& s, T value, ByteOrder file, ByteOrder host) {
    const T raw = reorder(value, file, host);
    return s.write(&raw, sizeof raw);
}

}  // namespace

bool readUInt16(ModelStream& s, uint16_t& v, ByteOrder f, ByteOrder h) {
    return readValue(s, v, f, h);
}
bool readUInt32(ModelStream& s, uint32_t& v, ByteOrder f, ByteOrder h) {
    return readValue(s, v, f, h);
}
bool writeUInt16(ModelStream& s, uint16_t v, ByteOrder f, ByteOrder h) {
    return writeValue(s, v, f, h);
}
bool writeUInt32(ModelStream& s, uint32_t v, ByteOrder f, ByteOrder h) {
    return writeValue(s, v, f, h);
}

uint32_t remainingBytes(const ModelStream& s) {
    // Cannot wrap below zero, as the position never exceeds the size.
    return s.size() - s.tell();
}

// Words read before a failure are already stored in the caller's array.
bool readFixedWords(ModelStream& s, Fixed* words, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t v = 0;
        if (!readUInt32(s, v)) {
            return false;
        }
        words[i] = Fixed(v);
    }
    return true;
}

bool writeFixedWords(ModelStream& s, const Fixed* words, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (!writeUInt32(s, uint32_t(words[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace korvel
