// Application events: the codes every subsystem posts to the main window
// (window message 10818, the code in wParam and a parameter in lParam), and
// the poster that sends them.
#pragma once

#include <cstdint>

#include "platform/ConnectionManager.h"
#include "platform/MessageSink.h"
#include "platform/WindowEvents.h"

namespace korvel {

// One list for the whole program, so two subsystems never share a code.
enum AppEvent : int {
    // Main window input (pen points packed x low, y high)
    kEventKeyDown = platform::kWindowKeyDown,
    kEventKeyUp = platform::kWindowKeyUp,
    kEventPointerDown = platform::kWindowPointerDown,
    kEventPointerUp = platform::kWindowPointerUp,
    kEventPointerMove = platform::kWindowPointerMove,
    // Start-up: run the start-up again; a boot progress text, the boot's end,
    // its fatal failure and a damaged database (parameters: heap texts the
    // receiver frees); a new screen size (packed like a point); a dialog
    // made on another thread (a ShowDialogRecord the receiver deletes); the
    // timer tick (window message 10817)
    kEventRestart = 11,
    kEventBootProgress = 12,
    kEventBootCompleted = 13,
    kEventBootFailed = 14,
    kEventAskDeleteDatabase = 15,
    kEventResize = 16,
    kEventShowDialog = 17,
    kEventTimerTick = 18,
    // Power manager: a power status change, with the battery level (0 to 4
    // bars, 5 external power or an unknown charge, 6 no information)
    kEventBatteryLevel = 19,
    // Dialog stack: the user was idle long enough for the automatic demo
    kEventStartDemo = 20,
    // Storage-card watch: the card went, came back, the progress of the wait
    // for it (percent) and the end of that wait
    kEventCardRemoved = 22,
    kEventCardInserted = 23,
    kEventCardWaitProgress = 24,
    kEventCardWaitTimeout = 25,

    // The map view finished a frame: the map screen on top shows it
    kEventMapRedraw = 39,
    // Copy the whole frame to the display
    kEventRefreshDisplay = 40,
    // Start an external program (a heap text naming it), or 0: it ended
    kEventLaunchApplication = 59,
    // The data connection: connecting starts; its result (1 connected, 0
    // not; also posted when no connection manager exists); connecting or a
    // transfer failed; the connection was released
    kEventConnectionStarting = platform::kConnectionStartingEvent,
    kEventConnectionResult = platform::kConnectionResultEvent,
    kEventConnectionError = platform::kConnectionErrorEvent,
    kEventConnectionReleased = platform::kConnectionReleasedEvent,
    // The user cancelled the "Connecting..." notice: the waiting connection ends
    kEventAbortConnection = 32,
    kEventFirstData = 67,
    kEventFirstDataBegin = 68,
    kEventFileProgress = 71,
    kEventFileDone = 72,
    kEventFileFailed = 73,
    kEventMemoryProgress = 75,
    kEventMemoryDone = 76,
    kEventMemoryFailed = 77,
    kEventCancelled = 78,
    // Show a message; the parameter is its text number
    kEventShowMessage = 10,
    // Itinerary: the next preview leg is to be routed; the itinerary or its
    // preview changed
    kEventItineraryRouteUpdate = 83,
    kEventItineraryChanged = 84,
    // GPS fix
    kEventFirstGpsFix = 85,
    // The content store's status: 0 nothing waits, 1 an offer waits, 2 an
    // offer waits and its install list opens now
    kEventStoreStatus = 86,
    // Motion model: the vehicle entered a map of another country (the
    // parameter is the map's first country code, 0xFFFF none)
    kEventCountryChanged = 87,
    // Demo player: the demo ended (parameter 0); a demo command, a replayed
    // key and a replayed pointer event (parameter: a record the receiver
    // frees, see DemoPlayer.h)
    kEventDemoStop = 52,
    // Play a demo script of the data folder: no screen posts it (the event
    // table says why it is ignored)
    kEventPlayDemo = 51,
    // UI macro recorder: start recording (dialogs closed to the root, the
    // map placed, the header written) and stop it
    kEventMacroRecordStart = 53,
    kEventMacroRecordEnd = 54,
    kEventDemoCommand = 55,
    kEventReplayKey = 56,
    kEventReplayPointer = 57,
    // A destination to record among the recents (the parameter is a heap
    // SearchResultItem that the receiver hands to RecentsDB::add and frees)
    kEventAddRecent = 44,
    // POI visibility: the groups or the categories shown changed; the
    // receiver writes them (PoiVisibilityStore::setGroupsVisible,
    // setCategoriesVisible)
    kEventPoiGroupsChanged = 46,
    kEventPoiCategoriesChanged = 47,
    // The user confirmed resetting all data
    kEventResetAllData = 66,
    // The content store's answer arrived incomplete
    kEventStoreAnswerIncomplete = 89,
    // The track-log upload ended (parameter 1: the service took it); the
    // recorder goes on recording
    kEventGpsLogUploaded = 88,
};

// Notice kinds of the card events while the device resumes: kinds of the
// event notice, never posted as events.
inline constexpr int kNoticeResumeCardRemoved = 26;
inline constexpr int kNoticeResumeCardInserted = 27;

// Posts application events to the main window.
class AppEventPoster {
public:
    explicit AppEventPoster(platform::MessageSink* mainWindow) : mainWindow_(mainWindow) {}
    virtual ~AppEventPoster() = default;
    // 0 when there is no main window, else whether the message was posted.
    virtual int notify(int code, intptr_t param);

private:
    platform::MessageSink* mainWindow_;
};

}  // namespace korvel
