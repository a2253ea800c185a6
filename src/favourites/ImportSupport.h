// Small pieces the favourites readers share: element names compared the way
// the exchange formats allow, numbers read whatever the locale, texts made
// UTF-8, and the progress record's messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

class CharTable;
class ProgressJob;

// The name equals the expected one without case, or is a non-empty prefix
// of it (the exchange format's rule).
bool namesMatch(std::string_view name, std::string_view expected);

// The text without the blanks (spaces and tabs) at its ends.
std::string_view blanksTrimmed(std::string_view text);

// The leading decimal digits (with an optional "-") as a number; 0 without.
int64_t leadingNumber(std::string_view text);

// A decimal number with "." as its point, whatever the locale; blanks around
// it are allowed. False when the text does not start with one.
bool parseDecimal(std::string_view text, double& out, std::size_t* used = nullptr);

// A text that is valid UTF-8 stays; any other is read as 8-bit text through
// the table (ISO-8859-1 when the table is empty).
std::string textAsUtf8(std::string_view text, const CharTable& table);
bool isValidUtf8(std::string_view text);

// The character set of a favourites file of an earlier version, by its name.
std::string charsetForFileName(std::string_view name);
// Files of the data folder that are no favourites (settings, feeds).
bool isSkippedConversionFile(std::string_view name);

// position * 100 / size into the job (nothing without a job or size).
void reportProgress(ProgressJob* job, int64_t position, int64_t size);
// Sets the message and the done flag.
void finishJob(ProgressJob* job, const std::string& message);
// The "reading stopped" message naming why.
std::string stoppedText(std::string_view reason);
// "line N: " before a reason found on that line.
std::string onLine(int64_t line, std::string_view reason);

// Why a coordinate of a place read from a file cannot be one ("latitude 95
// is out of range", "longitude nan is no number"); empty when it can. axis
// is "latitude" (at most 90 degrees either way) or "longitude" (180).
std::string coordinateFault(std::string_view axis, std::string_view text, bool isNumber, double degrees);

}  // namespace korvel
