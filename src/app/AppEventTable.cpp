// The one table of the application events' receivers. Every code of
// AppEvents.h has exactly one entry here: a typed receiver, or the reason
// why the program leaves it alone (scripts/check-wiring holds the table
// against the list of codes).
#include "app/AppCountryChange.h"
#include "app/AppDataReset.h"
#include "app/AppDemo.h"
#include "app/AppDemoControl.h"
#include "app/AppDialogQueue.h"
#include "app/AppEventHandler.h"
#include "app/AppItinerary.h"
#include "app/AppPlatform.h"
#include "app/AppScreensaver.h"
#include "app/AppStorageCard.h"
#include "app/AppStoreOffer.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "app/BootServices.h"
#include "core/config/AppEnvironment.h"
#include "core/events/AppEvents.h"
#include "navigation/gpslog/DemoPlayer.h"
#include "navigation/gpslog/GpsLogRecorder.h"
#include "platform/PowerManager.h"
#include "screens/search/SearchResultItem.h"
#include "ui/panes/OptionPane.h"

namespace korvel {

// Called once from the constructor. The receivers capture this and look into ports_ only when an
// event arrives, so they see objects made or released after registration and must test for null
// each time.
void AppEventHandler::registerReceivers() {
    AppEventRouter& r = events_;
    using Refresh = AppEventRouter::Refresh;

    // Input reaches the dialog stack, whose own handlers refresh.
    for (int code : {kEventKeyDown, kEventKeyUp, kEventPointerDown, kEventPointerUp, kEventPointerMove}) {
        // The code is captured by value, giving each of the five entries its own. Refresh::Never
        // keeps handleAppEvent from redrawing a second time.
        r.route(
            code, [this, code](intptr_t param) { onInput(code, param); }, Refresh::Never);
    }

    // Start-up.
    r.route(kEventRestart, [this](intptr_t) { onRestart(); });
    // With routeOwned the receiver gets a unique_ptr, null when the parameter was 0, and the
    // object is freed when the receiver lets go of it.
    r.routeOwned<std::string>(kEventBootProgress, [this](auto text) { onBootProgress(std::move(text)); });
    r.route(kEventBootCompleted, [this](intptr_t) { onBootCompleted(); });
    r.routeOwned<std::string>(kEventBootFailed, [this](auto text) { onBootFailed(std::move(text)); });
    r.routeOwned<std::string>(kEventAskDeleteDatabase, [this](auto text) { onAskDeleteDatabase(std::move(text)); });
    r.route(kEventResize, [this](intptr_t size) { onResize(size); });
    // This record needs a release function of its own: its pointers are plain, so freeing the
    // record alone would leave behind a dialog that never reached the stack. The anchor is not
    // deleted, as it is already stacked and not the record's to free.
    r.routeOwned<ShowDialogRecord>(
        kEventShowDialog, [this](auto record) { onShowDialog(std::move(record)); },
        [](auto record) {
            if (record) {
                delete record->dialog;
            }
        });
    r.route(kEventTimerTick, [this](intptr_t) { onTimerTick(); });
    // The platform layer has its own constant for this event; the build stops if the two numbers
    // drift apart.
    static_assert(kEventBatteryLevel == platform::kBatteryLevelEvent);
    r.route(kEventBatteryLevel, [this](intptr_t level) { ports_.showBatteryLevel(int(level)); });

    // The storage card.
    r.route(kEventCardRemoved, [this](intptr_t) { ports_.card.onRemoved(); });
    r.route(kEventCardInserted, [this](intptr_t) { ports_.card.onInserted(); });
    r.route(kEventCardWaitProgress, [this](intptr_t percent) { ports_.card.onWaitProgress(int(percent)); });
    r.route(kEventCardWaitTimeout, [this](intptr_t) { ports_.card.onWaitTimeout(); });

    // The data connection and the web transfers.
    for (int code : {kEventConnectionStarting, kEventConnectionResult, kEventConnectionError}) {
        // The three codes share one receiver, which gets the code itself; the event's parameter is
        // not passed on.
        r.route(code, [this, code](intptr_t) { onConnectionEvent(code); });
    }
    r.ignore(kEventConnectionReleased, "the connection's release changes nothing the user sees");
    r.route(kEventAbortConnection, [this](intptr_t) { onAbortConnection(); });
    registerTransferReceivers();
    // Goes to whichever dialog is on top when the event is taken, and is dropped if there is none.
    r.route(kEventStoreAnswerIncomplete, [this](intptr_t param) {
        if (UIDialog* top = topDialog(); top != nullptr) {
            std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
            top->onStoreEvent(param);
        }
    });
    r.route(kEventStoreStatus, [this](intptr_t status) { ports_.storeOffer.onStoreStatus(status); });

    // Screens and messages.
    r.route(kEventMapRedraw, [this](intptr_t) { ports_.showNewMapFrame(); });
    // Copies to the screen at once; the usual refresh, with its flush, still follows when the
    // receiver returns.
    r.route(kEventRefreshDisplay, [this](intptr_t) {
        if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) {
            stack->copyToScreen(nullptr, true);
        }
    });
    r.route(kEventShowMessage, [this](intptr_t textNumber) { showMessage(int(textNumber)); });
    r.routeOwned<std::string>(kEventLaunchApplication, [this](auto path) { onLaunchApplication(std::move(path)); });
    // Reached, among other ways, from the question in onAskDeleteDatabase when the user agrees to
    // the deletion.
    r.route(kEventResetAllData, [this](intptr_t) { ports_.dataReset.onResetAllData(); });
    // The recents get the destination only; the search result itself is freed when this receiver
    // returns.
    r.routeOwned<SearchResultItem>(kEventAddRecent, [this](auto item) {
        if (item && ports_.stores.recents) {
            ports_.stores.recents->add(item->destination);
        }
    });

