// The texts of the favourites and itinerary screens: language table 6 by
// number, each with the English text shown while the table lacks it.
#pragma once

#include <string>

namespace korvel {

enum FavouriteScreenText : int {
    kTextNavigateTo = 17,
    kTextFind = 18,
    kTextAddress = 19,
    kTextFavourites = 23,
    kTextNavigate = 52,
    kTextMapWide = 68,
    kTextMapNarrow = 84,
    kTextBackWide = 79,
    kTextBackNarrow = 80,
    kTextCancelWide = 81,
    kTextCancelNarrow = 82,
    kTextDone = 83,
    kTextYes = 94,
    kTextNo = 95,
    kTextOk = 96,
    kTextCancel = 97,
    kTextEditFavourite = 70,
    kTextNewFavourite = 73,
    kTextAdd = 114,
    kTextPhone = 115,
    kTextFax = 116,
    kTextCategory = 117,
    kTextEmail = 119,
    kTextWebPage = 120,
    kTextDescription = 121,
    kTextName = 122,
    kTextNameTaken = 124,
    kTextEditCategory = 125,
    kTextNewCategory = 126,
    kTextDeleteCategory = 128,
    kTextCannotDelete = 129,
    kTextNoName = 130,
    kTextCategoryExists = 131,
    kTextMinimumScale = 133,
    kTextMaximumScale = 134,
    kTextIcon = 135,
    kTextEdit = 138,
    kTextExportDefaultName = 165,
    kTextShowOnMap = 173,
    kTextDelete = 208,
    kTextImport = 211,
    kTextEmptyReadOnly = 213,
    kTextWorking = 218,
    kTextImageTooLarge = 223,
    kTextImageUnreadable = 224,
    kTextExport = 234,
    kTextFavouriteCount = 307,
    kTextMyFavourites = 309,
    kTextOpen = 320,
    kTextItineraries = 336,
    kTextNoItineraries = 355,
    kTextNewItinerary = 359,
    kTextDeleteItinerary = 356,
    kTextNoNameGiven = 394,
    kTextNoCategorySelected = 405,
    kTextCategoryEmpty = 406,
    kTextCategoryNamePrompt = 583,
};

// Text of table 6, or its English text; empty for a number without one.
std::string screenText(int number);

}  // namespace korvel
