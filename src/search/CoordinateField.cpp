/*
 * Edits one coordinate as typed text and keeps an angle in step with it. The text is a hemisphere
 * letter followed by degrees, minutes and seconds, each closed by its mark. handleKey() routes
 * keys to the editing methods, which refuse input that breaks this shape. A digit or a deletion
 * recomputes the angle, then the format, then the separators offered next; a separator alone
 * changes none of these.
 */
#include "search/CoordinateField.h"

#include <cctype>
#include <cstdlib>

namespace korvel {
namespace {

constexpr char kDegreeMark = '*';
constexpr char kMinuteMark = '\'';
constexpr char kSecondMark = '"';
constexpr char kDecimalPoint = '.';
constexpr const char* kHemisphereLetters = "NSEW";
constexpr const char* kDegreeSign = "\xC2\xB0";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whole digits a section may hold: 3 for a limit of 180, 2 for 90 or 59.
int digitsOf(int limit) {
    return limit >= 100 ? 3 : 2;
}

}  // namespace

CoordinateField::CoordinateField(Kind kind, int32_t format) : kind_(kind) {
    angle_.setAxis(kind == Latitude ? GeoAngle::Latitude : GeoAngle::Longitude);
    angle_.setFormat(format);
    reset(true);
}

char CoordinateField::hemisphereLetter(int index) const {
    return kHemisphereLetters[index];
}

// Back to the bare first letter, N or E, with a zero angle. The letter is never missing, so the
// other methods may read text_[0].
void CoordinateField::reset(bool fresh) {
    text_.assign(1, hemisphereLetter(kind_ == Latitude ? 0 : 2));
    angle_.setDegrees(0);
    fresh_ = fresh;
    refreshChoices();
}

bool CoordinateField::endsWithDigit() const {
    return !text_.empty() && isDigit(text_.back());
}

// Reads the number in [from, to), skipping other characters; npos as the end means the rest of the
// text. A scale of 0 means no point yet: "12.5" gives 12, then the scale drops to 0.1 and adds
// 0.5.
double CoordinateField::sectionValue(size_t from, size_t to) const {
    double value = 0, scale = 0;
    for (size_t i = from; i < to && i < text_.size(); ++i) {
        const char c = text_[i];
        if (c == kDecimalPoint) {
            scale = 1;
        } else if (isDigit(c)) {
            if (scale > 0) {
                scale /= 10;
                value += (c - '0') * scale;
            } else {
                value = value * 10 + (c - '0');
            }
        }
    }
    return value;
}

double CoordinateField::degreesValue() const {
    return sectionValue(1, text_.find(kDegreeMark));
}

// Turns the text into signed degrees: N12*30'36" is 12 + 30/60 + 36/3600 = 12.51, and with S it is
// -12.51. Zero is not negated, and the format is put back after the value is set.
void CoordinateField::update() {
    const size_t deg = text_.find(kDegreeMark);
    const size_t min = text_.find(kMinuteMark);
    const size_t sec = text_.find(kSecondMark);
    double value = sectionValue(1, deg);
    if (deg != std::string::npos) value += sectionValue(deg + 1, min) / 60;
    if (min != std::string::npos) value += sectionValue(min + 1, sec) / 3600;
    if (value != 0 && (text_[0] == 'S' || text_[0] == 'W')) value = -value;
    const int32_t format = angle_.format();
    angle_.setDegrees(value);
    angle_.setFormat(format);
}

// The format follows the last section that has content: N12 and N12* are decimal degrees, N12*3
// and N12*30' decimal minutes, N12*30'5 minutes and seconds. A mark at the end does not count yet,
// which matches appendSeparator() leaving the format alone.
void CoordinateField::detectFormat() {
    const size_t deg = text_.find(kDegreeMark);
    const size_t min = text_.find(kMinuteMark);
    int32_t format = GeoAngle::DecimalMinutes;
    if (deg == std::string::npos || (deg + 1 == text_.size() && !holds(kMinuteMark) && !holds(kSecondMark)))
        format = GeoAngle::DecimalDegrees;
    else if (min != std::string::npos && min + 1 < text_.size())
        format = GeoAngle::MinutesSeconds;
    angle_.setFormat(format);
}

// Sets the two characters cycleSeparator() alternates between: the hemisphere letters while the
// text is a lone letter, otherwise the point and the first mark not yet used. For N12*3 these are
// the point and the minute mark; 0 means no mark is left.
void CoordinateField::refreshChoices() {
    choiceIndex_ = -1;
    if (text_.size() == 1) {
        const int first = kind_ == Latitude ? 0 : 2;
        choices_[0] = hemisphereLetter(first);
        choices_[1] = hemisphereLetter(first + 1);
        return;
    }
    choices_[0] = kDecimalPoint;
    choices_[1] = 0;
    for (char c : {kDegreeMark, kMinuteMark, kSecondMark})
        if (!holds(c)) {
            choices_[1] = c;
            break;
        }
}

void CoordinateField::appendDigit(int digit) {
    if (digit < 0 || digit > 9 || text_.size() >= kMaxText) return;
    const bool decimals = holds(kDecimalPoint);
    // No digit follows a separator typed after a decimal part.
    if (decimals && text_.size() > 1 && !endsWithDigit() && text_.back() != kDecimalPoint) return;
    // At the full limit no minutes or fractions may follow, and the second mark ends the input.
    if (degreesValue() == limit() || holds(kSecondMark)) return;
    size_t start = 1;
    int sectionLimit = limit(), maxDecimals = 6;
    const bool typingDegrees = !holds(kDegreeMark);
    if (!typingDegrees) {
        // The section being typed starts after the last mark; decimals are capped at 6 for
        // degrees, 4 for minutes and 2 for seconds.
        start = (holds(kMinuteMark) ? text_.find(kMinuteMark) : text_.find(kDegreeMark)) + 1;
        sectionLimit = 59;
        maxDecimals = holds(kMinuteMark) ? 2 : 4;
    }
    const std::string section = text_.substr(start);
    const size_t point = section.find(kDecimalPoint);
    if (!decimals) {
        if (static_cast<int>(section.size()) >= digitsOf(sectionLimit)) return;
        // Checks the value the digit would produce: with a limit of 90, a 1 after 9 gives 91 and
        // is refused, as is a 0 after 6 in minutes.
        if (sectionValue(start, text_.size()) * 10 + digit > sectionLimit) return;
        if (typingDegrees && digit == 0 && !section.empty() && section[0] == '0') return;
    } else if (point == std::string::npos || static_cast<int>(section.size() - point - 1) >= maxDecimals) {
        return;
    }
    text_.push_back(static_cast<char>('0' + digit));
    update();
    detectFormat();
    refreshChoices();
}

// Adds a mark or the point at most once, and only after a digit. The format tells which section is
// open, so a minute mark, for example, needs decimal minutes.
void CoordinateField::appendSeparator(char c) {
    if (text_.size() < 2 || !endsWithDigit() || holds(c) || text_.size() >= kMaxText) return;
    const int32_t format = angle_.format();
    switch (c) {
        case kDegreeMark:
            if (format != GeoAngle::DecimalDegrees) return;
            break;
        case kMinuteMark:
            if (format != GeoAngle::DecimalMinutes) return;
            break;
        case kSecondMark:
            if (format != GeoAngle::MinutesSeconds) return;
            break;
        case kDecimalPoint:
            if (format == GeoAngle::DecimalDegrees && degreesValue() >= limit()) return;
            break;
        default:
            return;
    }
    text_.push_back(c);
}

// Steps through the offered separators with one key. After a digit the choice is appended; after a
// separator it replaces that one, so N12 becomes N12. and then N12* on the next press.
void CoordinateField::cycleSeparator() {
    if (text_.size() == 1) {
        toggleHemisphere();
        return;
    }
    if (holds(kDecimalPoint) && holds(kDegreeMark) && holds(kMinuteMark) && holds(kSecondMark)) return;
    choiceIndex_ = (choiceIndex_ + 1) % 2;
    char choice = choices_[choiceIndex_];
    // Degrees at the limit take no fraction, so the mark is offered in place of the point.
    if (angle_.format() == GeoAngle::DecimalDegrees && degreesValue() == limit() && choice == kDecimalPoint)
        choice = choices_[1];
    if (choice == 0) return;
    if (endsWithDigit()) {
        if (choice == kDecimalPoint && holds(kDecimalPoint)) choice = choices_[1];
        if (choice != 0 && !holds(choice)) appendSeparator(choice);
        return;
    }
    if (!holds(choice)) text_.back() = choice;
}

void CoordinateField::cycleFormat() {
    angle_.setFormat((angle_.format() + 1) % 3);
    // The text is rebuilt from the angle, so later edits continue on the converted form, cut to
    // the length limit.
    text_ = angle_.formatStarred().substr(0, kMaxText);
    refreshChoices();
}

void CoordinateField::deleteLast() {
    if (!text_.empty()) text_.pop_back();
    if (text_.empty()) {
        // Deleting the letter itself restores the default one, so S becomes N.
        reset(false);
        return;
    }
    update();
    detectFormat();
    refreshChoices();
}

void CoordinateField::setHemisphere(int index) {
    const int first = kind_ == Latitude ? 0 : 2;
    if (index != first && index != first + 1) return;
    text_[0] = hemisphereLetter(index);
    if (text_.size() > 1) update();
    if (text_.size() == 1) refreshChoices();
}

void CoordinateField::toggleHemisphere() {
    const int first = kind_ == Latitude ? 0 : 2;
    setHemisphere(text_[0] == hemisphereLetter(first) ? first + 1 : first);
}

// Swaps each internal one-byte mark for the two-byte UTF-8 degree sign, so byte positions here
// differ from those in text_.
std::string CoordinateField::display() const {
    std::string out;
    for (char c : text_) {
        if (c == kDegreeMark)
            out += kDegreeSign;
        else
            out.push_back(c);
    }
    return out;
}

// Deletion happens on the release of the key, all other editing on the press. True means the key
// was used.
bool CoordinateField::handleKey(int key, bool press) {
    if (!press) {
        if (key != kBackspaceKey && key != kDeleteKey) return false;
        deleteLast();
        return true;
    }
    const char c = static_cast<char>(key);
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool ownLetter = kind_ == Latitude ? (lower == 'n' || lower == 's') : (lower == 'e' || lower == 'w');
    bool justReset = false;
    const bool resetKey = isDigit(c) || std::string_view("*'\".Cc+-# ").find(c) != std::string_view::npos ||
                          key == kBackspaceKey || key == kDeleteKey || ownLetter;
    // On a fresh field the first such key clears the old content. A key that also toggles or
    // cycles then stops at the reset, while digits, marks and letters go on to be entered.
    if (fresh_ && key >= 0 && key < 256 && resetKey) {
        reset(false);
        justReset = true;
    }
    // Returns justReset, so a key outside the typed range still counts as used if it cleared the
    // field.
    if (key < 32 || key > 119) return justReset;
    if (isDigit(c)) {
        appendDigit(c - '0');
    } else if (c == kDegreeMark || c == kMinuteMark || c == kSecondMark) {
        appendSeparator(c);
    } else if (c == '.' || c == ':') {
        appendSeparator(kDecimalPoint);
    } else if (c == '#') {
        if (!justReset) cycleSeparator();
    } else if (c == ' ' || c == '+' || c == '-') {
        if (!justReset) toggleHemisphere();
    } else if (c == 'f') {
        cycleFormat();
    } else if (ownLetter) {
        setHemisphere(static_cast<int>(std::string_view(kHemisphereLetters).find(static_cast<char>(std::toupper(c)))));
    } else if (c == 'C' || c == 'c' || c == '\\') {
        reset(false);
    } else {
        return justReset;
    }
    return true;
}

}  // namespace korvel