    // Navigation.
    r.route(kEventCountryChanged, [this](intptr_t country) { ports_.countryChange.onCountryChanged(country); });
    r.route(kEventGpsLogUploaded, [this](intptr_t taken) {
        // The upload stopped the recorder; a taken upload moves the time
        // from which the next one sends.
        if (GpsLogRecorder* recorder = ports_.navigation.gpsLog.get(); recorder != nullptr) {
            // Any value other than 1 leaves the stored time as it was, so the next upload starts
            // from the same point again.
            if (taken == 1) {
                setSettingInt("GpsLogLastTimestamp", recorder->uploadChunks().newestUploadedTime());
            }
            // Runs whatever the outcome, since the recorder would otherwise stay stopped after an
            // upload that was not taken. The time is read before this restart.
            recorder->start();
        }
    });
    // The flag picks the half to write: true for the groups, false for the categories.
    r.route(kEventPoiGroupsChanged, [this](intptr_t) { onPoiVisibilityChanged(true); });
    r.route(kEventPoiCategoriesChanged, [this](intptr_t) { onPoiVisibilityChanged(false); });
    // The itinerary: the next leg of its preview to route, and the preview
    // done (or the itinerary changed) for the list that waits for it.
    r.route(kEventItineraryRouteUpdate, [this](intptr_t) {
        if (ports_.navigation.itinerary) {
            ports_.navigation.itinerary->onRouteUpdate();
        }
    });
    r.route(kEventItineraryChanged, [this](intptr_t) {
        if (ports_.navigation.itinerary) {
            ports_.navigation.itinerary->onItineraryChanged();
        }
    });
    // The user is guided again: the map comes back.
    r.route(kEventFirstGpsFix, [this](intptr_t) { ports_.screensaver.stop(); });

