#include "screens/favourites/FavouriteScreenTexts.h"

#include "favourites/FavouriteTexts.h"

#include <utility>

namespace korvel {

std::string screenText(int number) {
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
        {kTextMyFavourites, "My favourites"},
        {kTextOpen, "Open"},
        {kTextItineraries, "Itineraries"},
        {kTextNoItineraries, "No itineraries yet"},
        {kTextNewItinerary, "New itinerary"},
        {kTextDeleteItinerary, "Delete this itinerary?"},
        {kTextNoNameGiven, "Please give the favourite a name."},
        {kTextNoCategorySelected, "Choose a category to export."},
        {kTextCategoryEmpty, "The category holds no favourites."},
        {kTextCategoryNamePrompt, "category name"},
    };
    for (const auto& [key, text] : english) {
        if (key == number) return languageText(number, 6, text);
    }
    return languageText(number, 6, "");
}

}  // namespace korvel
