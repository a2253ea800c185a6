// The process-wide error log ("fileReaderErrors.txt" in the data folder):
// one line per entry, stamped with the local time.
#pragma once

#include <string_view>

namespace korvel {

// Opens (creating when missing) and appends to the log; false when a log is
// open already or the file cannot be opened.
bool openErrorLog(std::string_view path);
// Writes "(d/m/y h:m:s) text" as one line (a line end is added when the text
// has none) in one write and flushes; false when no log is open or the write
// fails.
bool logErrorLine(std::string_view text);
// Flushes and closes the log; false when none was open.
bool closeErrorLog();

}  // namespace korvel
