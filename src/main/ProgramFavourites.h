// The favourites screens a script opens by name ("open
// FavouritesCategoriesDialog").
#pragma once

#include <string>

namespace korvel {

class Application;

class ProgramFavourites {
public:
    explicit ProgramFavourites(Application& app);
    ProgramFavourites(const ProgramFavourites&) = delete;
    ProgramFavourites& operator=(const ProgramFavourites&) = delete;

    // Shows the screen of that class name as its menu would open it:
    // "FavouritesCategoriesDialog" (the user's categories to manage),
    // "FavouriteEditorDialog" (a new favourite at the map's centre in
    // Personal) or "FavouritesListDialog" (every favourite, to navigate).
    // False with the reason when there is no such screen or no store.
    bool open(const std::string& name, std::string& reason);

private:
    Application& app_;
};

}  // namespace korvel
