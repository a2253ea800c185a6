// The appearance record of the user interface: every named colour of
// "uischeme.xml" as a plain field, a few appearance options and the map
// label font sizes the file carries. Widgets read the fields of the
// current record when they are built and when they paint.
//
// The boot thread parses the file into a record of its own and the
// user-interface thread publishes it, so painting never sees a record
// half written.
#pragma once

#include "ui/theme/UISchemeColours.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class RasterCanvas;

// A map label font size read from the file, waiting for the map.
struct FontSizeEntry {
    std::string name;
    uint16_t size = 0;
};

class UIScheme {
public:
    // Files this short hold no scheme and are not read.
    static constexpr int64_t kMinFileSize = 51;
    // A scheme is a few kilobytes; a far larger file is none.
    static constexpr size_t kLargestFile = 1024 * 1024;
    static constexpr float kDefaultRowMinHeight = 6.0f;

    // A record with the built-in defaults.
    UIScheme();

    // The record every widget reads; user-interface thread only.
    static UIScheme& current();
    // Makes a record parsed elsewhere the current one (user-interface
    // thread): every value but the canvas, which stays; the canvas then
    // takes the row height and recomputes its icon size.
    static void publish(const UIScheme& parsed);

    void applyDefaultColours();
    // Stores the colour under its exact name: values up to FFFFFF are RGB
    // and become opaque, larger ones are ARGB. False for an unknown name.
    bool setColour(std::string_view name, uint32_t value);
    // Keeps the screen canvas and applies the device profile's "DPI"
    // option (null when the profile has none), then recomputes the
    // canvas's icon size from the DPI and RowMinHeight. A DPI outside the
    // sensible range is refused (the canvas keeps its own) and said.
    void readDpi(RasterCanvas* screenCanvas, const char* dpiOption);
    // Screens lie between these densities: a value outside, from the device
    // profile or the registry, would size the rows and the map's frames to
    // nothing or to more than the memory holds.
    static constexpr int32_t kSmallestDpi = 50;
    static constexpr int32_t kLargestDpi = 1000;
    static bool sensibleDpi(int64_t dpi) { return dpi >= kSmallestDpi && dpi <= kLargestDpi; }
    // Reads "<dataPath>/uischeme.xml"; false without reading when there is
    // no data path.
    bool load(std::string_view dataPath);
    // True only when the file was read up to the end tag of its root;
    // values read before a fault are kept.
    bool parse(std::string_view path);
    // The same over a text in memory (no size limit).
    bool parseText(const char* data, size_t size);
    // Gives every font size to the map, in file order, and empties the list.
    void applyFontSizes(const std::function<void(const std::string& name, uint16_t size)>& toMap);

#define KORVEL_SCHEME_FIELD(name, value) uint32_t name = value;
    KORVEL_UI_SCHEME_COLOURS(KORVEL_SCHEME_FIELD)
#undef KORVEL_SCHEME_FIELD

    RasterCanvas* canvas = nullptr;
    int32_t MenuButtonStyle = 0;
    int32_t Style = 0;
    float RowMinHeight = kDefaultRowMinHeight;
    uint32_t DefaultZoomLevel = 0;
    std::vector<FontSizeEntry> fontSizes;

private:
    void applyRowHeight();
};

}  // namespace korvel
