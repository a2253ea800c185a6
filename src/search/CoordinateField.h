// The text grammar of a coordinate entry field: a latitude or longitude
// typed key by key as degrees, degrees and minutes, or degrees, minutes and
// seconds, each keystroke checked against the ranges, and the text turned
// into an angle. The text starts with the hemisphere letter; "*" ends the
// degrees, "'" the minutes, '"' the seconds, "." starts decimals. The screen
// around it draws display() and forwards its keys to handleKey.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/GeoAngle.h"

namespace korvel {

class CoordinateField {
public:
    enum Kind { Latitude = 0, Longitude = 1 };
    // Key codes of the delete keys (acted on when released).
    static constexpr int kBackspaceKey = 14;
    static constexpr int kDeleteKey = 15;
    static constexpr size_t kMaxText = 29;

    CoordinateField(Kind kind, int32_t format);

    // A key pressed (press true) or released; false when the field ignored it.
    bool handleKey(int key, bool press);

    // Text back to the default hemisphere letter (N, E), value 0.
    void reset(bool fresh);
    void setHemisphere(int index);
    void toggleHemisphere();
    void appendDigit(int digit);
    void appendSeparator(char c);
    void cycleSeparator();
    void cycleFormat();
    void deleteLast();

    // The value in world units (600000 per degree); south and west negative.
    int32_t value() const { return angle_.units(); }
    double degrees() const { return angle_.degrees(); }
    const std::string& text() const { return text_; }
    // The text with the degree sign for "*".
    std::string display() const;
    int32_t format() const { return angle_.format(); }
    const GeoAngle& angle() const { return angle_; }
    bool fresh() const { return fresh_; }
    // The two characters the "#" key offers (0: none).
    char separatorChoice(int i) const { return choices_[i]; }

private:
    struct Section {
        size_t start = 0, end = 0;  // the section's characters after its opening separator
    };
    int limit() const { return kind_ == Latitude ? 90 : 180; }
    bool holds(char c) const { return text_.find(c) != std::string::npos; }
    bool endsWithDigit() const;
    // The number written in text_[from, to) (digits and one ".").
    double sectionValue(size_t from, size_t to) const;
    double degreesValue() const;
    void update();
    void detectFormat();
    void refreshChoices();
    char hemisphereLetter(int index) const;

    Kind kind_;
    GeoAngle angle_;
    std::string text_;
    bool fresh_ = true;
    char choices_[2] = {0, 0};
    int choiceIndex_ = -1;
};

}  // namespace korvel
