/*
 * Turns trigger files into a pending offer on the store client, asks the user about it and
 * remembers a refusal. startTrgWatcher loads the files and sets the client's status, unless their
 * stamp equals the one saved at the last No. queueStoreQuestion looks for that pending offer, so
 * it has to run afterwards, and its pane reports to onStoreAnswer. onStoreStatus reaches the same
 * install list without a question. Dialog changes take the application lock, except in an answer
 * given once the program is running.
 */
#include "app/AppStoreOffer.h"
#include "app/AppDialogQueue.h"
#include "app/AppPlatform.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "core/config/AppEnvironment.h"
#include "core/io/AtomicFileWriter.h"
#include "core/io/CardFile.h"
#include "platform/PlatformProfile.h"
#include "screens/store/StoreListDialog.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace korvel {

namespace {

constexpr int kStoreQuestionText = 525;
// The device whose own shell offers the store asks nothing at the start.
constexpr int kModelWithoutStoreQuestion = 38;
// Event 86's status that opens the install list at once.
constexpr intptr_t kStoreStatusShowList = 2;

// The trigger files of an offer the user declined, in the data folder.
constexpr const char* kDeclinedOfferFile = "storeoffer.declined";
// A line for each of a few trigger files.
constexpr size_t kLargestStamp = 64 * 1024;

// The pointer is borrowed from the online content and is null while there is none, so each caller
// tests it before use.
StoreClient* storeClientOf(const OnlineWing& online) {
    return online.content ? online.content->storeClient() : nullptr;
}

// The trigger files as they stand: path, size and time of each, so that a
// trigger the desktop tool leaves anew is a new offer.
std::string triggerStamp(const std::vector<std::string>& triggers) {
    // Each file adds one line of size, time and path: 120 bytes at time 5 give "120 5 /card/a".
    // The order of the list counts too, since stamps are compared as whole strings.
    std::string stamp;
    for (const std::string& path : triggers) {
        // With error codes the file calls do not throw; a file that vanished meanwhile enters the
        // stamp with 0 for size and time.
        std::error_code sizeError;
        std::error_code timeError;
        const uintmax_t size = std::filesystem::file_size(path, sizeError);
        const auto time = std::filesystem::last_write_time(path, timeError).time_since_epoch().count();
        stamp += std::to_string(sizeError ? 0 : size) + ' ' + std::to_string(timeError ? 0 : time) + ' ' + path + '\n';
    }
    return stamp;
}

std::string declinedStamp(const std::string& dataFolder) {
    if (dataFolder.empty()) {
        return {};
    }
    return readCardFile(joinPath(dataFolder, kDeclinedOfferFile), kLargestStamp).bytes;
}

}  // namespace

void AppStoreOffer::startTrgWatcher() {
    // The lock comes first because the watcher is built on it. Both are kept for later calls, so
    // the three folders are added only when the watcher is made.
    if (!ports_.online.trgLock) {
        ports_.online.trgLock = ports_.program.createLock();
    }
    if (!ports_.online.trgLock) {
        return;
    }
    if (!ports_.online.trgWatcher) {
        ports_.online.trgWatcher = std::make_unique<platform::TrgWatcher>(*ports_.online.trgLock);
        ports_.online.trgWatcher->addFolder(ports_.environment.dataFolder);
        ports_.online.trgWatcher->addFolder(ports_.environment.rootFolder);
        ports_.online.trgWatcher->addFolder(ports_.environment.secondDataFolder);
    }
    ports_.online.trgWatcher->scan();
    const size_t loaded = ports_.online.trgWatcher->load();
    StoreClient* store = storeClientOf(ports_.online);
    // Without a client or a loaded file the client's status stays as it was.
    if (store == nullptr || loaded == 0) {
        return;
    }
    // An offer declined once is not asked about again at every start.
    if (triggerStamp(ports_.online.trgWatcher->triggers()) == declinedStamp(ports_.environment.dataFolder)) {
        std::fprintf(stderr, "boot: store offer of the trigger files declined before\n");
        return;
    }
    std::fprintf(stderr, "boot: store offer announced by trigger files: %zu\n", loaded);
    store->setStatus(true);
}

void AppStoreOffer::queueStoreQuestion() {
    const platform::PlatformProfile* profile = ports_.program.deviceProfile();
    StoreClient* store = storeClientOf(ports_.online);
    DialogStack* stack = ports_.screens.dialogStack.get();
    // A device without a profile is asked like any other; only a profile with the excluded model
    // code suppresses the question.
    if ((profile != nullptr && profile->modelCode() == kModelWithoutStoreQuestion) || store == nullptr ||
        !store->pendingQuery() || stack == nullptr) {
        return;
    }
    std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
    // The callback keeps a pointer to this object, which must therefore live until the pane has
    // been answered or discarded.
    ports_.dialogQueue.queue(
        new OptionPane(*stack, 2, kStoreQuestionText, [this](UIDialog*, int result) { onStoreAnswer(result); }),
        ports_.screens.mapScreen, 0);
}

void AppStoreOffer::onStoreAnswer(int result) {
    StoreClient* store = storeClientOf(ports_.online);
    // Only No declines. Any other result but Yes leaves the status alone and writes no note, so
    // the same files can ask again at the next start.
    if (result == ENKey_No && store != nullptr) {
        store->setStatus(false);
        // A lost note only asks once more at the next start.
        if (ports_.online.trgWatcher && !ports_.environment.dataFolder.empty()) {
            // The stamp is taken afresh from the watcher's list and built by the same function as
            // the one it is compared with at the next start.
            writeFileAtomically(joinPath(ports_.environment.dataFolder, kDeclinedOfferFile),
                                triggerStamp(ports_.online.trgWatcher->triggers()));
        }
    }
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (result != ENKey_Yes || stack == nullptr) {
        return;
    }
    auto* list =
        new StoreListDialog({ports_.store, *stack}, ports_.online.content.get(), 0, StoreListDialog::kModeInstall);
    if (ports_.running) {
        stack->show(list);
        return;
    }
    std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
    stack->show(list);
}

void AppStoreOffer::onStoreStatus(intptr_t status) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    // Status 2 first clears the stack down to its root and shows the list, then goes on to the
    // lines below, where it also counts as an offer: 0 clears the client's status, 1 and 2 set it.
    if (status == kStoreStatusShowList && stack != nullptr) {
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        stack->closeToRoot();
        stack->show(
            new StoreListDialog({ports_.store, *stack}, ports_.online.content.get(), 0, StoreListDialog::kModeInstall));
    }
    if (StoreClient* store = storeClientOf(ports_.online); store != nullptr) {
        store->setStatus(status != 0);
    }
}

}  // namespace korvel
