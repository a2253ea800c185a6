// Readers of the speed-camera import files: the placemarks of a KML file,
// the rows of a semicolon-separated CSV file and the names of the import
// list. They check every value and hand on only what they could read; the
// store decides where a record goes.
#pragma once

#include "alerts/AlertPoint.h"
#include "core/io/XmlWalker.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

inline constexpr size_t kMaxAlertTypeLength = 19;
// The longest name an alert may have; a longer one is no camera's name. It
// lies below the CSV reader's field bound (254 bytes), so that a name the
// reader had to cut is refused as well.
inline constexpr size_t kMaxAlertNameLength = 200;

// Whether a record names a place on the earth (latitude within 90 degrees,
// longitude within 180) and a name of at most kMaxAlertNameLength bytes.
bool alertRecordInRange(const AlertImportRecord& record);

// "speed=<n>;units=<u>;type=<t>" of a placemark description: the speed,
// the unit (up to three characters) and the type (up to 19). False when
// any of the three is missing or malformed.
bool parseAlertDescription(std::string_view text, int16_t& speed, std::string& units, std::string& type);

// The leading whole number of a text (blanks before it allowed); false
// when there is none or it does not fit 32 bits.
bool parseLeadingInt(std::string_view text, int32_t& out);

// The placemarks of a KML file, one after another.
class KmlAlertReader : private XmlVisitor {
public:
    enum class Step { Placemark, End, Error };

    // The source is not owned.
    explicit KmlAlertReader(XmlCharSource& source);

    // Reads up to the end of the next placemark: Placemark with the record
    // and whether all its values were readable (the description and the
    // rules on speed and unit are checked by finishPlacemark), End at the
    // end of the document, Error on malformed XML.
    Step next(AlertImportRecord& record, bool& valid);
    int64_t position() const { return source_.position(); }

private:
    bool startElement(const XmlStart& element) override;
    bool endElement(std::string_view name, int depth) override;
    bool text(std::string_view text, XmlText kind) override;
    void onText(std::string_view text);

    XmlCharSource& source_;
    XmlWalker walker_;
    AlertImportRecord record_;
    // Where the placemark that ends a step goes.
    AlertImportRecord* finished_ = nullptr;
    bool* finishedValid_ = nullptr;
    bool inPlacemark_ = false;
    bool valid_ = false;
    bool inLookAt_ = false;
    bool inPoint_ = false;
    std::string element_;
};

// Completes a placemark's record from its description: speed above 0,
// unit "kph" or "mph", type up to 19 characters, a range of 0 replaced by
// the default; its place and name in range. False makes the placemark
// invalid.
bool finishPlacemark(AlertImportRecord& record);

// The record of a CSV data row: at least 8 fields, latitude (1), longitude
// (2), name (4) and speed (8) present, readable and in range. The country
// is the caller's.
std::optional<AlertImportRecord> csvAlertRecord(const std::vector<std::string>& fields);
inline constexpr size_t kCsvHeaderFields = 12;

// A listed import name that names a file inside its folder: no '/', '\\',
// "..", control characters or NUL, not empty.
bool isSafeImportName(std::string_view name);

}  // namespace korvel
