// A small streaming KML 2.2 writer: it knows the element kinds the program
// writes, refuses an element opened outside its allowed parents, keeps the
// open elements on a stack and closes them. Texts are escaped so that any
// name reads back; the file appears only when close() succeeds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/io/AtomicFileWriter.h"

namespace korvel {

enum class KmlElement : int {
    Xml = 1,
    Kml = 2,
    Document = 3,
    Placemark = 4,
    Name = 5,
    Description = 6,
    Point = 7,
    Coordinates = 8,
    LineString = 9,
    Style = 10,
    LineStyle = 11,
    Color = 12,
    Width = 13,
    StyleUrl = 14,
    Extrude = 15,
    Tessellate = 16,
    AltitudeMode = 17,
    LookAt = 18,
    Longitude = 19,
    Latitude = 20,
    Altitude = 21,
    Range = 22,
    Tilt = 23,
    Heading = 24,
    StyleMap = 25,
    Pair = 26,
    Key = 27,
    IconStyle = 28,
    Icon = 29,
    ListStyle = 30,
    ItemIcon = 31,
    Href = 32,
    State = 33,
    BgColor = 34,
    Scale = 35,
    HotSpot = 36,
    ListItemType = 37,
    Folder = 38,
    Visibility = 39,
    Category = 40,
    CategoryName = 41,
    Address = 42,
    PhoneNumber = 43,
    FaxNumber = 44,
    EmailAddress = 45,
    WebUrl = 46,
    IconName = 47,
    TimeSpan = 48,
    Begin = 49,
    End = 50,
    TimeStamp = 51,
    When = 52,
};

// The texts of one Placemark.
struct KmlPlacemark {
    double longitude = 0;
    double latitude = 0;
    std::string_view name;
    std::string_view address;
    std::string_view description;
    std::string_view phone;
    std::string_view fax;
    std::string_view email;
    std::string_view webpage;
};

class KmlWriter {
public:
    static constexpr const char* kNamespace = "http://www.opengis.net/kml/2.2";

    KmlWriter() = default;
    ~KmlWriter();
    KmlWriter(const KmlWriter&) = delete;
    KmlWriter& operator=(const KmlWriter&) = delete;

    // Starts the file with the byte order mark, the declaration, the kml
    // element and a Document with the attribute text. With a `within`
    // folder the file is written only when its folder lies inside it, links
    // followed (AtomicFileWriter::openWithin).
    bool open(const std::string& path, std::string_view documentAttributes, const std::string& within = {});
    bool isOpen() const { return file_.isOpen(); }
    // What kept the file from being opened or moved into place.
    AtomicFileWriter::Failure failure() const { return file_.failure(); }
    // Writes the start tag when the kind may stand in the innermost open
    // element; attributes is attribute text as written (values escaped by
    // the caller with escape()).
    bool openElement(KmlElement kind, bool lineBreak, std::string_view attributes = {});
    // Closes the innermost open element; the number still open.
    int popElement();
    // Escaped character data inside the innermost element.
    bool writeText(std::string_view text);
    // The text as one or more CDATA sections ("]]>" split between two).
    bool writeCdata(std::string_view text);
    // A Folder left open, with its name and visibility element.
    bool openFolder(std::string_view name, std::string_view folderAttributes, bool visible,
                    std::string_view visibilityAttributes);
    bool writePlacemark(const KmlPlacemark& placemark);
    // Closes every element and moves the file into place; false when any
    // write failed (nothing then replaces the target).
    bool close();
    // Drops the file: the target stays as it was.
    void discard();

    // Text and attribute values with "&", "<", ">", '"' and "'" escaped.
    static std::string escape(std::string_view text);
    // A CDATA section holding the text.
    static std::string cdata(std::string_view text);
    // "%f" with a decimal point whatever the locale.
    static std::string formatCoordinate(double value);
    // "longitude,latitude".
    static std::string coordinates(double longitude, double latitude);

private:
    bool write(std::string_view text) { return file_.write(text); }

    AtomicFileWriter file_;
    std::vector<KmlElement> open_;
};

}  // namespace korvel
