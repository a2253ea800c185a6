// The road shield library: the entry "lib" of "shields.zbi", a table of
// 17-byte records by shield number. A record is a colour set or a drawn
// shield with a value, an optional drawing and an inner rectangle of it.
// The canvas reads a drawing through this reader after seekShieldData.
#pragma once

#include "core/io/BufferedFile.h"
#include "datafile/MapReader.h"
#include "datafile/ZbiArchive.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

class ShieldLibrary : public MapReader {
public:
    static constexpr const char* kArchiveName = "shields.zbi";
    static constexpr const char* kEntryName = "lib";
    static constexpr uint32_t kRecordSize = 17;
    static constexpr uint8_t kColourSet = 1;

    // Unplaced until load succeeds: every query fails.
    ShieldLibrary();
    ~ShieldLibrary() override;

    // Opens the archive and places the reader on its entry "lib"; false with
    // the reason in lastError().
    bool load(std::string_view path);
    // Why the last load failed (the reader's own errors included).
    const std::string& lastError() const { return loadError_; }
    bool isLoaded() const { return base() != kNoBase; }
    uint32_t lastIndex() const { return lastIndex_; }

    // True when record n is a colour set; the reader then stands on its byte 1.
    bool seekRecord(uint32_t n);
    // Colour set n: out[0] colour A, out[1] colour B, out[2] colour C.
    bool getShieldColors(uint32_t n, uint32_t out[3]);
    bool getShieldValue(uint32_t n, uint32_t& value);
    bool getShieldImageSize(uint32_t n, uint32_t& width, uint32_t& height);
    // Places the reader on the drawing of shield n (its width first).
    bool seekShieldData(uint32_t n);
    // The inner rectangle of shield n scaled to a drawing of w x h:
    // left, top, right, bottom.
    bool getShieldBox(uint32_t n, uint16_t w, uint16_t h, uint32_t out[4]);

private:
    struct Record {
        uint8_t kind = 0;
        uint32_t words[4] = {0, 0, 0, 0};
    };

    void unload();
    bool refuse(const std::string& reason);
    bool readRecord(uint32_t n, Record& record);
    // Seeks to the drawing of a drawn shield; false for a colour set, a
    // shield without drawing or a drawing outside the entry.
    bool seekDrawing(uint32_t n);

    ZbiArchive archive_;
    BufferedFile file_;
    uint32_t entryOffset_ = 0;
    uint32_t entrySize_ = 0;
    uint32_t lastIndex_ = 0;
    std::string loadError_;
};

}  // namespace korvel
