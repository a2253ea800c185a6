// The central handler of application events on the user-interface thread.
#include "app/AppEventHandler.h"
#include "app/AppPlatform.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "app/BootServices.h"
#include "core/config/AppEnvironment.h"

#include "app/AppDemo.h"
#include "app/AppDialogQueue.h"
#include "app/AppGps.h"
#include "app/AppItinerary.h"
#include "app/AppLaunchRequests.h"
#include "app/AppLocationMessages.h"
#include "app/AppPowerEvents.h"
#include "app/AppScreensaver.h"
#include "app/AppStartUp.h"
#include "app/AppStorageCard.h"
#include "app/BootThread.h"
#include "core/events/AppEvents.h"
#include "screens/start/SplashDialog.h"
#include "ui/StackHost.h"
#include "ui/UIDialog.h"
#include "ui/grid/ExternalLauncher.h"
#include "ui/panes/OptionPane.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace korvel {

namespace {

// Relies on the numeric order of the codes in AppEvents.h: a code placed between these two passes
// the gate in acceptsMessage before the start has completed.
bool isStartEvent(int code) {
    return code >= kEventRestart && code <= kEventShowDialog;
}

}  // namespace

AppEventHandler::AppEventHandler(EventHandlerPorts ports) : ports_(std::move(ports)) {
    registerReceivers();
}

void AppEventHandler::progressPosted() {
    std::lock_guard<std::mutex> guard(progressMutex_);
    ++progressPosted_;
}

// Returns when the taken count has caught up with the posted one, or after kProgressPauseMs
// without it; the result is not looked at, so a busy user-interface thread delays the boot but
// cannot stop it.
void AppEventHandler::waitForProgressTaken() {
    std::unique_lock<std::mutex> lock(progressMutex_);
    // With 3 texts posted and 2 taken this waits for the third. The test is >= because posting and
    // counting are separate steps, and a text may be taken before progressPosted has counted it.
    progressCondition_.wait_for(lock, std::chrono::milliseconds(kProgressPauseMs),
                                [this] { return progressTaken_ >= progressPosted_; });
}

// Timer ticks have a gate of their own: they are refused during the boot but pass once it has
// failed, when other messages are still limited to the start events.
bool AppEventHandler::acceptsMessage(uint32_t message, int code) const {
    if (message == platform::kTimerTickMessage) {
        return ports_.running || ports_.bootFailed;
    }
    return ports_.running || isStartEvent(code);
}

// Only application events carry parameters the router knows how to free; a timer tick needs
// nothing.
void AppEventHandler::discardMessage(uint32_t message, int code, intptr_t param) const {
    if (message == platform::kAppEventMessage) {
        events_.discard(code, param);
    }
}

// Shows nothing itself: the text is kept, logged and posted, and onBootFailed puts up the notice
// when the user-interface thread takes the event.
void AppEventHandler::showBootError(const std::string& text, bool flag) {
    bootErrorFlag = flag;
    ports_.bootFailed = true;
    bootErrorText = text;
    std::fprintf(stderr, "boot: %s\n", text.c_str());
    ports_.ui.postAppEventText(kEventBootFailed, text);
}

// The demo player may set an event aside, in which case it is neither dispatched nor noted as
// taken here.
void AppEventHandler::onAppEvent(int code, intptr_t param) {
    if (ports_.navigation.demo && ports_.navigation.demo->setsAside(code, param)) {
        return;
    }
    handleAppEvent(code, param);
    // A playing demo reads the screen only once its own events were handled.
    if (ports_.navigation.demo) {
        // The pointer is tested again because handling the event can make the player:
        // onBootCompleted calls makeDemo.
        ports_.navigation.demo->noteTaken(code);
    }
}

// Applies two gates, then dispatches and refreshes. An event stopped by a gate goes to discard, so
// that a heap object in its parameter is freed, and causes no refresh.
void AppEventHandler::handleAppEvent(int code, intptr_t param) {
    const bool cardEvent = code >= 22 && code <= 27;
    // While the card is absent only codes 22 to 27 get through, among them the one that must
    // report its return.
    if (!ports_.card.present && !cardEvent) {
        events_.discard(code, param);
        return;
    }
    // Until the start has completed, codes from kEventRestart to 19 are dispatched and the others
    // dropped.
    if (!ports_.running && (code < kEventRestart || code > 19)) {
        events_.discard(code, param);
        return;
    }
    events_.dispatch(code, param);
    if (!events_.refreshesAfter(code)) {
        return;
    }
    refreshScreen();
    // The demo player reads what the screen shows from its own thread.
    if (ports_.navigation.demo) {
        ports_.navigation.demo->noteScreen();
    }
}

void AppEventHandler::onPoiVisibilityChanged(bool groups) {
    if (!ports_.stores.poiVisibility) {
        return;
    }
    if (groups) {
        ports_.stores.poiVisibility->setGroupsVisible();
    } else {
        ports_.stores.poiVisibility->setCategoriesVisible();
    }
}

