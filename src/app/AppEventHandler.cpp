// The central handler of application events on the user-interface thread,
// and the posting of events from any thread.
#include "app/AppDemo.h"
#include "app/AppItinerary.h"
#include "app/AppScreensaver.h"
#include "app/Application.h"
#include "app/BootThread.h"
#include "core/events/AppEvents.h"
#include "screens/start/SplashDialog.h"
#include "ui/UIDialog.h"
#include "ui/UiHost.h"
#include "ui/grid/ExternalLauncher.h"
#include "ui/panes/OptionPane.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace korvel {

namespace {

bool isStartEvent(int code) {
    return code >= kEventRestart && code <= kEventShowDialog;
}

}  // namespace

bool Application::postAppEvent(int code, intptr_t param) {
    return mainWindow != nullptr && mainWindow->postMessage(platform::kAppEventMessage, uintptr_t(code), param);
}

bool Application::postAppEventText(int code, const std::string& text) {
    auto copy = std::make_unique<std::string>(text);
    if (code == kEventBootProgress) {
        std::lock_guard<std::mutex> guard(progressMutex_);
        ++progressPosted_;
    }
    if (!postAppEvent(code, reinterpret_cast<intptr_t>(copy.get()))) {
        return false;
    }
    copy.release();
    return true;
}

void Application::waitForProgressTaken() {
    std::unique_lock<std::mutex> lock(progressMutex_);
    progressCondition_.wait_for(lock, std::chrono::milliseconds(kProgressPauseMs),
                                [this] { return progressTaken_ >= progressPosted_; });
}

bool Application::acceptsMessage(uint32_t message, int code) const {
    if (message == platform::kTimerTickMessage) {
        return running || bootFailed;
    }
    return running || isStartEvent(code);
}

void Application::discardMessage(uint32_t message, int code, intptr_t param) const {
    if (message == platform::kAppEventMessage) {
        events_.discard(code, param);
    }
}

void Application::showBootError(const std::string& text, bool flag) {
    bootErrorFlag = flag;
    bootFailed = true;
    bootErrorText = text;
    std::fprintf(stderr, "boot: %s\n", text.c_str());
    postAppEventText(kEventBootFailed, text);
}

void Application::onAppEvent(int code, intptr_t param) {
    const bool cardEvent = code >= 22 && code <= 27;
    if (!card_.present && !cardEvent) {
        events_.discard(code, param);
        return;
    }
    if (!running && (code < kEventRestart || code > 19)) {
        events_.discard(code, param);
        return;
    }
    events_.dispatch(code, param);
    if (!events_.refreshesAfter(code)) {
        return;
    }
    refreshScreen();
    // The demo player reads what the screen shows from its own thread.
    if (navigation.demo) {
        navigation.demo->noteScreen();
    }
}

void Application::onPoiVisibilityChanged(bool groups) {
    if (!stores.poiVisibility) {
        return;
    }
    if (groups) {
        stores.poiVisibility->setGroupsVisible();
    } else {
        stores.poiVisibility->setCategoriesVisible();
    }
}

void Application::onRestart() {
    running = false;
    bootFailed = false;
    restartProgram();
}

void Application::onResize(intptr_t size) {
    if (DialogStack* stack = dialogStack(); stack != nullptr) {
        std::lock_guard<platform::RecursiveLock> guard(applicationLock());
        stack->onScreenResized(int(size & 0xFFFF), int((size >> 16) & 0xFFFF));
    }
}

void Application::onTimerTick() {
    if (platform.timer) {
        if (running) {
            platform.timer->tick();
        } else {
            std::lock_guard<platform::RecursiveLock> guard(applicationLock());
            platform.timer->tick();
        }
    }
    powerEvents_.holdAwakeWhileGuiding();
}

void Application::onAbortConnection() {
    if (platform.connection) {
        std::printf("Aborting connection manager!\n");
        platform.connection->abort();
    }
    if (stores.favourites) {
        stores.favourites->onTransferAborted();
    }
    // The screen that waited for the connection hears that it ended.
    if (UIDialog* top = topDialog(); top != nullptr) {
        std::lock_guard<platform::RecursiveLock> guard(applicationLock());
        top->onConnectionEvent(kEventAbortConnection);
        top->onTransferCancelled(0);
    }
}

void Application::showMessage(int textNumber) {
    if (DialogStack* stack = dialogStack(); stack != nullptr) {
        stack->show(new OptionPane(*stack, 1, textNumber, nullptr));
    }
}

UIDialog* Application::topDialog() const {
    DialogStack* stack = dialogStack();
    return stack != nullptr ? stack->top() : nullptr;
}

void Application::onInput(int code, intptr_t param) {
    DialogStack* stack = dialogStack();
    if (stack == nullptr) {
        refreshScreen();
        return;
    }
    const UIPoint point{platform::unpackX(param), platform::unpackY(param)};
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
        default:
            stack->onPointerMove(point, true);
            break;
    }
}

void Application::refreshScreen() {
    DialogStack* stack = dialogStack();
    if (stack == nullptr) {
        return;
    }
    if (running) {
        stack->flush();
        return;
    }
    std::lock_guard<platform::RecursiveLock> guard(applicationLock());
    stack->flush();
    if (!screenEnabled) {
        stack->copyToScreen(nullptr, true);
    }
}

