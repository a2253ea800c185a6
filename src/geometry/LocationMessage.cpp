#include "geometry/LocationMessage.h"

#include "core/io/XmlWalker.h"
#include "core/text/XmlEscape.h"
#include "geometry/WorldUnits.h"
#include "platform/MessageComposer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace korvel {

namespace {

// The attribute value as XML text, at most maxBytes long: characters are
// taken whole (never half a UTF-8 sequence or half an entity) while they fit.
std::string escapedAttribute(std::string_view text, size_t maxBytes) {
    std::string out;
    size_t offset = 0;
    while (offset < text.size()) {
        // A character is its lead byte with the continuation bytes after it.
        size_t next = offset + 1;
        if (static_cast<unsigned char>(text[offset]) >= 0xC0) {
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
                ++next;
            }
        }
        std::string_view piece = text.substr(offset, next - offset);
        if (const char* entity = xmlEntity(piece[0])) {
            piece = entity;
        }
        if (out.size() + piece.size() > maxBytes) {
            break;
        }
        out += piece;
        offset = next;
    }
    return out;
}

// Whole degrees and minutes of the fraction, the sign kept also for values
// between -1 and 0; minutes that round up to 60 carry into the degrees.
std::string coordinateText(double degrees) {
    bool negative = degrees < 0;
    double magnitude = std::fabs(degrees);
    double whole = std::trunc(magnitude);
    double minutes = std::round((magnitude - whole) * 60.0 * 1e6) / 1e6;
    if (minutes >= 60.0) {
        whole += 1;
        minutes -= 60.0;
    }
    // Degrees padded to two places as "%02d" pads them: 05, -9, -38, and -0.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, negative ? "-%d %02.6f" : "%02d %02.6f", static_cast<int>(whole), minutes);
    return buffer;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads at least one digit at offset into value while it stays at most limit.
bool readBoundedNumber(std::string_view text, size_t& offset, int limit, int& value) {
    size_t start = offset;
    value = 0;
    while (offset < text.size() && isDigit(text[offset])) {
        value = value * 10 + (text[offset] - '0');
        if (value > limit) {
            return false;
        }
        ++offset;
    }
    return offset > start;
}

}  // namespace

std::optional<std::string> buildLocationText(std::string_view description, int32_t x, int32_t y) {
    if (description.empty()) {
        return std::nullopt;
    }
    std::string text = "<kv><location lat=\"";
    text += coordinateText(unitsToDegreesD(y));
    text += "\" lon=\"";
    text += coordinateText(unitsToDegreesD(x));
    text += "\" description=\"";
    text += escapedAttribute(description, kLocationDescriptionBytes);
    text += "\"/></kv>";
    return text;
}

std::optional<std::string> buildCategoryText(uint32_t id, std::string_view name, uint32_t expires) {
    if (id == 0 || name.empty()) {
        return std::nullopt;
    }
    std::string text = "<kv><category id=\"" + std::to_string(id) + "\"";
    size_t limit = kCategoryNameBytes;
    if (expires != 0) {
        text += " expires=\"" + std::to_string(expires) + "\"";
        limit = kCategoryNameBytesWithExpiry;
    }
    text += " name=\"" + escapedAttribute(name, limit) + "\"/></kv>";
    return text;
}

namespace {

bool compose(platform::MessageComposer* composer, const std::optional<std::string>& text) {
    return composer && text && composer->compose({}, *text);
}

}  // namespace

bool buildLocationMessage(platform::MessageComposer* composer, std::string_view description, int32_t x, int32_t y) {
    return compose(composer, buildLocationText(description, x, y));
}

bool buildCategoryMessage(platform::MessageComposer* composer, uint32_t id, std::string_view name, uint32_t expires) {
    return compose(composer, buildCategoryText(id, name, expires));
}

float parseMessageCoordinates(std::string_view text) {
    return static_cast<float>(parseMessageCoordinatesD(text));
}