// Both flags are cleared before the program restarts: from then on acceptsMessage refuses timer
// ticks and lets only the start events through, until the new start sets running.
void AppEventHandler::onRestart() {
    ports_.running = false;
    ports_.bootFailed = false;
    ports_.program.restartProgram();
}

void AppEventHandler::onResize(intptr_t size) {
    if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) {
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        // The size is packed into one number, the first value in the low 16 bits and the second in
        // the next 16: 0x01E00320 gives 800 and 480.
        stack->onScreenResized(int(size & 0xFFFF), int((size >> 16) & 0xFFFF));
    }
}

void AppEventHandler::onTimerTick() {
    if (ports_.platform.timer) {
        // Before the start has completed the tick runs under the application lock, as the flush in
        // refreshScreen does; afterwards it runs without it.
        if (ports_.running) {
            ports_.platform.timer->tick();
        } else {
            std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
            ports_.platform.timer->tick();
        }
    }
    ports_.powerEvents.holdAwakeWhileGuiding();
}

// Ends the connection first, then tells the favourites store and the top dialog, each only if it
// exists.
void AppEventHandler::onAbortConnection() {
    if (ports_.platform.connection) {
        std::printf("Aborting connection manager!\n");
        ports_.platform.connection->abort();
    }
    if (ports_.stores.favourites) {
        ports_.stores.favourites->onTransferAborted();
    }
    // The screen that waited for the connection hears that it ended.
    if (UIDialog* top = topDialog(); top != nullptr) {
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        top->onConnectionEvent(kEventAbortConnection);
        top->onTransferCancelled(0);
    }
}

void AppEventHandler::showMessage(int textNumber) {
    if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) {
        stack->show(new OptionPane(*stack, 1, textNumber, nullptr));
    }
}

// Null without a dialog stack, so callers test the result before using it.
UIDialog* AppEventHandler::topDialog() const {
    DialogStack* stack = ports_.screens.dialogStack.get();
    return stack != nullptr ? stack->top() : nullptr;
}

// The input codes are routed with Refresh::Never, so handleAppEvent does not redraw after them;
// the paths that return before reaching the stack call refreshScreen themselves.
void AppEventHandler::onInput(int code, intptr_t param) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) {
        refreshScreen();
        return;
    }
    const UIPoint point{platform::unpackX(param), platform::unpackY(param)};
    // Held pen input is dropped here, while keys still reach the stack.
    if (penInputHeld && code != kEventKeyDown && code != kEventKeyUp) {
        refreshScreen();
        return;
    }
    switch (code) {
        case kEventKeyDown:
            stack->onKeyDown(int(param), true, -1);
            break;
        case kEventKeyUp:
            stack->onKeyUp(int(param), true, -1);
            break;
        case kEventPointerDown:
            stack->onPointerDown(point, true);
            break;
        case kEventPointerUp:
            stack->onPointerRelease(point, true);
            break;
        // registerReceivers routes five codes here, so what is left is kEventPointerMove.
        default:
            stack->onPointerMove(point, true);
            break;
    }
}

// While the start is still going on the flush needs the application lock, and with screenEnabled
// still false the result is also copied to the screen here.
void AppEventHandler::refreshScreen() {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (stack == nullptr) {
        return;
    }
    if (ports_.running) {
        stack->flush();
        return;
    }
    std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
    stack->flush();
    if (!ports_.screenEnabled) {
        stack->copyToScreen(nullptr, true);
    }
}

void AppEventHandler::onBootProgress(std::unique_ptr<std::string> text) {
    {
        // The inner block releases the application lock before progressMutex_ is taken, so the two
        // are not held together.
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        if (text && ports_.screens.splash != nullptr) {
            static_cast<SplashDialog*>(ports_.screens.splash)->setProgressText(*text);
        }
    }
    std::lock_guard<std::mutex> guard(progressMutex_);
    // Counted even when there was no text or no splash, since the boot thread would otherwise wait
    // out its full 50 ms. The redraw follows only after this receiver returns.
    ++progressTaken_;
    progressCondition_.notify_all();
}

void AppEventHandler::onBootFailed(std::unique_ptr<std::string> text) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (text && stack != nullptr) {
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        // The text is shown as it stands, never used as a format.
        stack->show(
            new OptionPane(*stack, 1, "%s", [this](UIDialog*, int) { ports_.program.destroyMainWindow(); }, {*text}));
    }
    // Set although the start failed: acceptsMessage now lets every message through, not just the
    // start events, so that the user can answer the notice.
    ports_.running = true;
}

void AppEventHandler::onAskDeleteDatabase(std::unique_ptr<std::string> text) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (text && stack != nullptr) {
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        // The answer arrives after this method has returned and freed the text, so the callback
        // keeps its own copy of the reason.
        stack->show(new OptionPane(*stack, 2, "<font color=\"FF8040\"><b>%s<br><br>Delete database ?</font>",
                                   [this, reason = *text](UIDialog*, int answer) {
                                       // Answer 17 posts the reset, which the event table hands to
                                       // dataReset; any other answer ends the start as failed and
                                       // closes the main window.
                                       if (answer == 17) {
                                           ports_.ui.postAppEvent(kEventResetAllData, 0);
                                       } else {
                                           // The damaged database is kept: the start has failed.
                                           ports_.bootFailed = true;
                                           bootErrorText = reason;
                                           ports_.program.destroyMainWindow();
                                       }
                                   },
                                   {*text}));
    }
    // Opens the gates for the user's answer and for the reset event it may post.
    ports_.running = true;
}

