/*
 * Installs the creator of the received-message dialog and gives that dialog callbacks for storing
 * a recent destination, navigating and opening a shared category. The callbacks hold the
 * application by reference, so it must outlive both the services and the dialogs made through
 * them.
 */
#include "main/ProgramMessages.h"

#include "app/Application.h"
#include "core/events/AppEvents.h"
#include "screens/favourites/FavouritesCategoriesDialog.h"
#include "screens/messages/ReceivedSMSDialog.h"
#include "screens/search/SearchResultItem.h"
#include "ui/StackHost.h"

namespace korvel {

void fillMessageCreators(BootServices& services, Application& app) {
    services.receivedMessage = [&app](int kind, const std::string& sender,
                                  const std::string& text) -> UIDialog* {
        ReceivedMessageServices received;
        received.favourites = app.stores().favourites.get();
        // The recent destination reaches the store as event 44, whose
        // handler owns the item once it is posted.
        received.addRecent = [&app](const RecentDestination& destination) {
            auto item = std::make_unique<SearchResultItem>();
            item->destination = destination;
            // When the post is refused, item keeps ownership and frees the destination on return;
            // releasing before the result is known would leak it.
            if (app.postAppEvent(kEventAddRecent, reinterpret_cast<intptr_t>(item.get()))) {
                item.release();
            }
        };
        received.navigateTo = [&app](int32_t x, int32_t y) { app.stackHost().navigateTo(UIPoint{x, y}); };
        // A shared category is downloaded by the favourite categories.
        received.sharedCategoryDialog = [&app](uint32_t serverId) -> UIDialog* {
            return FavouritesCategoriesDialog::createForSharedCategory({app.favourites(), *app.dialogStack()},
                                                                       serverId);
        };
        // The dialog stack is dereferenced here and in the shared-category callback, so it must
        // exist before either is called.
        return new ReceivedSMSDialog(*app.dialogStack(), std::move(received), kind, sender, text);
    };
}

}  // namespace korvel
