/*
 * Finds the words of the favourites and itinerary screens by text number. A lookup asks the
 * language table for the number and hands over an English text for the case that the table has
 * none, taken from a constant list that is searched from front to back. The count texts build on
 * that lookup: a count of exactly one takes a finished text, any other count is put into a
 * pattern. Beyond the constant list nothing is kept between calls, so they may come in any order.
 */
#include "screens/favourites/FavouriteScreenTexts.h"

#include "core/text/SafeFormat.h"
#include "favourites/FavouriteTexts.h"

#include <utility>

namespace korvel {

std::string screenText(int number) {
    // The first entry with a matching number wins, so a second entry for a number already listed
    // would have no effect. Texts with %s or %d are patterns: whoever asks for one must supply
    // arguments that fit its placeholders, so changing a placeholder here means changing the
    // callers too. The numbers need not be sorted, because the search reads the entries one after
    // another.
    static const std::pair<int, const char*> english[] = {
        {kTextNavigateTo, "Navigate to"},
        {kTextFind, "Find"},
        {kTextAddress, "Address"},
        {kTextFavourites, "Favourites"},
        {kTextNavigate, "Navigate"},
        {kTextMapWide, "Map"},
        {kTextMapNarrow, "Map"},
        {kTextBackWide, "Back"},
        {kTextBackNarrow, "Back"},
        {kTextCancelWide, "Cancel"},
        {kTextCancelNarrow, "Cancel"},
        {kTextDone, "Done"},
        {kTextYes, "Yes"},
        {kTextNo, "No"},
        {kTextOk, "OK"},
        {kTextCancel, "Cancel"},
        {kTextEditFavourite, "Edit favourite"},
        {kTextNewFavourite, "New favourite"},
        {kTextAdd, "Add"},
        {kTextPhone, "Phone"},
        {kTextFax, "Fax"},
        {kTextCategory, "Category"},
        {kTextEmail, "E-mail"},
        {kTextWebPage, "Web page"},
        {kTextDescription, "Description"},
        {kTextName, "Name"},
        {kTextNameTaken, "The category already holds a favourite of this name."},
        {kTextEditCategory, "Edit category"},
        {kTextNewCategory, "New category"},
        {kTextDeleteCategory, "Delete this category and its favourites?"},
        {kTextCannotDelete, "This category cannot be deleted."},
        {kTextNoName, "Please enter a name."},
        {kTextCategoryExists, "A category of this name exists already."},
        {kTextMinimumScale, "Shown from"},
        {kTextMaximumScale, "Shown up to"},
        {kTextIcon, "Icon"},
        {kTextEdit, "Edit"},
        {kTextExportDefaultName, "favourites"},
        {kTextShowOnMap, "On the map"},
        {kTextDelete, "Delete"},
        {kTextImport, "Import"},
        {kTextEmptyReadOnly, "This category cannot be deleted.%sDelete its favourites?"},
        {kTextWorking, "Please wait: %s"},
        {kTextImageTooLarge, "The image is too large."},
        {kTextImageUnreadable, "The image cannot be read."},
        {kTextExport, "Export"},
        {kTextFavouriteCount, "%d favourites"},
        {kTextOneFavourite, "1 favourite"},
        {kTextWaypointCount, "%d waypoints"},
        {kTextOneWaypoint, "1 waypoint"},
        {kTextStandardIcon, "Standard icon"},
        {kTextMyFavourites, "My favourites"},
        {kTextOpen, "Open"},
        {kTextItineraries, "Itineraries"},
        {kTextNoItineraries, "No itineraries yet"},
        {kTextNewItinerary, "New itinerary"},
        {kTextDeleteItinerary, "Delete this itinerary?"},
        {kTextItineraryNamePrompt, "Itinerary"},
        {kTextItinerary, "Itinerary"},
        {kTextItineraryNoName, "Please give the itinerary a name."},
        {kTextItineraryNameTaken, "An itinerary of this name exists already."},
        {kTextUnnamedItinerary, "New itinerary"},
        {kTextMoveDown, "Move down"},
        {kTextMoveUp, "Move up"},
        {kTextAddAbove, "Add above"},
        {kTextAddBelow, "Add below"},
        {kTextAddAboveHint, "A waypoint before this one"},
        {kTextAddBelowHint, "A waypoint after this one"},
        {kTextNoWaypoints, "No waypoints yet: add one from the menu."},
        {kTextDeleteWaypoint, "Delete this waypoint?"},
        {kTextSave, "Save"},
        {kTextLeaveUnsaved, "Leave without saving the changes?"},
        {kTextMarkVisited, "Visited"},
        {kTextMarkNotVisited, "Not visited"},
        {kTextContinueChanged, "Go on with the changed itinerary?"},
        {kTextAllReached, "Every waypoint is reached. End the itinerary?"},
        {kTextNextDestination, "Next destination"},
        {kTextNavigateItinerary, "Navigate"},
        {kTextEmptyItinerary, "The itinerary has no waypoints."},
        {kTextViewOnMap, "On the map"},
        {kTextNoNameGiven, "Please give the favourite a name."},
        {kTextNoCategorySelected, "Choose a category to export."},
        {kTextCategoryEmpty, "The category holds no favourites."},
        {kTextNotStored, "The change could not be stored. Please free some storage space and try again."},
        {kTextCategoryNamePrompt, "category name"},
        {kTextConnectionError, "HTTP connection error!"},
        {kTextPleaseWait, "Please wait..."},
        {kTextSendBySms, "Send by SMS"},
        {kTextPublish, "Publish"},
        {kTextPublishQuestion, "Publish the category %s in the community?"},
        {kTextCommunityFailed, "The community service could not do this."},
        {kTextSending, "Sending to the community service..."},
        {kTextAccountNeeded, "This needs a community account.%sRegister now?"},
        {kTextDownloadNotStarted, "The download could not start."},
        {kTextShareQuestion, "To be sent by SMS, the category is published for a limited time.%sPublish it now?"},
        {kTextPublished, "The category is published."},
        {kTextSharedForATime, "shared for a time"},
        {kTextSharedUntil, "until %s"},
        {kTextPublishedByYou, "published by you"},
        {kTextPublishedBy, "by %s"},
        {kTextPublishedOn, "on %s"},
        {kTextMediaQuestion, "The category has an icon of its own.%sSend the icon too?"},
        {kTextPublishedForSharing, "The category is published for a limited time: the SMS can be sent."},
    };
    // Compares numbers and not texts, since several numbers share one text: 68 and 84 both give
    // "Map". For kTextDelete the loop stops at the entry 208 and passes "Delete" on as the
    // fallback.
    for (const auto& [key, text] : english) {
        if (key == number) return languageText(number, 6, text);
    }
    // A number without an English text is still asked for in table 6, with an empty fallback.
    return languageText(number, 6, "");
}

namespace {

// Takes two text numbers, not texts. Only the count 1 uses the singular; zero takes the plural
// pattern as well, so 0 reads "0 favourites" and 5 reads "5 favourites" in English.
std::string countText(int32_t count, int one, int many) {
    // The singular text is complete in itself and has no placeholder, so it skips the formatting.
    if (count == 1) return screenText(one);
    return safeFormat(screenText(many), {count});
}

}  // namespace

// Chooses between the texts 1 favourite and %d favourites; a translation has to keep the %d in the
// second one, or the number is lost.
std::string favouriteCountText(int32_t count) {
    return countText(count, kTextOneFavourite, kTextFavouriteCount);
}

// Works like favouriteCountText with the waypoint pair: 1 gives "1 waypoint", 3 gives "3
// waypoints".
std::string waypointCountText(int32_t count) {
    return countText(count, kTextOneWaypoint, kTextWaypointCount);
}

}  // namespace korvel