void AppEventHandler::onShowDialog(std::unique_ptr<ShowDialogRecord> record) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (!record || stack == nullptr) {
        return;
    }
    std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
    UIDialog* splash = ports_.screens.splash;
    // A splash that is the root stays where it is and new dialogs go above it; only one lying
    // higher on the stack has to be lifted.
    const bool splashOnTop = splash != nullptr && stack->root() != splash && stack->isOnStack(splash);
    if (splashOnTop) {
        // The splash is shown again below, so it has to outlive this close; onBootCompleted passes
        // false instead and forgets its pointer.
        stack->close(splash, true);
    }
    if (record->anchor != nullptr) {
        stack->insertAbove(record->dialog, record->anchor);
    } else {
        stack->show(record->dialog);
    }
    if (splashOnTop) {
        // Shown last, the splash covers the new dialog again until onBootCompleted closes it.
        stack->show(splash);
    }
}

// Only the allow-listed programs of the applications folder are started,
// without a shell, and its other files opened as documents by the desktop;
// a parameter of 0 says the program ended.
void AppEventHandler::onLaunchApplication(std::unique_ptr<std::string> path) {
    penInputHeld = false;
    if (!path) {
        ports_.screensaver.externalProgramRunning = false;
        return;
    }
    const std::filesystem::path program(*path);
    const ExternalLauncher launcher(ports_.environment.applicationsFolder, ports_.stackHost.externalPrograms());
    // Compares the immediate parent only: with the folder /apps, a program at /apps/tools/x does
    // not count as inside it.
    const bool inFolder = program.parent_path() == std::filesystem::path(ports_.environment.applicationsFolder);
    const std::string name = program.filename().string();
    // A document opens in the desktop's viewer, which leaves the GPS alone.
    if (inFolder && launcher.classify(name) == ExternalLauncher::Kind::Document) {
        if (launcher.launch(name) < 0) std::fprintf(stderr, "launch: \"%s\" cannot be opened\n", path->c_str());
        return;
    }
    // Another program may need the GPS port; the screensaver does not.
    if (!ports_.screensaver.isOwnProgram(*path)) {
        ports_.gps.setEnabled(false);
    }
    // Stays empty for a path outside the folder, and the test below then never reaches
    // launchExternalApp.
    const std::string checked = inFolder ? launcher.programPath(name) : std::string();
    if (checked.empty() || ports_.program.launchExternalApp(checked) == 0) {
        std::fprintf(stderr, "launch: \"%s\" is not an allowed program\n", path->c_str());
        // No program was started, so no event with parameter 0 will follow to clear this flag.
        ports_.screensaver.externalProgramRunning = false;
    }
}

// Ends the start in a fixed order: demo player, splash, queued dialogs, running, screensaver,
// timer, and last the work that needs the map screen.
void AppEventHandler::onBootCompleted() {
    // Every event before this one read no demo player: from here on it
    // serves the events that follow.
    ports_.makeDemo();
    // Held to the end of the method. AppDialogQueue takes no lock of its own when it inserts into
    // the stack directly, and relies on this one here.
    std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
    DialogStack* stack = ports_.screens.dialogStack.get();
    // The splash is closed only if the map screen exists and another dialog is the root; closing a
    // root splash would leave nothing beneath it.
    if (stack != nullptr && ports_.screens.splash != nullptr && ports_.screens.mapScreen != nullptr &&
        stack->isOnStack(ports_.screens.splash) && stack->root() != ports_.screens.splash) {
        stack->close(ports_.screens.splash, false);
        // From here on onBootProgress and onShowDialog find no splash and leave the closed dialog
        // alone.
        ports_.screens.splash = nullptr;
    } else if (ports_.screens.splash != nullptr) {
        // Until the map screen exists the splash stays the root, without a step text.
        static_cast<SplashDialog*>(ports_.screens.splash)->setProgressText("");
        ports_.screens.splash->invalidate();
    }
    ports_.dialogQueue.showQueued();
    ports_.running = true;
    ports_.screensaver.arm();
    // The ticks posted during the boot were not taken, which left the timer
    // thread waiting for one: this tick runs what fell due and restarts it.
    if (ports_.platform.timer) {
        ports_.platform.timer->tick();
    }
    // Without a map screen the launch request, the stored messages and the itinerary's question
    // are all left for later.
    if (ports_.screens.mapScreen != nullptr) {
        ports_.program.onMapScreenReady();
        // A launch request that came during the boot runs now the map shows.
        ports_.launchRequests.runPending();
        ports_.locationMessages.readStored(false);
        // The itinerary or the route the program ended in, offered again.
        if (ports_.navigation.itinerary) {
            ports_.navigation.itinerary->askResume();
        }
    }
}

}  // namespace korvel
