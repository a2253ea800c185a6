/*
 * Answers the community screens' requests by passing them to the stores, maps, dialogs and
 * messaging reached through ports_. The wings are held by reference and their pointers are tested
 * at the call, so a part that is absent yields null, an empty string, kNoCountry or no action.
 * Dialogs made for a caller are returned without being shown, while the account menu is put on the
 * stack here.
 */
#include "app/AppCommunityHost.h"

#include "app/AppMenuHost.h"
#include "app/AppWings.h"
#include "app/BootThread.h"
#include "geometry/LocationMessage.h"
#include "mapdata/MapRegistry.h"
#include "screens/ScreenId.h"
#include "screens/favourites/FavouritesListDialog.h"
#include "screens/menus/MainMenuDialog.h"
#include "screens/menus/MyKorvelMenuDialog.h"
#include "screens/search/CountriesDialog.h"
#include "ui/DialogStack.h"

namespace korvel {

namespace {

// The favourites list's mode that shows one category.
constexpr int kCategoryMode = 3;
// The country list's mode for the community browser: the countries of the
// maps that are open.
constexpr uint32_t kCommunityCountries = 2;

}  // namespace

CommunityClient* AppCommunityHost::client() {
    return ports_.stores.community.get();
}

uint16_t AppCommunityHost::currentCountry() {
    return ports_.maps.registry ? ports_.maps.registry->currentCountry : kNoCountry;
}

std::string AppCommunityHost::countryCode(uint16_t country) {
    return ports_.maps.registry ? ports_.maps.registry->countryAlpha3(country) : std::string();
}

UIDialog* AppCommunityHost::createCountryChooser() {
    DialogStack* stack = ports_.screens.dialogStack.get();
    return stack != nullptr ? new CountriesDialog({ports_.search, *stack}, kCommunityCountries, kCommunityDialog)
                            : nullptr;
}

FavouritesDB* AppCommunityHost::favourites() {
    return ports_.stores.favourites.get();
}

void AppCommunityHost::postJob(WorkerJob job) {
    postOrRun(ports_.platform.bootThread.get(), std::move(job));
}

UIDialog* AppCommunityHost::createCategoryList(int32_t categoryId) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    return stack != nullptr
               ? new FavouritesListDialog({ports_.favourites, *stack}, categoryId, kCategoryMode, nullptr, nullptr)
               : nullptr;
}

// Only the bare pointer is kept, and AppEventHandler calls through it when a connection fails. A
// pane must therefore be replaced here, or reset with null, before it is destroyed.
void AppCommunityHost::setDownloadPane(UIDialog* pane) {
    ports_.screens.downloadListener = pane;
}

// The main menu is shown beneath the account menu, so closing the latter leads back to it and not
// to the community screen, which closeToRoot has removed.
void AppCommunityHost::showAccountMenu() {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) {
        return;
    }
    stack->closeToRoot();
    AppMenuHost& menus = ports_.menus;
    const MenuContext context{menus, *stack};
    stack->show(new MainMenuDialog(context));
    stack->show(new MyKorvelMenuDialog(context, menus, menus));
}

bool AppCommunityHost::canSendMessages() {
    return ports_.platform.messaging != nullptr && ports_.platform.messaging->isSmsAvailable();
}

// Tests only that messaging exists, not that SMS is available; canSendMessages answers that.
void AppCommunityHost::shareCategory(uint32_t serverId, const std::string& name, uint32_t expires) {
    if (ports_.platform.messaging) {
        buildCategoryMessage(ports_.platform.messaging.get(), serverId, name, expires);
    }
}

}  // namespace korvel