void Application::onBootProgress(std::unique_ptr<std::string> text) {
    {
        std::lock_guard<platform::RecursiveLock> guard(applicationLock());
        if (text && screens.splash != nullptr) {
            static_cast<SplashDialog*>(screens.splash)->setProgressText(*text);
            screens.splash->invalidate();
        }
    }
    std::lock_guard<std::mutex> guard(progressMutex_);
    ++progressTaken_;
    progressCondition_.notify_all();
}

void Application::onBootFailed(std::unique_ptr<std::string> text) {
    DialogStack* stack = dialogStack();
    if (text && stack != nullptr) {
        std::lock_guard<platform::RecursiveLock> guard(applicationLock());
        // The text is shown as it stands, never used as a format.
        stack->show(new OptionPane(*stack, 1, "%s", [this](UIDialog*, int) { destroyMainWindow(); }, {*text}));
    }
    running = true;
}

void Application::onAskDeleteDatabase(std::unique_ptr<std::string> text) {
    DialogStack* stack = dialogStack();
    if (text && stack != nullptr) {
        std::lock_guard<platform::RecursiveLock> guard(applicationLock());
        stack->show(new OptionPane(*stack, 2, "<font color=\"FF8040\"><b>%s<br><br>Delete database ?</font>",
                                   [this, reason = *text](UIDialog*, int answer) {
                                       if (answer == 17) {
                                           postAppEvent(kEventResetAllData, 0);
                                       } else {
                                           // The damaged database is kept: the start has failed.
                                           bootFailed = true;
                                           bootErrorText = reason;
                                           destroyMainWindow();
                                       }
                                   },
                                   {*text}));
    }
    running = true;
}

void Application::onShowDialog(std::unique_ptr<ShowDialogRecord> record) {
    DialogStack* stack = dialogStack();
    if (!record || stack == nullptr) {
        return;
    }
    std::lock_guard<platform::RecursiveLock> guard(applicationLock());
    UIDialog* splash = screens.splash;
    const bool splashOnTop = splash != nullptr && stack->root() != splash && stack->isOnStack(splash);
    if (splashOnTop) {
        stack->close(splash, true);
    }
    if (record->anchor != nullptr) {
        stack->insertAbove(record->dialog, record->anchor);
    } else {
        stack->show(record->dialog);
    }
    if (splashOnTop) {
        stack->show(splash);
    }
}

// Only the allow-listed programs of the applications folder are started,
// without a shell, and its other files opened as documents by the desktop;
// a parameter of 0 says the program ended.
void Application::onLaunchApplication(std::unique_ptr<std::string> path) {
    penInputHeld = false;
    if (!path) {
        screensaver_->externalProgramRunning = false;
        return;
    }
    const std::filesystem::path program(*path);
    const ExternalLauncher launcher(environment.applicationsFolder, uiHost().externalPrograms());
    const bool inFolder = program.parent_path() == std::filesystem::path(environment.applicationsFolder);
    const std::string name = program.filename().string();
    // A document opens in the desktop's viewer, which leaves the GPS alone.
    if (inFolder && launcher.classify(name) == ExternalLauncher::Kind::Document) {
        if (launcher.launch(name) < 0) std::fprintf(stderr, "launch: \"%s\" cannot be opened\n", path->c_str());
        return;
    }
    // Another program may need the GPS port; the screensaver does not.
    if (!screensaver_->isOwnProgram(*path)) {
        gps_.setEnabled(false);
    }
    const std::string checked = inFolder ? launcher.programPath(name) : std::string();
    if (checked.empty() || launchExternalApp(checked) == 0) {
        std::fprintf(stderr, "launch: \"%s\" is not an allowed program\n", path->c_str());
        screensaver_->externalProgramRunning = false;
    }
}

void Application::onBootCompleted() {
    std::lock_guard<platform::RecursiveLock> guard(applicationLock());
    DialogStack* stack = dialogStack();
    if (stack != nullptr && screens.splash != nullptr && screens.mapScreen != nullptr &&
        stack->isOnStack(screens.splash) && stack->root() != screens.splash) {
        stack->close(screens.splash, false);
        screens.splash = nullptr;
    } else if (screens.splash != nullptr) {
        // Until the map screen exists the splash stays the root, without a step text.
        static_cast<SplashDialog*>(screens.splash)->setProgressText("");
        screens.splash->invalidate();
    }
    showQueuedDialogs();
    running = true;
    screensaver_->arm();
    // The ticks posted during the boot were not taken, which left the timer
    // thread waiting for one: this tick runs what fell due and restarts it.
    if (platform.timer) {
        platform.timer->tick();
    }
    if (screens.mapScreen != nullptr) {
        onMapScreenReady();
        // A launch request that came during the boot runs now the map shows.
        launchRequests_.runPending();
        locationMessages_.readStored(false);
        // The itinerary or the route the program ended in, offered again.
        if (navigation.itinerary) {
            navigation.itinerary->askResume();
        }
    }
}

}  // namespace korvel
