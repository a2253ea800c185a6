/*
 * Reads the appearance file into a UIScheme and keeps the one record the widgets use. parse loads
 * the text and parseText walks it with a SchemeReader, whose state decides which field an
 * attribute or a word goes to. Values go straight into the record being parsed, so a failed parse
 * can leave it partly changed. publish copies a parsed record over the live one; both publish and
 * readDpi then pass the row height on to the canvas.
 */
#include "ui/theme/UIScheme.h"

#include "ui/ElementColours.h"

#include "core/io/CardFile.h"
#include "core/io/XmlWalker.h"
#include "graphics/canvas/RasterCanvas.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace korvel {
namespace {

struct ColourRow {
    const char* name;
    uint32_t UIScheme::*field;
    uint32_t defaultValue;
};

// The list that declares the fields also fills this table, so a colour added there gets its field,
// name and default together.
#define KORVEL_SCHEME_ROW(name, value) {#name, &UIScheme::name, value},
constexpr ColourRow kColourTable[] = {KORVEL_UI_SCHEME_COLOURS(KORVEL_SCHEME_ROW)};
#undef KORVEL_SCHEME_ROW

// Number readers with the leniency of the scanf conversions the file
// format was defined by: leading blanks and trailing text are allowed.
// Each answers false when no digits were read.
bool readLong(const char* text, int base, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text, &end, base);
    return end != text;
}

