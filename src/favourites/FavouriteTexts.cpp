/*
 * Looks up texts by number in the language tables and falls back to built-in English ones.
 * Messages and titles both go through languageText(), which decides whether a table's answer is
 * usable; the message for a failed write and a category's title are built on top of them.
 */
#include "favourites/FavouriteTexts.h"

#include <cstring>
#include <utility>

#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "favourites/CategoryRecord.h"

namespace korvel {

std::string languageText(int number, int table, const char* fallback) {
    const char* text = getString(number, table);
    // Null is tested first because strcmp would read through it. An empty text counts as missing
    // too, so a blank table entry gives way to the fallback, which must not be null itself.
    if (text == nullptr || std::strcmp(text, LanguageTable::kMissingText) == 0 || *text == '\0') {
        return fallback;
    }
    return text;
}

std::string messageText(int number) {
    static const std::pair<int, const char*> defaults[] = {
        {kTextHome, "Home"},
        {kTextNotReadable, "The file cannot be read."},
        {kTextImporting, "Importing..."},
        {kTextImported, "Import finished."},
        {kTextCancelled, "Cancelled."},
        {kTextStoppedAfterStore, "The import stopped; what was read is stored."},
        {kTextRebuilding, "Updating categories..."},
        {kTextQueryFailed, "the favourites could not be read"},
        {kTextExporting, "Exporting..."},
        {kTextReadStopped, "Reading stopped: %s"},
        {kTextItineraryExists, "An itinerary of this name exists already."},
        {kTextNothingToImport, "The file holds nothing to import."},
        {kTextNoSpaceLeft, "%s cannot be written: there is no space left."},
        {kTextFolderNotWritable, "%s cannot be written: its folder is not writable."},
        {kTextNoRegularFile, "%s cannot be written: it is no regular file."},
        {kTextFolderOutsideCard, "%s cannot be written: its folder leads outside the card."},
        {kTextNotWritten, "%s cannot be written."},
        {kTextIconsPastBound, "The icons of %d categories were left out: one import stores at most %d MB of icons."},
        {kTextIconLeftOut, "The icon of \"%s\" was left out: it is larger than %d KB."},
    };
    for (const auto& [key, text] : defaults) {
        if (key == number) {
            return languageText(number, 6, text);
        }
    }
    // A number without a default still asks the table, and gives an empty text when the table
    // lacks it.
    return languageText(number, 6, "");
}

std::string notWrittenText(const std::string& path, AtomicFileWriter::Failure failure) {
    using Failure = AtomicFileWriter::Failure;
    // A failure without a text of its own gets the general one, kTextNotWritten.
    const int cause = failure == Failure::NoSpace       ? kTextNoSpaceLeft
                      : failure == Failure::NotWritable ? kTextFolderNotWritable
                      : failure == Failure::NotRegular  ? kTextNoRegularFile
                      : failure == Failure::Outside     ? kTextFolderOutsideCard
                                                        : kTextNotWritten;
    // The message shows the part after the last slash, or the whole path when it has none. For
    // "/card/a.xml" and a full disk, the English second line is "a.xml cannot be written: there is
    // no space left."
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return messageText(kTextNotReadable) + "<br>" + safeFormat(messageText(cause), {name});
}

std::string titleText(int number) {
    switch (number) {
        case kTitlePersonal:
            return languageText(number, 4, "Personal");
        case kTitleFriends:
            return languageText(number, 4, "Friends");
        case kTitleWork:
            return languageText(number, 4, "Work");
        default:
            return languageText(number, 4, "");
    }
}

std::string CategoryRecord::title() const {
    // A resourceID of 0 means there is no language text to ask for. Without a table, 611 gives
    // "Work" whatever the name says, while an unknown number gives an empty title and falls
    // through to the name.
    if (resourceID != 0) {
        std::string text = titleText(resourceID);
        if (!text.empty()) {
            return text;
        }
    }
    return name;
}

}  // namespace korvel
