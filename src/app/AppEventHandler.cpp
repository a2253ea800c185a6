// The central handler of application events on the user-interface thread,
// and the posting of events from any thread.
#include "app/AppDemo.h"
#include "app/AppItinerary.h"
#include "app/Application.h"
#include "app/BootThread.h"
#include "core/events/AppEvents.h"
#include "core/text/TextFold.h"
#include "screens/search/SearchResultItem.h"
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

// Takes back the heap object a poster handed over with the event.
template <class T>
std::unique_ptr<T> adopt(intptr_t param) {
    return std::unique_ptr<T>(reinterpret_cast<T*>(param));
}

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

void Application::discardMessage(uint32_t message, int code, intptr_t param) {
    if (message != platform::kAppEventMessage || param == 0) {
        return;
    }
    switch (code) {
        case kEventBootProgress:
        case kEventBootFailed:
        case kEventAskDeleteDatabase:
        case kEventLaunchApplication:
            adopt<std::string>(param);
            break;
        case kEventShowDialog:
            if (auto record = adopt<ShowDialogRecord>(param); record) {
                delete record->dialog;
            }
            break;
        case kEventAddRecent:
            adopt<SearchResultItem>(param);
            break;
        case kEventPlayDemo:
            adopt<std::string>(param);
            break;
        case kEventDemoCommand:
            adopt<DemoCommandRecord>(param);
            break;
        case kEventReplayKey:
            adopt<ReplayKeyRecord>(param);
            break;
        case kEventReplayPointer:
            adopt<ReplayPointerRecord>(param);
            break;
        default:
            break;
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
    if (!cardPresent && !cardEvent) {
        return;
    }
    if (!running && (code < kEventRestart || code > 19)) {
        return;
    }
    switch (code) {
        case kEventKeyDown:
        case kEventKeyUp:
        case kEventPointerDown:
        case kEventPointerUp:
        case kEventPointerMove:
            onInput(code, param);
            return;
        case kEventRestart:
            running = false;
            bootFailed = false;
            restartProgram();
            break;
        case kEventBootProgress:
            onBootProgress(adopt<std::string>(param));
            break;
        case kEventBootCompleted:
            onBootCompleted();
            break;
        case kEventBootFailed:
            onBootFailed(adopt<std::string>(param));
            break;
        case kEventAskDeleteDatabase:
            onAskDeleteDatabase(adopt<std::string>(param));
            break;
        case kEventResize:
            if (DialogStack* stack = dialogStack(); stack != nullptr) {
                std::lock_guard<platform::RecursiveLock> guard(applicationLock());
                stack->onScreenResized(int(param & 0xFFFF), int((param >> 16) & 0xFFFF));
            }
            break;
        case kEventShowDialog:
            onShowDialog(adopt<ShowDialogRecord>(param));
            break;
        case kEventTimerTick:
            if (platform.timer) {
                if (running) {
                    platform.timer->tick();
                } else {
                    std::lock_guard<platform::RecursiveLock> guard(applicationLock());
                    platform.timer->tick();
                }
            }
            holdAwakeWhileGuiding();
            break;
        case platform::kConnectionStartingEvent:
        case platform::kConnectionResultEvent:
        case platform::kConnectionErrorEvent:
            onConnectionEvent(code);
            break;
        case kEventAbortConnection:
            if (platform.connection) {
                std::printf("Aborting connection manager!\n");
                platform.connection->abort();
            }
            // The screen that waited for the connection hears that it ended.
            if (DialogStack* stack = dialogStack(); stack != nullptr && stack->top() != nullptr) {
                std::lock_guard<platform::RecursiveLock> guard(applicationLock());
                stack->top()->onAppMessage(code);
            }
            break;
        case kEventStoreAnswerIncomplete:
            if (DialogStack* stack = dialogStack(); stack != nullptr && stack->top() != nullptr) {
                std::lock_guard<platform::RecursiveLock> guard(applicationLock());
                stack->top()->onStoreEvent(param);
            }
            break;
        case kEventCardRemoved:
            onCardRemoved();
            break;
        case kEventCardInserted:
            onCardInserted();
            break;
        case kEventCardWaitProgress:
            onCardWaitProgress(int(param));
            break;
        case kEventCardWaitTimeout:
            onCardWaitTimeout();
            break;
        case kEventRefreshDisplay:
            if (DialogStack* stack = dialogStack(); stack != nullptr) {
                stack->copyToScreen(nullptr, true);
            }
            break;
        case kEventLaunchApplication:
            onLaunchApplication(adopt<std::string>(param));
            break;
        case kEventResetAllData:
            onResetAllData();
            break;
        case kEventAddRecent:
            if (auto item = adopt<SearchResultItem>(param); item && stores.recents) {
                stores.recents->add(item->destination);
            }
            break;
        case kEventCountryChanged:
            onCountryChanged(param);
            break;
        case kEventPoiGroupsChanged:
        case kEventPoiCategoriesChanged:
            onPoiVisibilityChanged(code == kEventPoiGroupsChanged);
            break;
        case kEventFirstGpsFix:
            // The user is guided again: the map comes back.
            stopScreensaver();
            break;
        case kEventStoreStatus:
            onStoreStatus(param);
            break;
        case kEventStartDemo:
        case kEventPlayDemo:
        case kEventDemoStop:
        case kEventDemoCommand:
        case kEventReplayKey:
        case kEventReplayPointer:
            onDemoEvent(code, param);
            break;
        default:
            break;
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

void Application::onInput(int code, intptr_t param) {
    DialogStack* stack = dialogStack();
    if (stack == nullptr) {
        refreshScreen();
        return;
    }
    const UIPoint point{platform::unpackX(param), platform::unpackY(param)};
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
                                   [this](UIDialog*, int answer) {
                                       if (answer == 17) {
                                           postAppEvent(kEventResetAllData, 0);
                                       } else {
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
// without a shell; a parameter of 0 says the program ended.
void Application::onLaunchApplication(std::unique_ptr<std::string> path) {
    if (!path) {
        externalAppRunning = false;
        return;
    }
    // Another program may need the GPS port; the screensaver does not.
    if (screens.screensaverProgram.empty() || foldedCompare(*path, screens.screensaverProgram) != 0) {
        setGpsEnabled(false);
    }
    const std::filesystem::path program(*path);
    const ExternalLauncher launcher(environment.applicationsFolder, uiHost().externalPrograms());
    const bool inFolder = program.parent_path() == std::filesystem::path(environment.applicationsFolder);
    const std::string checked = inFolder ? launcher.programPath(program.filename().string()) : std::string();
    if (checked.empty() || launchExternalApp(checked) == 0) {
        std::fprintf(stderr, "launch: \"%s\" is not an allowed program\n", path->c_str());
        externalAppRunning = false;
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
    armScreensaver();
    // The ticks posted during the boot were not taken, which left the timer
    // thread waiting for one: this tick runs what fell due and restarts it.
    if (platform.timer) {
        platform.timer->tick();
    }
    if (screens.mapScreen != nullptr) {
        onMapScreenReady();
        // A launch request that came during the boot runs now the map shows.
        runLaunchAction();
        readStoredMessages(false);
        // The itinerary or the route the program ended in, offered again.
        if (navigation.itinerary) {
            navigation.itinerary->askResume();
        }
    }
}

}  // namespace korvel
