/*
 * Turns a dialog id into a newly allocated search screen. The find menus are built from the whole
 * menu context, while the search dialogs get a smaller context made of the search host and the
 * dialog stack. The function neither shows the dialog nor keeps a pointer to it, so the caller has
 * to do both.
 */
#include "screens/search/SearchScreens.h"

#include "screens/ScreenId.h"
#include "screens/poi/OnlineSearchListDialog.h"
#include "screens/search/CoordinatesDialog.h"
#include "screens/search/FindMenus.h"
#include "screens/search/PostalCodeSearchDialog.h"
#include "screens/search/RecentDialog.h"
#include "screens/search/TownSearchDialog.h"

namespace korvel {

UIDialog* createSearchScreen(const MenuContext& context, SearchHost& search, PlacesMenuHost& places, int dialogId,
                             int mode) {
    switch (dialogId) {
        case kFindMenuDialog:
            return new FindMenuDialog(context, search, places);
        case kFindLocationDialog:
            return new FindLocationDialog(context, search);
        case kFindForItineraryDialog:
            return new FindForItineraryDialog(context, search);
        case kTownSearchDialog:
            // The mode goes to the search dialogs alone; the three menus above drop it. The null
            // pointers mean that a screen opened by id has no calling dialog to report or return
            // to.
            return new TownSearchDialog({search, context.stack}, uint32_t(mode), nullptr, nullptr);
        case kCoordinatesDialog:
            return new CoordinatesDialog({search, context.stack}, uint32_t(mode), nullptr, nullptr);
        case kPostalCodeSearchDialog:
            return new PostalCodeSearchDialog({search, context.stack}, uint32_t(mode), nullptr, nullptr);
        case kOnlineSearchListDialog:
            return new OnlineSearchListDialog({search, context.stack},
                                              {search.poi(), search.favourites(), context.stack}, uint32_t(mode));
        case kRecentDialog:
            return new RecentDialog({search, context.stack}, uint32_t(mode), nullptr, nullptr);
        default:
            return nullptr;
    }
}

}  // namespace korvel
