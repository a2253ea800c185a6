/*
 * Turns the text of import files into AlertImportRecord values and refuses what is unreadable or
 * out of range. For KML, each call of next() runs the walker with the reader as its visitor: start
 * tags set the state flags, texts fill record_, and the end of a placemark moves the record to the
 * caller and stops the walk. The description is only collected there; finishPlacemark must run
 * afterwards to get speed, unit and type from it. A CSV row needs a single call. The small helpers
 * at the top share one convention: they take a view by reference and cut what they have read from
 * its front.
 */
#include "alerts/AlertImportParsers.h"

#include "core/text/TextFold.h"
#include "core/text/TextUtil.h"
#include "geometry/WorldUnits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace korvel {

namespace {

// A fixed ASCII set that doesn't depend on the locale and accepts negative char values, for which
// std::isspace is undefined.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view skipBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

// The next run of non-blank characters after blanks, at most `limit` long.
std::string_view word(std::string_view& text, size_t limit) {
    text = skipBlanks(text);
    size_t n = 0;
    while (n < text.size() && n < limit && !isBlank(text[n])) ++n;
    std::string_view out = text.substr(0, n);
    text.remove_prefix(n);
    return out;
}

// On a mismatch the text stays as it was. A text shorter than the literal is a plain mismatch,
// since substr stops at the end.
bool consume(std::string_view& text, std::string_view literal) {
    if (text.substr(0, literal.size()) != literal) return false;
    text.remove_prefix(literal.size());
    return true;
}

// A leading whole number; `text` moves past it.
bool leadingInt(std::string_view& text, int64_t& out) {
    text = skipBlanks(text);
    size_t start = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    size_t end = start;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // At most 12 digits, leading zeros included, so the value fits int64_t and from_chars can't
    // overflow. On failure only the leading blanks have been removed.
    if (end == start || end - start > 12) return false;
    const bool negative = text[0] == '-';
    out = 0;
    // Parsing starts behind the sign because from_chars does not accept a '+'.
    std::from_chars(text.data() + start, text.data() + end, out);
    out = negative ? -out : out;
    text.remove_prefix(end);
    return true;
}

bool isElement(const std::string& element, std::string_view name) {
    return foldedEquals(element, name);
}

// A field's text may come in several pieces; they are joined with one space.
void appendWord(std::string& field, std::string_view text) {
    if (!field.empty()) field += ' ';
    field += text;
}

}  // namespace

// The match is exact and case-sensitive: "fixed" gives 8, "Fixed" gives 0.
uint16_t alertTypeCode(std::string_view name) {
    struct Code {
        std::string_view name;
        uint16_t code;
    };
    static constexpr Code kCodes[] = {{"trigger_f", 1}, {"trigger_h", 2},    {"trigger_s", 3},
                                      {"end_f", 4},     {"end_h", 5},        {"end_s", 6},
                                      {"fixed", 8},     {"fixed_tunnel", 8}, {"hidden", 9}};
    for (const Code& c : kCodes) {
        if (c.name == name) return c.code;
    }
    return 0;
}