    // The demonstration and the recorded macros it plays.
    r.route(kEventStartDemo, [this](intptr_t) { ports_.demoControl.startInStore(); });
    r.ignore(kEventPlayDemo,
             "no screen offers a demo file to play: the idle demonstration is event 20, and a "
             "script's demo command starts its file through the demo control itself");
    r.route(kEventDemoStop, [this](intptr_t) { ports_.demoControl.stop(); });
    // Recording a macro of the user's taps and keys.
    r.route(kEventMacroRecordStart, [this](intptr_t) {
        if (ports_.navigation.demo) {
            ports_.navigation.demo->startRecording();
        }
    });
    r.route(kEventMacroRecordEnd, [this](intptr_t) {
        if (ports_.navigation.demo) {
            ports_.navigation.demo->stopRecording();
        }
    });
    // The record is lent to runDemoCommand by reference and freed on return, so nothing may keep a
    // pointer to it. The same holds for the two replay records below.
    r.routeOwned<DemoCommandRecord>(kEventDemoCommand, [this](auto record) {
        if (record) {
            runDemoCommand(*record);
        }
    });
    r.routeOwned<ReplayKeyRecord>(kEventReplayKey, [this](auto record) {
        if (record) {
            onReplayKey(*record);
        }
    });
    r.routeOwned<ReplayPointerRecord>(kEventReplayPointer, [this](auto record) {
        if (record) {
            onReplayPointer(*record);
        }
    });
}

// The HTTP client's transfers without a listener of their own go to the
// favourites store (its feed downloads), to the dialog that follows the
// running download, and to the top dialog, in that order.
void AppEventHandler::registerTransferReceivers() {
    // Adds to the same router as registerReceivers, so a code may appear in only one of the two
    // methods.
    AppEventRouter& r = events_;
    r.ignore(kEventFirstData, "no screen follows the first data of a transfer: its progress and end arrive apart");
    r.ignore(kEventFirstDataBegin, "no screen follows the first data of a transfer: its progress and end arrive apart");
    // Progress without a listener is dropped; nothing is stored for a dialog that starts to listen
    // later.
    r.route(kEventFileProgress, [this](intptr_t percent) {
        if (ports_.screens.downloadListener != nullptr) {
            ports_.screens.downloadListener->onDownloadProgress(int(percent));
        }
    });
    r.route(kEventFileDone, [this](intptr_t param) {
        // The listener is cleared before it is called: if it starts another download from the
        // callback and registers again, that registration is not wiped out afterwards.
        if (UIDialog* listener = std::exchange(ports_.screens.downloadListener, nullptr); listener != nullptr) {
            listener->onDownloadFinished(param);
        }
        if (ports_.stores.favourites) {
            ports_.stores.favourites->onFileDownloaded();
        }
        // Looked up only now, so if the listener opened or closed a dialog, the one on top at this
        // point is told.
        if (UIDialog* top = topDialog(); top != nullptr) {
            top->onDownloadFinished(param);
        }
    });
    // The listener stays registered after a failure; in this table only kEventFileDone clears it.
    r.route(kEventFileFailed, [this](intptr_t code) {
        if (ports_.stores.favourites) {
            ports_.stores.favourites->onDownloadFailed();
        }
        if (ports_.screens.downloadListener != nullptr) {
            ports_.screens.downloadListener->onDownloadFailed(int(code));
        }
    });
    r.route(kEventMemoryProgress, [this](intptr_t percent) {
        if (ports_.screens.downloadListener != nullptr) {
            ports_.screens.downloadListener->onDownloadProgress(int(percent));
        }
    });
    // Downloads into memory have their own pair of end callbacks on the listener, and the
    // favourites store is not told of them.
    r.route(kEventMemoryDone, [this](intptr_t param) {
        if (ports_.screens.downloadListener != nullptr) {
            ports_.screens.downloadListener->onMemoryDownloadFinished(param);
        }
    });
    r.route(kEventMemoryFailed, [this](intptr_t code) {
        if (ports_.screens.downloadListener != nullptr) {
            ports_.screens.downloadListener->onMemoryDownloadFailed(int(code));
        }
    });
    // The store hears of the cancellation before the listener does, and the listener gets the
    // event's parameter unchanged, whereas onAbortConnection tells the top dialog with 0.
    r.route(kEventCancelled, [this](intptr_t param) {
        if (ports_.stores.favourites) {
            ports_.stores.favourites->onTransferAborted();
        }
        if (ports_.screens.downloadListener != nullptr) {
            ports_.screens.downloadListener->onTransferCancelled(param);
        }
    });
}

}  // namespace korvel