// out is written only on success, so the caller chooses the fallback. The cast keeps the low 32
// bits: 4294967297 becomes 1.
bool readInt(const char* text, int32_t& out) {
    long long value = 0;
    if (!readLong(text, 10, value)) {
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

bool readUnsigned(const char* text, uint32_t& out) {
    long long value = 0;
    if (!readLong(text, 10, value)) {
        return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

bool readFloat(const char* text, float& out) {
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text) {
        return false;
    }
    out = value;
    return true;
}

// "#" followed by hexadecimal digits.
bool readColour(const char* text, uint32_t& out) {
    if (text[0] != '#') {
        return false;
    }
    long long value = 0;
    if (!readLong(text + 1, 16, value)) {
        return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

// The streaming reader of the file: a state and a remembered outer state
// decide what each part of the walk means.
class SchemeReader : public XmlVisitor {
public:
    explicit SchemeReader(UIScheme& scheme) : scheme_(scheme) {}

    bool run(const char* data, size_t size);

    bool startElement(const XmlStart& element) override;
    bool endElement(std::string_view name, int depth) override;
    bool text(std::string_view text, XmlText kind) override;

private:
    enum class State {
        Start,
        InScheme,
        InColor,
        Done,
        InAppearance,
        InNavigationBar,
        InList,
        InMapViewer,
        InStreetNameFontSize,
        InSettlementNameFontSize,
    };

    // True also for the sections and font sizes inside AppearanceOptions: in StreetNameFontSize
    // the outer state is InMapViewer, in MapViewer it is InAppearance.
    bool inAppearanceSection() const {
        return state_ == State::InAppearance || outer_ == State::InAppearance || outer_ == State::InMapViewer;
    }
    void enter(State state, State outer) {
        state_ = state;
        outer_ = outer;
    }
    void onStartTag(const std::string& name);
    void onEndTag(const std::string& name);
    void onAttribute(const char* name, const char* value);
    void onText(const char* text);

    UIScheme& scheme_;
    State state_ = State::Start;
    State outer_ = State::Start;
    std::string element_;
};

// Success is judged by the state alone: only the root's end tag leads to Done, so a text cut off
// earlier answers false.
bool SchemeReader::run(const char* data, size_t size) {
    XmlStringSource source(data, size);
    XmlWalker walker(source);
    walker.walk(*this);
    return state_ == State::Done;
}

// The state moves before the attributes are read, so those of KVScheme and color already count as
// inside their element.
bool SchemeReader::startElement(const XmlStart& element) {
    element_ = element.name;
    onStartTag(element_);
    for (const XmlAttribute& attribute : element.attributes) {
        onAttribute(attribute.name.c_str(), attribute.value.c_str());
    }
    return true;
}

bool SchemeReader::endElement(std::string_view name, int) {
    element_ = name;
    onEndTag(element_);
    return state_ != State::Done;
}

// An entity declaration is refused: the format has none.
bool SchemeReader::text(std::string_view text, XmlText kind) {
    if (kind == XmlText::EntityDeclaration) {
        return false;
    }
    if (kind == XmlText::Word) {
        onText(std::string(text).c_str());
    }
    return true;
}

void SchemeReader::onStartTag(const std::string& name) {
    if (state_ == State::Start && name == "KVScheme") {
        enter(State::InScheme, State::Start);
    } else if (state_ == State::InScheme && name == "color") {
        enter(State::InColor, State::InScheme);
    } else if (state_ == State::InScheme && name == "AppearanceOptions") {
        enter(State::InAppearance, State::InScheme);
    } else if (inAppearanceSection()) {
        static const std::pair<const char*, State> kSections[] = {
            {"NavigationBar", State::InNavigationBar},
            {"List", State::InList},
            {"MapViewer", State::InMapViewer},
            {"StreetNameFontSize", State::InStreetNameFontSize},
            {"SettlementNameFontSize", State::InSettlementNameFontSize},
        };
        for (const auto& [section, state] : kSections) {
            if (name == section) {
                // The state left behind becomes the outer one. A font size inside MapViewer thus
                // gets InMapViewer, which lets onText tell it from one placed directly in
                // AppearanceOptions.
                enter(state, state_);
                return;
            }
        }
    }
}

void SchemeReader::onEndTag(const std::string& name) {
    if (state_ == State::InColor && name == "color") {
        state_ = State::InScheme;
    } else if (state_ == State::InScheme && name == "KVScheme") {
        state_ = State::Done;
    } else if (inAppearanceSection()) {
        if (name == "AppearanceOptions") {
            // The outer state must leave InAppearance here, or elements after the section would
            // still be taken for appearance options.
            enter(State::InScheme, State::InColor);
        } else if (name == "NavigationBar" || name == "List" || name == "MapViewer" || name == "MapDialog") {
            enter(State::InAppearance, State::InAppearance);
        } else if (name == "StreetNameFontSize" || name == "SettlementNameFontSize") {
            enter(State::InMapViewer, State::InAppearance);
        }
    }
}

// An empty MenuButtonStyle leaves the field alone, while one without digits sets 0. Inside color
// each attribute is a colour's name and value: DialogBackground with #102030 is stored as
// FF102030. An unknown name or a value without "#" and digits is passed over.
void SchemeReader::onAttribute(const char* name, const char* value) {
    if (state_ == State::InScheme && std::strcmp(name, "MenuButtonStyle") == 0 && value[0] != '\0') {
        if (!readInt(value, scheme_.MenuButtonStyle)) {
            scheme_.MenuButtonStyle = 0;
        }
    } else if (state_ == State::InColor) {
        uint32_t colour = 0;
        if (readColour(value, colour)) {
            scheme_.setColour(name, colour);
        }
    }
}

// Font sizes inside MapViewer have InMapViewer as outer state and so miss the first branch. An
// option whose text holds no number becomes 0, whereas such a font size is dropped.
void SchemeReader::onText(const char* text) {
    if (outer_ == State::InAppearance) {
        if (text[0] == '\0') {
            return;
        }
        if (state_ == State::InNavigationBar && element_ == "Style") {
            if (!readInt(text, scheme_.Style)) scheme_.Style = 0;
        } else if (state_ == State::InList && element_ == "RowMinHeight") {
            if (!readFloat(text, scheme_.RowMinHeight)) scheme_.RowMinHeight = 0.0f;
        } else if (state_ == State::InAppearance && element_ == "DefaultZoomLevel") {
            if (!readUnsigned(text, scheme_.DefaultZoomLevel)) scheme_.DefaultZoomLevel = 0;
        }
    } else if (state_ == State::InStreetNameFontSize || state_ == State::InSettlementNameFontSize) {
        uint32_t size = 0;
        if (readUnsigned(text, size)) {
            scheme_.fontSizes.push_back({element_, static_cast<uint16_t>(size)});
        }
    }
}

}  // namespace

UIScheme::UIScheme() {
    applyDefaultColours();
}

UIScheme& UIScheme::current() {
    static UIScheme scheme;
    return scheme;
}

void UIScheme::publish(const UIScheme& parsed) {
    UIScheme& live = current();
    // The assignment below also copies the parsed record's canvas, so the live one is put aside
    // and restored before the row height is applied to it. Overwriting in place keeps references
    // from current() valid.
    RasterCanvas* const screenCanvas = live.canvas;
    live = parsed;
    live.canvas = screenCanvas;
    live.applyRowHeight();
}

// Only the colours return to their defaults; options, canvas and waiting font sizes stay.
void UIScheme::applyDefaultColours() {
    for (const ColourRow& row : kColourTable) {
        this->*row.field = row.defaultValue;
    }
}

bool UIScheme::setColour(std::string_view name, uint32_t value) {
    for (const ColourRow& row : kColourTable) {
        if (name == row.name) {
            // 102030 becomes FF102030, and 80102030 stays as it is. An alpha of 00 cannot be
            // stored: 00000000 turns into opaque black.
            this->*row.field = value <= 0xFFFFFF ? value | 0xFF000000u : value;
            return true;
        }
    }
    return false;
}

void UIScheme::readDpi(RasterCanvas* screenCanvas, const char* dpiOption) {
    canvas = screenCanvas;
    if (canvas == nullptr) {
        return;
    }
    long long dpi = 0;
    if (dpiOption != nullptr && readLong(dpiOption, 10, dpi)) {
        // The range is checked on the wide value, before the cast: 4294967456 would otherwise
        // shrink to 160 and pass.
        if (!sensibleDpi(dpi)) {
            std::fprintf(stderr,
                         "ui: the device profile's DPI %lld is not used: not within %d to %d; the screen keeps %d\n",
                         dpi, int(kSmallestDpi), int(kLargestDpi), int(canvas->dpi));
        } else {
            canvas->dpi = int32_t(dpi);
        }
    }
    // Runs after a refused or absent option too, since this canvas may not have taken the row
    // height yet.
    applyRowHeight();
}

void UIScheme::applyRowHeight() {
    if (canvas != nullptr) {
        canvas->minIconSizeMm = RowMinHeight;  // the canvas takes 6 mm when this is smaller
        canvas->computeIconSize();
    }
}

bool UIScheme::load(std::string_view dataPath) {
    // Without this, an empty path would name uischeme.xml in the root directory.
    if (dataPath.empty()) {
        return false;
    }
    return parse(std::string(dataPath) + "/uischeme.xml");
}

bool UIScheme::parse(std::string_view path) {
    const CardFileText file = readCardFile(std::string(path), kLargestFile);
    if (file.refused()) {
        std::fprintf(stderr, "ui: the scheme %s\n", file.refusal.c_str());
    }
    // A text of 50 bytes is turned down, one of 51 is parsed.
    if (!file.read() || int64_t(file.bytes.size()) < kMinFileSize) {
        return false;
    }
    return parseText(file.bytes.c_str(), file.bytes.size());
}

bool UIScheme::parseText(const char* data, size_t size) {
    return SchemeReader(*this).run(data, size);
}

// toMap must not add to fontSizes, as that could invalidate the loop's iterators. Swapping with an
// empty temporary also releases the list's memory, and a second call gives the map nothing.
void UIScheme::applyFontSizes(const std::function<void(const std::string& name, uint16_t size)>& toMap) {
    for (const FontSizeEntry& entry : fontSizes) {
        toMap(entry.name, entry.size);
    }
    std::vector<FontSizeEntry>().swap(fontSizes);
}

uint32_t defaultBackgroundColour() {
    return UIScheme::current().DialogBackground;
}

uint32_t defaultSelectionColour() {
    return UIScheme::current().ButtonSelectedBackGroundColor;
}

}  // namespace korvel
