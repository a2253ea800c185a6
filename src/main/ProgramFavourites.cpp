/*
 * Maps a class name to a newly made favourites dialog and shows it on the application's stack. The
 * stack and the store are checked before the name, so a missing store is reported even for an
 * unknown screen.
 */
#include "main/ProgramFavourites.h"

#include "app/Application.h"
#include "favourites/FavouritesDB.h"
#include "screens/favourites/FavouriteEditorDialog.h"
#include "screens/favourites/FavouritesCategoriesDialog.h"
#include "screens/favourites/FavouritesListDialog.h"
#include "ui/DialogStack.h"

namespace korvel {

ProgramFavourites::ProgramFavourites(Application& app) : app_(app) {}

bool ProgramFavourites::open(const std::string& name, std::string& reason) {
    DialogStack* stack = app_.dialogStack();
    FavouritesHost& host = app_.favourites();
    if (stack == nullptr || host.store() == nullptr) {
        reason = "the favourites store is not open";
        return false;
    }
    const FavouritesContext context{host, *stack};
    UIDialog* dialog = nullptr;
    if (name == "FavouritesCategoriesDialog") {
        dialog = new FavouritesCategoriesDialog(context, FavouritesCategoriesDialog::kModeManage,
                                                FavouritesCategoriesDialog::kUserKind, nullptr, 0, nullptr, nullptr);
    } else if (name == "FavouriteEditorDialog") {
        // The editor starts from a record already filled with the personal category and the
        // position and name of the host's cursor place.
        auto* record = new FavouriteRecord;
        record->categoryId = FavouritesDB::kPersonal;
        const MapPlace place = host.cursorPlace();
        record->x = place.position.x;
        record->y = place.position.y;
        record->name = place.name;
        dialog = new FavouriteEditorDialog(context, record, true);
    } else if (name == "FavouritesListDialog") {
        dialog = FavouritesListDialog::create(context);
    } else {
        // Nothing has been created or shown by this point, so a wrong name leaves the stack
        // unchanged.
        reason = "no screen named " + name;
        return false;
    }
    stack->show(dialog);
    return true;
}

}  // namespace korvel
