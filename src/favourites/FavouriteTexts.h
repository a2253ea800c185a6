// The language texts of the favourites store, each with the English text used
// while no language table answers it.
#pragma once

#include <string>

#include "core/io/AtomicFileWriter.h"

namespace korvel {

// Texts of language table 6 (messages) and table 4 (titles) the store uses.
enum FavouriteText : int {
    kTextHome = 11,
    kTextNotReadable = 224,
    kTextImporting = 226,
    kTextImported = 227,
    kTextCancelled = 228,
    kTextStoppedAfterStore = 230,
    kTextRebuilding = 231,
    kTextQueryFailed = 232,
    kTextExporting = 235,
    // The speed-camera imports' text 37 names a byte ("%d"); the favourites
    // name the line and what was wrong on it, through a "%s" of their own.
    kTextReadStopped = 595,
    kTextItineraryExists = 393,
    kTextNothingToImport = 407,
    // A file that could not be written ("%s" its name), and why.
    kTextNoSpaceLeft = 3000,
    kTextFolderNotWritable = 3001,
    kTextNoRegularFile = 3002,
    kTextFolderOutsideCard = 3003,
    kTextNotWritten = 3004,
    // Icons an import left out past its bound ("%d" of them, "%d" MB).
    kTextIconsPastBound = 3020,
    kTextIconLeftOut = 3101,
};

// Text 224 (the file cannot be used), then what kept the file at `path`
// from being written, with the file's name.
std::string notWrittenText(const std::string& path, AtomicFileWriter::Failure failure);

// Title texts of language table 4: the default categories.
enum CategoryTitleText : int {
    kTitlePersonal = 610,
    kTitleWork = 611,
    kTitleFriends = 612,
};

// Text of a language table, or the fallback while the table lacks it.
std::string languageText(int number, int table, const char* fallback);
// Text of table 6, or its built-in English text.
std::string messageText(int number);
// Text of table 4, or its built-in English text (the names of the default
// categories and groups); empty for an unknown number without a table.
std::string titleText(int number);

}  // namespace korvel
