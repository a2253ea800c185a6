#include "screens/search/SearchScreens.h"

#include "screens/ScreenId.h"
#include "screens/poi/OnlineSearchListDialog.h"
#include "screens/search/CoordinatesDialog.h"
#include "screens/search/FindMenus.h"
#include "screens/search/PostalCodeSearchDialog.h"
#include "screens/search/RecentDialog.h"
#include "screens/search/TownSearchDialog.h"

namespace korvel {

UIDialog* createSearchScreen(const MenuContext& context, int dialogId, int mode) {
    switch (dialogId) {
        case kFindMenuDialog:
            return new FindMenuDialog(context);
        case kFindLocationDialog:
            return new FindLocationDialog(context);
        case kFindForItineraryDialog:
            return new FindForItineraryDialog(context);
        case kTownSearchDialog:
            return new TownSearchDialog(uint32_t(mode), nullptr, nullptr);
        case kCoordinatesDialog:
            return new CoordinatesDialog(uint32_t(mode), nullptr, nullptr);
        case kPostalCodeSearchDialog:
            return new PostalCodeSearchDialog(uint32_t(mode), nullptr, nullptr);
        case kOnlineSearchListDialog:
            return new OnlineSearchListDialog(uint32_t(mode));
        case kRecentDialog:
            return new RecentDialog(uint32_t(mode), nullptr, nullptr);
        default:
            return nullptr;
    }
}

}  // namespace korvel
