#include "navigation/positioning/NmeaReceiver.h"

#include "geometry/WorldUnits.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstring>

namespace korvel {
namespace {

constexpr float kKnotsToKmh = 1.8532f;
// Room for twelve satellite numbers and the three dilutions of a GSA.
constexpr size_t kGsaValues = 15;
constexpr int kGsvBlocks = 4;
constexpr int kGsvMessagesUsed = 3;
constexpr int kMaxSatellite = 32;

// Talkers whose sentences are read: GPS, combined, GLONASS, Galileo, BeiDou
// (both names) and QZSS.
constexpr std::array<std::string_view, 7> kTalkers = {"GP", "GN", "GL", "GA", "GB", "BD", "GQ"};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char charAt(std::string_view s, size_t i) {
    return i < s.size() ? s[i] : '\0';
}

std::string_view tail(std::string_view s, size_t from) {
    return s.substr(std::min(from, s.size()));
}

bool allDigits(std::string_view s, size_t at, int count) {
    for (int i = 0; i < count; ++i) {
        if (!isDigit(charAt(s, at + static_cast<size_t>(i)))) {
            return false;
        }
    }
    return true;
}

int twoDigits(std::string_view s, size_t at) {
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// Leading digits, optionally a point and more digits; no sign. `count` is the
// number of characters read.
float parseDecimal(std::string_view s, size_t& count) {
    double value = 0.0;
    size_t i = 0;
    while (isDigit(charAt(s, i))) {
        value = value * 10.0 + (s[i] - '0');
        ++i;
    }
    if (charAt(s, i) == '.') {
        ++i;
        double scale = 0.1;
        while (isDigit(charAt(s, i))) {
            value += (s[i] - '0') * scale;
            scale *= 0.1;
            ++i;
        }
    }
    count = i;
    // A digit run beyond the float range must not make an undefined conversion.
    return static_cast<float>(std::min(value, static_cast<double>(FLT_MAX)));
}

float parseDecimal(std::string_view s) {
    size_t count = 0;
    return parseDecimal(s, count);
}

// A non-negative float as an int, saturated at the int range.
int32_t toInt(float value) {
    return value >= 2147483520.0f ? INT32_MAX : static_cast<int32_t>(value);
}

// Up to `maximum` leading digits as a number.
int32_t leadingDigits(std::string_view s, int maximum) {
    int32_t value = 0;
    for (int i = 0; i < maximum && isDigit(charAt(s, static_cast<size_t>(i))); ++i) {
        value = value * 10 + (s[static_cast<size_t>(i)] - '0');
    }
    return value;
}

// The comma-separated fields of a sentence after its six-character header.
class FieldReader {
public:
    explicit FieldReader(std::string_view sentence) : rest_(tail(sentence, 7)), more_(charAt(sentence, 6) == ',') {}

    // The next field; false when there is none left.
    bool next(std::string_view& field) {
        if (!more_) {
            field = {};
            return false;
        }
        size_t comma = rest_.find(',');
        field = rest_.substr(0, comma);
        more_ = comma != std::string_view::npos;
        rest_ = more_ ? rest_.substr(comma + 1) : std::string_view{};
        return true;
    }
    std::string_view next() {
        std::string_view field;
        next(field);
        return field;
    }
    void skip(int count) {
        for (int i = 0; i < count; ++i) {
            next();
        }
    }

private:
    std::string_view rest_;
    bool more_;
};

}  // namespace

NmeaReceiver::NmeaReceiver(GpsFix* fix) : fix_(fix) {}

void NmeaReceiver::onChar(char c) {
    if (length_ == 0 && c != '$') {
        return;
    }
    switch (c) {
        case '$':
            length_ = 0;
            computedChecksum_ = 0;
            receivedChecksum_ = 0;
            inChecksum_ = false;
            append(c);
            return;
        case '*':
            inChecksum_ = true;
            computedChecksum_ &= 0xFF;
            return;
        case '\0':
            return;
        case '\r':
        case '\n':
            // Receivers end sentences with CR LF; some recordings carry LF alone.
            endSentence();
            return;
        default:
            break;
    }
    if (inChecksum_) {
        // Only upper-case hexadecimal digits give their value.
        uint32_t code = static_cast<unsigned char>(c);
        receivedChecksum_ = receivedChecksum_ * 16 + (code <= '9' ? code - 48 : code - 55);
        return;
    }
    append(c);
}

void NmeaReceiver::append(char c) {
    if (length_ >= kMaxSentenceLength) {
        // Too long for a sentence: keep what follows the next '$', if any.
        const char* next = static_cast<const char*>(std::memchr(sentence_ + 1, '$', static_cast<size_t>(length_ - 1)));
        if (next == nullptr) {
            length_ = 0;
        } else {
            int dropped = static_cast<int>(next - sentence_);
            std::memmove(sentence_, next, static_cast<size_t>(length_ - dropped));
            length_ -= dropped;
        }
    }
    sentence_[length_++] = c;
    if (c != '$') {
        computedChecksum_ ^= static_cast<unsigned char>(c);
    }
}

void NmeaReceiver::endSentence() {
    sentence_[length_] = '\0';
    inChecksum_ = false;
    // A sentence that fails its checksum is dropped whole, so that no later
    // noise can complete it.
    if (computedChecksum_ == receivedChecksum_) {
        const int parsed = parseSentence();
        if (parsed != kIgnored) ++sentencesRead_;
        if ((parsed & kPositionRead) != 0) onFix();
    }
    length_ = 0;
}

int NmeaReceiver::parseSentence() {
    if (!enabled_) {
        clearSatelliteInfo();
        return kIgnored;
    }
    fix_->status = kGpsReceiving;
    std::string_view s = sentence();
    if (s.size() < 6 || s[0] != '$' || std::find(kTalkers.begin(), kTalkers.end(), s.substr(1, 2)) == kTalkers.end()) {
        return kIgnored;
    }
    std::string_view kind = s.substr(3, 3);
    if (kind == "RMC") {
        const bool position = parseRmc(s);
        // A receiver that sends neither GGA nor GSA tells its fix by the RMC
        // status alone: a valid position is a 2D fix, anything else none.
        if (!ggaSeen_ && !gsaSeen_) {
            fix_->newQuality = position ? GpsFix::kFix2D : 1;
        }
        if (position) {
            return kPositionRead;
        }
        fix_->update();
        return kIgnored;
    }
    if (kind == "GSA") {
        parseGsa(s);
    } else if (kind == "GGA") {
        ggaSeen_ = true;
        parseGga(s);
    } else if (kind == "GSV") {
        parseGsv(s);
    } else if (kind == "VTG") {
        parseVtg(s);
    } else {
        return kIgnored;
    }
    return kParsed;
}

bool NmeaReceiver::parseRmc(std::string_view s) {
    size_t p = 6;
    if (charAt(s, p) != ',') {
        return false;
    }
    ++p;
    if (allDigits(s, p, 6)) {
        fix_->hour = twoDigits(s, p);
        fix_->minute = twoDigits(s, p + 2);
        fix_->second = twoDigits(s, p + 4);
        p += 6;
    } else {
        fix_->hour = fix_->minute = fix_->second = 0;
    }
    if (charAt(s, p) != ',') {
        // Fractions of a second: at most three digits.
        if (charAt(s, p) != '.') {
            return false;
        }
        ++p;
        for (int i = 0; i < 3 && isDigit(charAt(s, p)); ++i) {
            ++p;
        }
        if (charAt(s, p) != ',') {
            return false;
        }
    }
    char status = charAt(s, p + 1);
    if (charAt(s, p + 2) != ',') {
        return false;
    }
    p += 3;

    int count = 0;
    int32_t latitude = parseNmeaAngle(tail(s, p), count);
    p += static_cast<size_t>(count);
    if (charAt(s, p++) != ',') {
        return false;
    }
    int32_t longitude = parseNmeaAngle(tail(s, p), count);
    p += static_cast<size_t>(count);
    if (charAt(s, p++) != ',') {
        return false;
    }
    size_t read = 0;
    float knots = parseDecimal(tail(s, p), read);
    p += read;
    if (charAt(s, p++) != ',') {
        return false;
    }
    const bool speedGiven = read > 0;
    float course = parseDecimal(tail(s, p), read);
    p += read;
    if (charAt(s, p++) != ',') {
        return false;
    }
    if (allDigits(s, p, 6)) {
        fix_->day = twoDigits(s, p);
        fix_->month = twoDigits(s, p + 2);
        fix_->year = 2000 + twoDigits(s, p + 4);
    } else {
        fix_->day = fix_->month = fix_->year = 0;
    }
    if (status != 'A' || latitude == kUnsetCoordinate || longitude == kUnsetCoordinate || knots < 0.0f) {
        return false;
    }
    fix_->rawLatitude = latitude;
    fix_->rawLongitude = longitude;
    // Some receivers leave the speed to their VTG sentence.
    fix_->rawSpeedKmh = speedGiven || vtgSpeedKmh_ < 0.0f ? knots * kKnotsToKmh : vtgSpeedKmh_;
    vtgSpeedKmh_ = -1.0f;
    fix_->rawHeading = toInt(course + 0.5f);
    return true;
}

void NmeaReceiver::parseGga(std::string_view s) {
    FieldReader fields(s);
    fields.skip(5);  // time, latitude and its letter, longitude and its letter
    std::string_view field = fields.next();
    const bool qualityGiven = isDigit(charAt(field, 0));
    const int quality = qualityGiven ? field[0] - '0' : 0;
    if (qualityGiven) {
        fix_->ggaQuality = quality;
    }
    field = fields.next();
    int32_t used = isDigit(charAt(field, 0)) ? toInt(parseDecimal(field)) : 0;
    if (used != fix_->satellitesUsed) {
        fix_->satellitesChanged = 1;
        fix_->satellitesUsed = used;
    }
    // Without GSA the fix mode comes from here: no fix for quality 0, a 3D fix
    // from four satellites, else 2D (also when the count is left empty).
    if (!gsaSeen_) {
        fix_->newQuality = quality == 0 ? 1 : used >= 4 ? GpsFix::kFix3D : GpsFix::kFix2D;
    }
    field = fields.next();
    if (!field.empty()) {
        fix_->hdop = parseDecimal(field);
    }
    field = fields.next();
    if (!field.empty()) {
        fix_->rawAltitude = parseDecimal(field);
    }
}

void NmeaReceiver::parseGsa(std::string_view s) {
    gsaSeen_ = true;
    FieldReader fields(s);
    fields.skip(1);  // mode
    std::string_view field = fields.next();
    fix_->newQuality = isDigit(charAt(field, 0)) ? field[0] - '0' : 1;

    // Non-empty fields in the twelve satellite and three dilution positions;
    // a field beyond them (the system id of newer receivers) is not a value.
    std::array<float, kGsaValues> values{};
    size_t count = 0;
    for (size_t position = 0; position < kGsaValues && fields.next(field); ++position) {
        if (!field.empty()) {
            values[count++] = parseDecimal(field);
        }
    }

    auto& satellites = fix_->satellites;
    fix_->snrSumUsed = 0;
    int usedWithSignal = 0;
    if (count >= 4) {
        for (int n = 1; n <= kMaxSatellite; ++n) {
            satellites[static_cast<size_t>(n)].listed = 0;
        }
        for (size_t i = 0; i < count - 3; ++i) {
            int32_t number = toInt(values[i]);
            if (number < 1 || number > kMaxSatellite) {
                continue;
            }
            GpsSatellite& satellite = satellites[static_cast<size_t>(number)];
            fix_->snrSumUsed += satellite.snr;
            satellite.used = 1;
            ++satellite.listed;
            if (satellite.snr > 0) {
                ++usedWithSignal;
            }
        }
    }
    if (correctSatelliteCount_) {
        correctSatelliteCount(usedWithSignal);
    }
    if (count >= 3) {
        fix_->pdop = values[count - 3];
        fix_->hdop = values[count - 2];
        fix_->vdop = values[count - 1];
    }
    int32_t sum = 0;
    for (int n = 1; n <= kMaxSatellite; ++n) {
        const GpsSatellite& satellite = satellites[static_cast<size_t>(n)];
        if (satellite.used != 0 || satellite.inView != 0) {
            sum += satellite.snr;
        }
    }
    fix_->snrSumAll = sum;
}

void NmeaReceiver::correctSatelliteCount(int usedWithSignal) {
    GpsFix& fix = *fix_;
    if (fix.satellitesChanged == 0 && fix.satellitesUsed != usedWithSignal) {
        fix.satellitesChanged = 1;
    }
    if ((fix.quality >= 3 && usedWithSignal < 4) || (fix.quality == 2 && usedWithSignal < 3)) {
        fix.newQuality = usedWithSignal >= 3 ? 2 : 1;
        fix.satellitesUsed = usedWithSignal;
        fix.satellitesChanged = 1;
    }
    if (fix.satellitesChanged == 1) {
        int counted = 0;
        for (int n = 1; n <= kMaxSatellite; ++n) {
            GpsSatellite& satellite = fix.satellites[static_cast<size_t>(n)];
            if (satellite.listed == 0 || satellite.snr == 0) {
                satellite.used = 0;
                satellite.listed = 0;
            } else if (satellite.used != 0) {
                ++counted;
            }
        }
        fix.satellitesUsed = counted;
        fix.satellitesChanged = 0;
    }
}

void NmeaReceiver::parseGsv(std::string_view s) {
    FieldReader fields(s);
    fields.skip(1);  // number of messages
    std::string_view field = fields.next();
    int index = isDigit(charAt(field, 0)) ? field[0] - '1' : 0;
    fix_->satellitesInView = leadingDigits(fields.next(), 2);
    if (index >= kGsvMessagesUsed) {
        return;
    }
    for (int block = 0; block < kGsvBlocks; ++block) {
        std::string_view number;
        std::string_view ratio;
        // A block counts only when its four fields are there.
        if (!fields.next(number) || (fields.skip(2), !fields.next(ratio))) {
            return;
        }
        int32_t satellite = isDigit(charAt(number, 0)) ? toInt(parseDecimal(number)) : 0;
        if (satellite >= 1 && satellite <= kMaxSatellite) {
            GpsSatellite& entry = fix_->satellites[static_cast<size_t>(satellite)];
            entry.inView = 1;
            entry.snr = leadingDigits(ratio, 2);
        }
    }
}

// "VTG,course,T,course,M,knots,N,km/h,K[,mode]" or the older
// "VTG,course,course,knots,km/h"; the km/h field wins. Mode N marks the
// values as not valid.
void NmeaReceiver::parseVtg(std::string_view s) {
    FieldReader fields(s);
    std::array<std::string_view, 9> values{};
    for (std::string_view& value : values) {
        if (!fields.next(value)) break;
    }
    const bool tagged = values[1] == "T";
    const std::string_view knots = tagged ? values[4] : values[2];
    const std::string_view kmh = tagged ? values[6] : values[3];
    if (tagged && values[8] == "N") return;
    if (isDigit(charAt(kmh, 0))) {
        vtgSpeedKmh_ = parseDecimal(kmh);
    } else if (isDigit(charAt(knots, 0))) {
        vtgSpeedKmh_ = parseDecimal(knots) * kKnotsToKmh;
    }
}

void NmeaReceiver::onFix() {
    if (!enabled_) {
        clearSatelliteInfo();
    }
    fix_->update();
}

void NmeaReceiver::setEnabled(bool on) {
    if (!on) {
        markReceiverLost();
    }
    enabled_ = on;
}

void NmeaReceiver::clearSatelliteInfo() {
    fix_->status = kGpsOff;
    fix_->newQuality = -1;
    fix_->satellitesUsed = 0;
    for (int n = 1; n <= kMaxSatellite; ++n) {
        fix_->satellites[static_cast<size_t>(n)] = GpsSatellite{};
    }
    fix_->rawSpeedKmh = 0.0f;
}

void NmeaReceiver::markReceiverLost() {
    fix_->status = kGpsOff;
    fix_->newQuality = -1;
    fix_->satellitesUsed = 0;
    for (int n = 1; n <= kMaxSatellite; ++n) {
        fix_->satellites[static_cast<size_t>(n)].snr = 0;
    }
    fix_->rawSpeedKmh = 0.0f;
    if (!enabled_) {
        clearSatelliteInfo();
        fix_->update();
    }
}

}  // namespace korvel
