// Reads a text file line by line and splits each line into fields at ';'
// (or, in the separated layout, at the separator its first line uses).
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
    // Bytes of a line beyond this are read past and dropped.
    static constexpr std::size_t kMaxLineBytes = 1 << 20;

    // How a line's fields are told apart.
    enum class Layout {
        // Every field is ended by ';': bytes after a line's last separator
        // form no field (the lists the program writes).
        Terminated,
        // Fields are separated by ';' or ',', whichever the first line that
        // is read uses first; the last field of a line ends with the line
        // (a closing separator adds no empty field), a carriage return
        // before the line feed is dropped, and a field that begins with '"'
        // runs to its closing '"', holding separators and "" for one '"'
        // (the files spreadsheets and other programs write).
        Separated,
    };

    explicit DelimitedTextReader(std::string_view path, Layout layout = Layout::Terminated);
    virtual ~DelimitedTextReader();
    DelimitedTextReader(const DelimitedTextReader&) = delete;
    DelimitedTextReader& operator=(const DelimitedTextReader&) = delete;

    bool isOpen() const { return isOpen_; }
    uint32_t lineNumber() const { return lineNumber_; }
    // The line of the file (comments counted, 1 for the first) that the
    // last line read stood on, for messages about it.
    uint32_t fileLine() const { return fileLine_; }

    // Appends the fields of the next line that is not a comment, split as
    // the layout says. Fields keep their first 254 bytes. False when the
    // reader is not open or no further line exists.
    bool readLine(std::vector<std::string>& fields);
    // The separator in use (for the separated layout, ';' until a line
    // showed which).
    char separator() const { return separator_; }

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
    void splitTerminated(const std::string& line, std::vector<std::string>& fields) const;
    void splitSeparated(std::string line, std::vector<std::string>& fields);

    Layout layout_;
    bool separatorKnown_ = false;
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