double parseMessageCoordinatesD(std::string_view text) {
    size_t offset = 0;
    while (offset < text.size() && (text[offset] == ' ' || text[offset] == '\t')) {
        ++offset;
    }
    bool negative = false;
    if (offset < text.size() && (text[offset] == '-' || text[offset] == '+')) {
        negative = text[offset] == '-';
        ++offset;
    }
    int degrees = 0;
    int minutes = 0;
    if (!readBoundedNumber(text, offset, 180, degrees)) {
        return kUnparsedCoordinate;
    }
    ++offset;  // the separator between degrees and minutes
    if (!readBoundedNumber(text, offset, 60, minutes) || offset >= text.size() ||
        (text[offset] != '.' && text[offset] != ',')) {
        return kUnparsedCoordinate;
    }
    ++offset;
    // The fraction is read by its number of digits: "30.5" is 30.5 minutes.
    double fraction = 0;
    double weight = 0.1;
    size_t start = offset;
    while (offset < text.size() && isDigit(text[offset])) {
        fraction += (text[offset] - '0') * weight;
        weight *= 0.1;
        ++offset;
    }
    if (offset == start) {
        return kUnparsedCoordinate;
    }
    double totalMinutes = minutes + fraction;
    if (totalMinutes > 60.0) {
        return kUnparsedCoordinate;
    }
    double value = degrees + totalMinutes / 60.0;
    return negative ? -value : value;
}

namespace {

// Calls `take` with the name and value of every attribute of the elements
// named `element`, until the text ends or stops being well formed.
void forEachAttribute(std::string_view text, const char* element,
                      const std::function<void(std::string_view, std::string_view)>& take) {
    class Attributes : public XmlVisitor {
    public:
        Attributes(const char* element, const std::function<void(std::string_view, std::string_view)>& take)
            : element_(element), take_(take) {}
        bool startElement(const XmlStart& start) override {
            if (start.name == element_) {
                for (const XmlAttribute& attribute : start.attributes) {
                    take_(attribute.name, attribute.value);
                }
            }
            return true;
        }

    private:
        std::string_view element_;
        const std::function<void(std::string_view, std::string_view)>& take_;
    };
    XmlStringSource source(text.data(), text.size());
    XmlWalker walker(source);
    Attributes attributes(element, take);
    walker.walk(attributes);
}

// The leading decimal digits of a value as an unsigned number (0 for none;
// a number too large for 32 bits counts as none).
uint32_t leadingNumber(std::string_view value) {
    uint32_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    return error == std::errc() && end != value.data() ? number : 0;
}

int32_t messageUnits(std::string_view value) {
    const double degrees = parseMessageCoordinatesD(value);
    return degrees == kUnparsedCoordinate ? kNoMessagePosition : degreesToUnitsD(degrees);
}

}  // namespace

ReceivedLocation readLocationMessage(std::string_view sender, std::string_view text) {
    ReceivedLocation location;
    forEachAttribute(text, "location", [&location](std::string_view name, std::string_view value) {
        if (name == "lat") {
            location.y = messageUnits(value);
        } else if (name == "lon") {
            location.x = messageUnits(value);
        } else if (name == "description") {
            location.description = std::string(value);
        }
    });
    location.sender = sender;
    return location;
}

std::optional<ReceivedCategory> readCategoryMessage(std::string_view sender, std::string_view text) {
    ReceivedCategory category;
    bool named = false;
    forEachAttribute(text, "category", [&](std::string_view name, std::string_view value) {
        if (name == "id") {
            category.id = leadingNumber(value);
        } else if (name == "expires") {
            category.expires = leadingNumber(value);
        } else if (name == "name") {
            category.name = value;
            named = true;
        }
    });
    if (category.id == 0 || !named) {
        return std::nullopt;
    }
    category.sender = sender;
    return category;
}

}  // namespace korvel