// Anything after the number is ignored, so "300 m" gives 300. On failure `out` is not written.
bool parseLeadingInt(std::string_view text, int32_t& out) {
    int64_t value = 0;
    if (!leadingInt(text, value) || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

// The parts must come in this order. "speed=50;units=kph;type=fixed" gives 50, "kph" and "fixed";
// text after the type word is ignored. The outputs are written only once all three parts have been
// read.
bool parseAlertDescription(std::string_view text, int16_t& speed, std::string& units, std::string& type) {
    int64_t value = 0;
    if (!consume(text, "speed=") || !leadingInt(text, value) || value < std::numeric_limits<int16_t>::min() ||
        value > std::numeric_limits<int16_t>::max() || !consume(text, ";units=")) {
        return false;
    }
    // A longer unit is not cut quietly: "kphx" gives "kph" and leaves "x", so the match of
    // ";type=" fails.
    const std::string_view unit = word(text, 3);
    if (unit.empty() || !consume(text, ";type=")) return false;
    // Read without a limit so that a type that is too long is refused below instead of shortened.
    const std::string_view name = word(text, std::string_view::npos);
    if (name.empty() || name.size() > kMaxAlertTypeLength) return false;
    speed = static_cast<int16_t>(value);
    units.assign(unit);
    type.assign(name);
    return true;
}

KmlAlertReader::KmlAlertReader(XmlCharSource& source) : source_(source), walker_(source) {}

void KmlAlertReader::onText(std::string_view text) {
    // element_ is empty after an end tag, so text between two elements belongs to no field.
    if (!inPlacemark_ || element_.empty()) return;
    if (!inLookAt_ && !inPoint_) {
        if (isElement(element_, "name")) appendWord(record_.name, text);
        if (isElement(element_, "description")) appendWord(record_.description, text);
    } else if (inLookAt_ && !inPoint_) {
        int32_t value = 0;
        if (isElement(element_, "range")) {
            // Within a placemark valid_ only goes from true to false. Once it is false, the number
            // is not parsed and value stays 0.
            valid_ = valid_ && parseLeadingInt(text, value);
            record_.range = value;
            record_.distanceUnits = "mt";
        } else if (isElement(element_, "heading")) {
            valid_ = valid_ && parseLeadingInt(text, value) && value >= std::numeric_limits<int16_t>::min() &&
                     value <= std::numeric_limits<int16_t>::max();
            // Runs even when the check failed; valid_ then tells the caller not to use the
            // heading.
            record_.heading = static_cast<int16_t>(value);
        }
    } else if (inPoint_ && !inLookAt_ && isElement(element_, "coordinates")) {
        // KML puts longitude first: "9.5,47.1,0" gives lon 9.5 and, from behind the comma, lat
        // 47.1. What follows the latitude is ignored.
        int used = 0;
        const double lon = stringToDouble(text, &used);
        // The length is compared before text[used] is read, as the number may end the text.
        const bool lonRead = used > 0 && static_cast<size_t>(used) < text.size() && text[used] == ',';
        const std::string_view rest = lonRead ? text.substr(used + 1) : std::string_view();
        int usedLat = 0;
        const double lat = stringToDouble(rest, &usedLat);
        record_.lon = lon;
        record_.lat = lat;
        record_.x = degreesToUnitsD(lon);
        record_.y = degreesToUnitsD(lat);
        // A coordinate equal to kUnsetCoordinate would look like a missing one, so it makes the
        // placemark invalid.
        valid_ = valid_ && lonRead && usedLat > 0 && record_.x != kUnsetCoordinate && record_.y != kUnsetCoordinate;
    }
}

// The addresses are kept for endElement, which writes through them. On End or Error, record and
// valid are left untouched.
KmlAlertReader::Step KmlAlertReader::next(AlertImportRecord& record, bool& valid) {
    finished_ = &record;
    finishedValid_ = &valid;
    switch (walker_.walk(*this)) {
        case XmlWalker::Outcome::Stopped:
            return Step::Placemark;
        case XmlWalker::Outcome::Finished:
            return Step::End;
        case XmlWalker::Outcome::Malformed:
            return Step::Error;
    }
    return Step::Error;
}

bool KmlAlertReader::startElement(const XmlStart& element) {
    element_ = element.name;
    if (isElement(element_, "Placemark")) {
        // The previous record was moved from or left half filled, so each placemark starts from
        // the defaults.
        record_ = AlertImportRecord();
        inPlacemark_ = true;
        valid_ = true;
        inLookAt_ = inPoint_ = false;
    } else if (isElement(element_, "LookAt")) {
        inLookAt_ = true;
    } else if (isElement(element_, "Point")) {
        inPoint_ = true;
    }
    return true;
}

// The end of a placemark ends the step with its record.
bool KmlAlertReader::endElement(std::string_view name, int) {
    // isElement takes a std::string, hence the copy.
    const std::string ended(name);
    element_.clear();
    if (isElement(ended, "LookAt")) {
        inLookAt_ = false;
    } else if (isElement(ended, "Point")) {
        inPoint_ = false;
    } else if (isElement(ended, "Placemark") && inPlacemark_) {
        inPlacemark_ = false;
        *finished_ = std::move(record_);
        *finishedValid_ = valid_;
        // Returning false stops the walk, and next() reports Placemark; the following call goes on
        // with the same walker.
        return false;
    }
    return true;
}

// Every text but blanks counts, sections and comments too, as the import
// has always read them.
bool KmlAlertReader::text(std::string_view text, XmlText kind) {
    if (kind != XmlText::Blank) {
        onText(text);
    }
    return true;
}

bool alertRecordInRange(const AlertImportRecord& record) {
    // A NaN fails both comparisons and is refused too.
    return std::abs(record.lat) <= 90.0 && std::abs(record.lon) <= 180.0 && record.name.size() <= kMaxAlertNameLength;
}

// On false the record may already hold the new speed and type, for instance when only the unit is
// wrong.
bool finishPlacemark(AlertImportRecord& record) {
    if (!alertRecordInRange(record)) return false;
    std::string units;
    if (!parseAlertDescription(record.description, record.speed, units, record.type)) return false;
    if (record.speed <= 0 || (units != "kph" && units != "mph")) return false;
    record.speedUnits = units;
    // A range of 0 means none was given. The default goes by the bare number in either unit: 50
    // gives 200 m, 60 gives 500 m.
    if (record.range == 0) record.range = defaultAlertRange(record.speed);
    return true;
}

// Indices count from 0, and latitude comes before longitude here, the reverse of KML.
std::optional<AlertImportRecord> csvAlertRecord(const std::vector<std::string>& fields) {
    if (fields.size() < 8 || fields[0].empty() || fields[1].empty() || fields[3].empty() || fields[7].empty()) {
        return std::nullopt;
    }
    AlertImportRecord r;
    int latUsed = 0;
    int lonUsed = 0;
    r.lat = stringToDouble(fields[0], &latUsed);
    r.lon = stringToDouble(fields[1], &lonUsed);
    r.x = degreesToUnitsD(r.lon);
    r.y = degreesToUnitsD(r.lat);
    int64_t speed = 0;
    std::string_view speedText = fields[7];
    // A speed of 0 is accepted here, unlike in a placemark. The upper bound keeps the later cast
    // to int16_t exact.
    if (latUsed == 0 || lonUsed == 0 || r.x == kUnsetCoordinate || r.y == kUnsetCoordinate ||
        !leadingInt(speedText, speed) || speed < 0 || speed > std::numeric_limits<int16_t>::max()) {
        return std::nullopt;
    }
    r.name = fields[3];
    if (!alertRecordInRange(r)) {
        return std::nullopt;
    }
    r.speed = static_cast<int16_t>(speed);
    r.speedUnits = "kph";
    r.distanceUnits = "mt";
    r.type = "fixed";
    r.heading = -1;
    r.range = defaultAlertRange(r.speed);
    return r;
}

bool isSafeImportName(std::string_view name) {
    // Two dots are refused anywhere, so "a..b.csv" fails as well.
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // would be refused as control characters.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

}  // namespace korvel
