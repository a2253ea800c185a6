// Reads a text file line by line and splits each line into fields at ';'.
// Lines beginning with '#' are comments. Callers interpret the fields.
#pragma once

#include "core/io/BufferedFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class DelimitedTextReader {
public:
    static constexpr std::size_t kMaxFieldBytes = 254;

    explicit DelimitedTextReader(std::string_view path);
    virtual ~DelimitedTextReader();
    DelimitedTextReader(const DelimitedTextReader&) = delete;
    DelimitedTextReader& operator=(const DelimitedTextReader&) = delete;

    bool isOpen() const { return isOpen_; }
    uint32_t lineNumber() const { return lineNumber_; }
    // The line of the file (comments counted, 1 for the first) that the
    // last line read stood on, for messages about it.
    uint32_t fileLine() const { return fileLine_; }

    // Appends the fields of the next line that is not a comment. Every field
    // is ended by a separator: bytes after a line's last separator form no
    // field. Fields keep their first 254 bytes. False when the reader is not
    // open or no further line exists.
    bool readLine(std::vector<std::string>& fields);

    // The column names of a file whose first line is a header.
    void setHeader(std::vector<std::string> fields) { header_ = std::move(fields); }
    // The index of the first column named exactly `name`; -1 for none.
    int columnIndex(std::string_view name) const;
    // File position of the next byte to read.
    uint64_t position() const { return file_.position(); }
    // True when reading stopped before the end of the file: the file could
    // not be read to its end.
    bool readFailed() const { return readFailed_; }

private:
    // The next byte, or -1 at the end of the file or on a read failure.
    int nextByte();

    char separator_ = ';';
    char commentMark_ = '#';
    std::string path_;
    BufferedFile file_;
    uint32_t lineNumber_ = 0;
    uint32_t fileLine_ = 0;
    bool atEnd_ = false;
    bool isOpen_ = false;
    bool skipComments_ = true;
    bool readFailed_ = false;
    uint64_t size_ = 0;
    std::vector<std::string> header_;
};

}  // namespace korvel
