/*
 * Writes a KML document element by element and refuses an element where its parent does not allow
 * it. A stack of open kinds drives this: openElement checks the top of the stack against a table
 * and pushes, popElement writes the end tag and pops. open() starts the document and leaves it
 * ready for folders and placemarks, and close() ends whatever is still open and commits the file.
 * openFolder and writePlacemark are built from these steps.
 */
#include "favourites/KmlWriter.h"

#include <charconv>
#include <initializer_list>

#include "core/text/XmlEscape.h"

namespace korvel {

namespace {

// Parents are kind numbers, that is table position plus one: 3 is Document, 4 Placemark, 38
// Folder. A row inserted in the middle shifts these numbers and must be matched in KmlElement.
struct ElementKind {
    const char* tag;
    // Kinds it may be opened in; empty: only with nothing open.
    std::initializer_list<int> parents;
};

// Indexed by kind - 1.
const ElementKind kKinds[] = {
    {"xml", {}},
    {"kml", {}},
    {"Document", {2}},
    {"Placemark", {3, 38}},
    {"name", {3, 4, 38}},
    {"description", {3, 4, 38}},
    {"Point", {4}},
    {"coordinates", {7, 9}},
    {"LineString", {4}},
    {"Style", {3, 26, 38}},
    {"LineStyle", {10}},
    {"color", {11, 28}},
    {"width", {11}},
    {"styleUrl", {4}},
    {"extrude", {9}},
    {"tessellate", {9}},
    {"altitudeMode", {9}},
    {"LookAt", {4}},
    {"longitude", {18}},
    {"latitude", {18}},
    {"altitude", {18}},
    {"range", {18}},
    {"tilt", {18}},
    {"heading", {18}},
    {"StyleMap", {4}},
    {"Pair", {25}},
    {"key", {26}},
    {"IconStyle", {10}},
    {"Icon", {28}},
    {"ListStyle", {10}},
    {"ItemIcon", {30}},
    {"href", {29, 31}},
    {"state", {31}},
    {"bgColor", {30}},
    {"scale", {28}},
    {"hotSpot", {28}},
    {"listItemType", {30}},
    {"Folder", {3}},
    {"visibility", {38, 40}},
    {"category", {3, 38}},
    {"name", {40}},
    {"address", {4}},
    {"phoneNumber", {4}},
    {"faxNumber", {4}},
    {"emailAddress", {4}},
    {"webUrl", {4}},
    {"iconName", {40}},
    {"TimeSpan", {3}},
    {"begin", {48}},
    {"end", {48}},
    {"TimeStamp", {4}},
    {"when", {51}},
};

// Kind 38 gives index 37, the Folder row. A number outside the table gives null, which openElement
// turns into a refusal.
const ElementKind* kindOf(KmlElement kind) {
    const int index = int(kind) - 1;
    return index >= 0 && index < int(std::size(kKinds)) ? &kKinds[index] : nullptr;
}

}  // namespace

// A writer that goes away while open still commits its file and the result is lost; call close()
// to learn it, or discard() to drop the file.
KmlWriter::~KmlWriter() {
    if (isOpen()) {
        close();
    }
}

std::string KmlWriter::escape(std::string_view text) {
    return xmlEscape(text);
}

// A section cannot contain its own end mark, so the text is split there: "a]]>b" becomes one
// section with "a]]" and one with ">b". A reader that joins the sections gets the text back.
std::string KmlWriter::cdata(std::string_view text) {
    std::string out = "<![CDATA[";
    size_t at = 0;
    for (size_t end = text.find("]]>"); end != std::string_view::npos; end = text.find("]]>", at)) {
        // "]]" ends one section, ">" starts the next.
        out.append(text.substr(at, end + 2 - at));
        out += "]]><![CDATA[";
        at = end + 2;
    }
    out.append(text.substr(at));
    out += "]]>";
    return out;
}

// to_chars ignores the locale, so the point is always "." and 8.5 gives "8.500000". A value too
// long for the buffer, such as 1e60, gives "0.000000".
std::string KmlWriter::formatCoordinate(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0.000000");
}

std::string KmlWriter::coordinates(double longitude, double latitude) {
    return formatCoordinate(longitude) + "," + formatCoordinate(latitude);
}

bool KmlWriter::open(const std::string& path, std::string_view documentAttributes, const std::string& within) {
    // Drops a file still being written, together with its stack of open elements.
    discard();
    if (!(within.empty() ? file_.open(path) : file_.openWithin(path, within))) {
        return false;
    }
    // The UTF-8 byte order mark, which has to precede the XML declaration.
    write("\xEF\xBB\xBF");
    const std::string kml = std::string("xmlns=\"") + kNamespace + "\"";
    return openElement(KmlElement::Xml, true, "version=\"1.0\" encoding=\"UTF-8\"") &&
           openElement(KmlElement::Kml, true, kml) && openElement(KmlElement::Document, true, documentAttributes) &&
           file_.good();
}

// Attributes go out exactly as given, so the caller must have escaped their values. The result is
// false for a kind that is not allowed here and for a failed write.
bool KmlWriter::openElement(KmlElement kind, bool lineBreak, std::string_view attributes) {
    const ElementKind* element = kindOf(kind);
    if (element == nullptr || !isOpen()) {
        return false;
    }
    bool allowed = element->parents.size() == 0 && open_.empty();
    for (int parent : element->parents) {
        allowed = allowed || (!open_.empty() && int(open_.back()) == parent);
    }
    if (!allowed) {
        return false;
    }
    std::string tag = kind == KmlElement::Xml ? "<?xml" : std::string("<") + element->tag;
    if (!attributes.empty()) {
        tag += " ";
        tag += attributes;
        tag += " ";
    }
    // The XML declaration and HotSpot have no end tag, so they are not pushed and need no
    // popElement. This also leaves the stack empty for the kml element, which may only open there.
    if (kind == KmlElement::Xml) {
        tag += "?>";
    } else if (kind == KmlElement::HotSpot) {
        tag += "/>";
    } else {
        tag += ">";
        open_.push_back(kind);
    }
    if (lineBreak) {
        tag += "\n";
    }
    return write(tag);
}

// Returns how many elements are still open; 0 also means there was nothing to close.
int KmlWriter::popElement() {
    if (open_.empty()) {
        return 0;
    }
    const ElementKind* element = kindOf(open_.back());
    open_.pop_back();
    write(std::string("</") + element->tag + ">\n");
    return int(open_.size());
}

bool KmlWriter::writeText(std::string_view text) {
    return write(escape(text));
}

bool KmlWriter::writeCdata(std::string_view text) {
    return write(cdata(text));
}

// On success the folder stays open for its placemarks, and the caller ends it with popElement. An
// empty name is refused before anything is written.
bool KmlWriter::openFolder(std::string_view name, std::string_view folderAttributes, bool visible,
                           std::string_view visibilityAttributes) {
    if (!isOpen() || name.empty() || !openElement(KmlElement::Folder, true, folderAttributes)) {
        return false;
    }
    bool ok = openElement(KmlElement::Name, false) && writeText(name);
    popElement();
    ok = ok && openElement(KmlElement::Visibility, false, visibilityAttributes) && write(visible ? "1" : "0");
    popElement();
    return ok && file_.good();
}

bool KmlWriter::writePlacemark(const KmlPlacemark& p) {
    if (!openElement(KmlElement::Placemark, true)) {
        return false;
    }
    auto field = [this](KmlElement kind, std::string_view text, bool always) {
        if (text.empty() && !always) {
            return;
        }
        if (openElement(kind, false)) {
            // A description holding "<" or ">" is written as character data, so its markup stays
            // readable; other text is escaped.
            const bool markup = kind == KmlElement::Description && text.find_first_of("<>") != std::string_view::npos;
            markup ? writeCdata(text) : writeText(text);
            popElement();
        }
    };
    // The name is written even when empty; the other fields are left out then.
    field(KmlElement::Name, p.name, true);
    field(KmlElement::Address, p.address, false);
    field(KmlElement::Description, p.description, false);
    field(KmlElement::PhoneNumber, p.phone, false);
    field(KmlElement::FaxNumber, p.fax, false);
    field(KmlElement::EmailAddress, p.email, false);
    field(KmlElement::WebUrl, p.webpage, false);
    openElement(KmlElement::Point, false);
    openElement(KmlElement::Coordinates, false);
    write(coordinates(p.longitude, p.latitude));
    // The three calls end the coordinates, the point and the placemark, in that order.
    popElement();
    popElement();
    popElement();
    return file_.good();
}

bool KmlWriter::close() {
    if (!isOpen()) {
        return false;
    }
    // With kml and Document open, the first call returns 1 and the second 0, which ends the loop
    // with both end tags written.
    while (popElement() > 0) {}
    open_.clear();
    return file_.commit();
}

void KmlWriter::discard() {
    file_.discard();
    open_.clear();
}

}  // namespace korvel
