// In-memory byte streams through which models and textures are read and
// written: a buffered base, one variant filled from a byte range of an
// archive file, one filled from a whole file by path.
#pragma once

#include "core/io/File.h"
#include "graphics/model/FixedMath.h"
#include "graphics/util/ShortString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korvel {

class ModelStream {
public:
    ModelStream() = default;
    virtual ~ModelStream() = default;
    ModelStream(const ModelStream&) = delete;
    ModelStream& operator=(const ModelStream&) = delete;

    virtual bool open();
    virtual void close();
    // All n bytes from the position, or nothing.
    virtual bool read(void* buffer, uint32_t n);
    // Writes at the position, growing the data.
    virtual bool write(const void* buffer, uint32_t n);
    // n bytes of file from its current position into the data.
    virtual bool fill(File& file, uint32_t n);
    virtual void reserve(uint32_t n);
    virtual bool setSize(uint32_t n);
    virtual bool clearData();
    uint32_t tell() const { return position_; }
    virtual bool seek(uint32_t position);
    uint32_t size() const { return uint32_t(data_.size()); }
    virtual bool isOpen() const { return open_; }
    // Restricts a file-range stream before opening; refused by the others.
    virtual bool setWindow(uint32_t offset, uint32_t length);

    bool isModified() const { return modified_; }
    const uint8_t* data() const { return data_.data(); }

protected:
    void setModified(bool modified) { modified_ = modified; }

private:
    bool modified_ = false;
    uint32_t position_ = 0;
    std::vector<uint8_t> data_;
    bool open_ = false;
};

// A byte range of a file the caller keeps open (the model archive).
class ModelMemoryStream : public ModelStream {
public:
    // Ignored while open.
    void setSource(File* file, uint32_t offset, uint32_t length);
    bool open() override;
    void close() override;
    bool setWindow(uint32_t offset, uint32_t length) override;

private:
    File* file_ = nullptr;
    uint32_t sourceOffset_ = 0;
    uint32_t sourceLength_ = 0;
    uint32_t windowOffset_ = 0;
    uint32_t windowLength_ = 0;
};

// A whole file read by path; changed data is not written back.
class ModelFileStream : public ModelStream {
public:
    ~ModelFileStream() override;
    // Ignored while open.
    void setPath(const char* path);
    const ShortString& path() const { return path_; }
    bool open() override;
    void close() override;
    bool isOpen() const override;

private:
    std::unique_ptr<File> file_;
    ShortString path_;
};

enum class ByteOrder : uint8_t { Little, Big };

// Two- and four-byte transfers, reversed when the file's order differs from
// the host's.
bool readUInt16(ModelStream& s, uint16_t& value, ByteOrder file = ByteOrder::Little,
                ByteOrder host = ByteOrder::Little);
bool readUInt32(ModelStream& s, uint32_t& value, ByteOrder file = ByteOrder::Little,
                ByteOrder host = ByteOrder::Little);
bool writeUInt16(ModelStream& s, uint16_t value, ByteOrder file = ByteOrder::Little,
                 ByteOrder host = ByteOrder::Little);
bool writeUInt32(ModelStream& s, uint32_t value, ByteOrder file = ByteOrder::Little,
                 ByteOrder host = ByteOrder::Little);
uint32_t remainingBytes(const ModelStream& s);

// count little-endian 16.16 words.
bool readFixedWords(ModelStream& s, Fixed* words, uint32_t count);
bool writeFixedWords(ModelStream& s, const Fixed* words, uint32_t count);

}  // namespace korvel
