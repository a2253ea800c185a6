// A reader confined to one section of a map file: every read that would end
// past the section's length fails instead of reading the next section's
// bytes, and the first failure is kept as the reader's error. Search data
// is outside data: a damaged count or offset must end in "no result".
#pragma once

#include <cstdint>
#include <string>

#include "datafile/MapReader.h"

namespace korvel {

class SectionReader : public MapReader {
public:
    SectionReader() = default;

    // Places the reader on a section (which may be empty).
    void attach(File* file, int fileId, uint32_t offset, uint32_t length);
    void detachSection();
    bool present() const { return present_; }
    uint32_t length() const { return length_; }

    // Each answers false (and fails the reader) when the read does not fit
    // in the section.
    bool at(uint32_t position);
    bool u8(uint8_t& value);
    bool u32(uint32_t& value);
    bool varint(uint32_t& value);
    // A 0-ended text of at most maxBytes bytes (longer texts fail).
    bool text(std::string& out, size_t maxBytes);
    bool u32At(uint32_t position, uint32_t& value) { return at(position) && u32(value); }

private:
    bool check(uint64_t end, const char* what);

    uint32_t length_ = 0;
    bool present_ = false;
};

}  // namespace korvel
