#include "main/ProgramFavourites.h"

#include "app/Application.h"
#include "favourites/FavouritesDB.h"
#include "screens/favourites/FavouriteEditorDialog.h"
#include "screens/favourites/FavouritesCategoriesDialog.h"
#include "screens/favourites/FavouritesListDialog.h"
#include "ui/DialogStack.h"

namespace korvel {

ProgramFavourites::ProgramFavourites(Application& app) : app_(app), host_(app) {
    setFavouritesHost(&host_);
    setPoiHost(&host_);
    // The companions' launch action 2: every favourite, to navigate to.
    app.bootServices.favouritesList = [this](Application&) {
        FavouritesDB* store = host_.store();
        DialogStack* stack = app_.dialogStack();
        if (store == nullptr || stack == nullptr || store->countUserFavourites(0) == 0) return false;
        stack->show(FavouritesListDialog::create());
        return true;
    };
}

ProgramFavourites::~ProgramFavourites() {
    app_.bootServices.favouritesList = nullptr;
    setPoiHost(nullptr);
    setFavouritesHost(nullptr);
}

bool ProgramFavourites::open(const std::string& name, std::string& reason) {
    DialogStack* stack = app_.dialogStack();
    if (stack == nullptr || host_.store() == nullptr) {
        reason = "the favourites store is not open";
        return false;
    }
    UIDialog* dialog = nullptr;
    if (name == "FavouritesCategoriesDialog") {
        dialog = new FavouritesCategoriesDialog(FavouritesCategoriesDialog::kModeManage,
                                                FavouritesCategoriesDialog::kUserKind, nullptr, 0, nullptr, nullptr);
    } else if (name == "FavouriteEditorDialog") {
        auto* record = new FavouriteRecord;
        record->categoryId = FavouritesDB::kPersonal;
        const MapPlace place = host_.cursorPlace();
        record->x = place.position.x;
        record->y = place.position.y;
        record->name = place.name;
        dialog = new FavouriteEditorDialog(record, true);
    } else if (name == "FavouritesListDialog") {
        dialog = FavouritesListDialog::create();
    } else {
        reason = "no screen named " + name;
        return false;
    }
    stack->show(dialog);
    return true;
}

}  // namespace korvel
