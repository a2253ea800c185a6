// The application's events on the user-interface thread: the gates a
// message passes, the one table of receivers (AppEventTable.cpp) and the
// receivers themselves (AppEventHandler.cpp, AppConnectionEvents.cpp,
// AppDemoEvents.cpp); and the boot's progress texts, which the boot thread
// waits to see taken.
#pragma once

#include "app/AppEventRouter.h"
#include "app/BootErrors.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace korvel {

class AppCountryChange;
class AppDataReset;
class AppDemoControl;
class AppDialogQueue;
class AppEnvironment;
class AppGps;
class AppLaunchRequests;
class AppLocationMessages;
class AppPlatform;
class AppPowerEvents;
class AppScreensaver;
class AppStorageCard;
class AppStoreOffer;
class AppUiThread;
class StackHost;
class UIDialog;
struct BootServices;
struct NavigationWing;
struct PlatformWing;
struct ScreensWing;
struct StoresWing;
struct DemoCommandRecord;
struct ReplayKeyRecord;
struct ReplayPointerRecord;
struct ShowDialogRecord;

// What the events reach: the wings they change, the queue and its lock, the
// platform's operations, the owners that receive them, the toolkit's answers
// (external programs, the pen's hold), the map screen's answers to a redraw
// and to the battery's level, the demo player's maker, and the start's flags.
struct EventHandlerPorts {
    ScreensWing& screens;
    NavigationWing& navigation;
    StoresWing& stores;
    PlatformWing& platform;
    const AppEnvironment& environment;
    const BootServices& services;
    AppUiThread& ui;
    AppPlatform& program;
    StackHost& stackHost;
    AppScreensaver& screensaver;
    AppDemoControl& demoControl;
    AppDataReset& dataReset;
    AppStoreOffer& storeOffer;
    AppCountryChange& countryChange;
    AppStorageCard& card;
    AppLocationMessages& locationMessages;
    AppLaunchRequests& launchRequests;
    AppDialogQueue& dialogQueue;
    AppPowerEvents& powerEvents;
    AppGps& gps;
    std::function<void()> showNewMapFrame;
    std::function<void(int level)> showBatteryLevel;
    // Makes the demo player anew (navigation.demo) at the boot's end: the
    // user-interface thread alone makes, reads and releases it.
    std::function<void()> makeDemo;
    // The start-up's flags: the start failed, the dialog stack may draw.
    std::atomic<bool>& bootFailed;
    const std::atomic<bool>& screenEnabled;
    // The start has completed (or ended in a notice); a restart clears it.
    std::atomic<bool>& running;
};

class AppEventHandler : public BootErrors {
public:
    // The longest wait of the boot thread for the user-interface thread to
    // take a progress text.
    static constexpr int kProgressPauseMs = 50;

    explicit AppEventHandler(EventHandlerPorts ports);

    // Runs on the user-interface thread for window messages 10817 and 10818:
    // the receiver of the code in the event table runs.
    void onAppEvent(int code, intptr_t param);
    // Whether the window loop hands the message on at all.
    bool acceptsMessage(uint32_t message, int code) const;
    // Frees what a message that is not handed on carries (heap texts and records).
    void discardMessage(uint32_t message, int code, intptr_t param) const;
    void onBootCompleted();
    void showBootError(const std::string& text, bool flag) override;
    // A progress text was posted; the boot thread then waits until the
    // user-interface thread has taken it, at most kProgressPauseMs.
    void progressPosted();
    void waitForProgressTaken();

    // The text of the last boot error (for the platform's message when the
    // start-up itself fails) and its flag.
    std::string bootErrorText;
    bool bootErrorFlag = false;
    // The pen is ignored while a macro's message shows.
    bool penInputHeld = false;

private:
    void registerReceivers();
    void registerTransferReceivers();
    void onBootProgress(std::unique_ptr<std::string> text);
    void onBootFailed(std::unique_ptr<std::string> text);
    void onAskDeleteDatabase(std::unique_ptr<std::string> text);
    void onShowDialog(std::unique_ptr<ShowDialogRecord> record);
    void onLaunchApplication(std::unique_ptr<std::string> path);
    // Events 28 to 30 of the data connection.
    void onConnectionEvent(int code);
    void onInput(int code, intptr_t param);
    void onRestart();
    void onResize(intptr_t size);
    void onTimerTick();
    void onAbortConnection();
    // Events 46 and 47: the POI screens changed which groups (or
    // categories) show; every map group's (category's) flag is written.
    void onPoiVisibilityChanged(bool groups);
    // Shows the text of that number of the language tables (event 10).
    void showMessage(int textNumber);
    UIDialog* topDialog() const;
    void handleAppEvent(int code, intptr_t param);
    void runDemoCommand(const DemoCommandRecord& command);
    void onReplayKey(const ReplayKeyRecord& record);
    void onReplayPointer(const ReplayPointerRecord& record);
    void refreshScreen();

    EventHandlerPorts ports_;
    AppEventRouter events_;
    std::mutex progressMutex_;
    std::condition_variable progressCondition_;
    uint64_t progressPosted_ = 0;
    uint64_t progressTaken_ = 0;
};

}  // namespace korvel
