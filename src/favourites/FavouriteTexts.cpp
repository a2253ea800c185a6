#include "favourites/FavouriteTexts.h"

#include <cstring>
#include <utility>

#include "core/text/LanguageTable.h"
#include "favourites/CategoryRecord.h"

namespace korvel {

std::string languageText(int number, int table, const char* fallback) {
    const char* text = getString(number, table);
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
    };
    for (const auto& [key, text] : defaults) {
        if (key == number) {
            return languageText(number, 6, text);
        }
    }
    return languageText(number, 6, "");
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
    if (resourceID != 0) {
        std::string text = titleText(resourceID);
        if (!text.empty()) {
            return text;
        }
    }
    return name;
}

}  // namespace korvel
