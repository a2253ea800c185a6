// The content store's offer at the start: trigger files left on the card
// announce it, and the user decides whether to see it now.
#include "app/Application.h"
#include "screens/store/StoreListDialog.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"

#include <cstdio>
#include <mutex>

namespace korvel {

namespace {

constexpr int kStoreQuestionText = 525;
// The device whose own shell offers the store asks nothing at the start.
constexpr int kModelWithoutStoreQuestion = 38;
// Event 86's status that opens the install list at once.
constexpr intptr_t kStoreStatusShowList = 2;

StoreClient* storeClientOf(const OnlineWing& online) {
    return online.content ? online.content->storeClient() : nullptr;
}

}  // namespace

void Application::startTrgWatcher() {
    if (!online.trgLock) {
        online.trgLock = createLock();
    }
    if (!online.trgLock) {
        return;
    }
    if (!online.trgWatcher) {
        online.trgWatcher = std::make_unique<platform::TrgWatcher>(*online.trgLock);
        online.trgWatcher->addFolder(environment.dataFolder);
        online.trgWatcher->addFolder(environment.rootFolder);
        online.trgWatcher->addFolder(environment.secondDataFolder);
    }
    online.trgWatcher->scan();
    const size_t loaded = online.trgWatcher->load();
    if (StoreClient* store = storeClientOf(online); store != nullptr && loaded > 0) {
        std::fprintf(stderr, "boot: store offer announced by trigger files: %zu\n", loaded);
        store->setStatus(true);
    }
}

void Application::queueStoreQuestion() {
    const platform::PlatformProfile* profile = deviceProfile();
    StoreClient* store = storeClientOf(online);
    DialogStack* stack = dialogStack();
    if ((profile != nullptr && profile->modelCode() == kModelWithoutStoreQuestion) || store == nullptr ||
        !store->pendingQuery() || stack == nullptr) {
        return;
    }
    std::lock_guard<platform::RecursiveLock> guard(applicationLock());
    queueDialog(new OptionPane(*stack, 2, kStoreQuestionText, [this](UIDialog*, int result) { onStoreAnswer(result); }),
                screens.mapScreen, 0);
}

void Application::onStoreAnswer(int result) {
    StoreClient* store = storeClientOf(online);
    if (result == ENKey_No && store != nullptr) {
        store->setStatus(false);
    }
    DialogStack* stack = dialogStack();
    if (result != ENKey_Yes || stack == nullptr) {
        return;
    }
    auto* list = new StoreListDialog(online.content.get(), 0, StoreListDialog::kModeInstall);
    if (running) {
        stack->show(list);
        return;
    }
    std::lock_guard<platform::RecursiveLock> guard(applicationLock());
    stack->show(list);
}

void Application::onStoreStatus(intptr_t status) {
    DialogStack* stack = dialogStack();
    if (status == kStoreStatusShowList && stack != nullptr) {
        std::lock_guard<platform::RecursiveLock> guard(applicationLock());
        stack->closeToRoot();
        stack->show(new StoreListDialog(online.content.get(), 0, StoreListDialog::kModeInstall));
    }
    if (StoreClient* store = storeClientOf(online); store != nullptr) {
        store->setStatus(status != 0);
    }
}

}  // namespace korvel
