#include "main/ProgramCommunity.h"

#include "app/Application.h"
#include "geometry/LocationMessage.h"
#include "mapdata/MapRegistry.h"
#include "screens/favourites/FavouritesListDialog.h"
#include "screens/menus/MainMenuDialog.h"
#include "screens/menus/MyKorvelMenuDialog.h"
#include "ui/DialogStack.h"

namespace korvel {

namespace {

// The favourites list's mode that shows one category.
constexpr int kCategoryMode = 3;

}  // namespace

ProgramCommunity::ProgramCommunity(Application& app) : app_(app) {
    setCommunityHost(this);
}

ProgramCommunity::~ProgramCommunity() {
    setCommunityHost(nullptr);
}

CommunityClient* ProgramCommunity::client() {
    return app_.stores.community.get();
}

uint16_t ProgramCommunity::currentCountry() {
    return app_.maps.registry ? app_.maps.registry->currentCountry : kNoCountry;
}

std::string ProgramCommunity::countryCode(uint16_t country) {
    return app_.maps.registry ? app_.maps.registry->countryAlpha3(country) : std::string();
}

UIDialog* ProgramCommunity::createCategoryList(int32_t categoryId) {
    DialogStack* stack = app_.dialogStack();
    if (stack == nullptr) return nullptr;
    return new FavouritesListDialog({app_.favourites(), *stack}, categoryId, kCategoryMode, nullptr, nullptr);
}

void ProgramCommunity::showAccountMenu() {
    DialogStack* stack = app_.dialogStack();
    if (stack == nullptr) {
        return;
    }
    stack->closeToRoot();
    const MenuContext context{app_.menus(), *stack};
    stack->show(new MainMenuDialog(context));
    stack->show(new MyKorvelMenuDialog(context));
}

bool ProgramCommunity::canSendMessages() {
    return app_.platform.messaging != nullptr && app_.platform.messaging->isSmsAvailable();
}

void ProgramCommunity::shareCategory(uint32_t serverId, const std::string& name, uint32_t expires) {
    if (app_.platform.messaging) {
        buildCategoryMessage(app_.platform.messaging.get(), serverId, name, expires);
    }
}

}  // namespace korvel
