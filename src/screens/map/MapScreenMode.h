// The map screen's modes and every change between them as one table of
// (mode, event) -> mode, with the map pane's presentation mode that goes
// with each screen mode.
#pragma once

#include "screens/map/MapScreenHost.h"

#include <cstdint>
#include <optional>

namespace korvel {

enum class MapScreenMode : int32_t {
    FreeMap = 0,
    Navigation = 1,
    Cursor = 2,
    RouteConfirmation = 3,
    ItineraryPreview = 4,
    LocationPreview = 5,
    RouteOverview = 6,
    ExpandedActionBar = 7,
};

// The map pane's presentation modes.
enum class MapPaneMode : uint32_t {
    Plain = 0,
    FreeMap = 1,
    Navigation = 2,
    ItineraryPreview = 3,
    LocationPreview = 4,
    CursorFromFreeMap = 5,
    CursorFromNavigation = 6,
    ExpandedFromFreeMap = 7,
    ExpandedFromNavigation = 8,
};

// What changes the screen mode.
enum class MapScreenEvent {
    NavigationStarted,
    NavigationStopped,
    OverviewEntered,
    OverviewLeft,
    ConfirmationEntered,
    ConfirmationLeft,
    CursorCommand,  // command -5
    ExpandCommand,  // command -35
    CursorAction,   // commands -9, -8, -7, -6
    MenuSoftKey,
    NavigateCommand,  // command -9 in the expanded bar
    Idle,             // five seconds without map input
};

// What the transitions read besides the mode.
struct MapScreenState {
    bool navigationActive = false;
    bool routeOverviewActive = false;
};

// The mode after the event; the mode itself when the event does not apply.
MapScreenMode nextScreenMode(MapScreenMode mode, MapScreenEvent event, MapScreenState state);

// The mode that leaving the cursor or the expanded bar returns to.
MapScreenMode restoredScreenMode(MapScreenState state);

// The pane mode of a screen mode entered from `from`; RouteConfirmation
// keeps the pane's mode (`current`).
MapPaneMode paneModeFor(MapScreenMode mode, MapScreenMode from, MapPaneMode current);

// The set of heads-up fields chosen in the mode; none for the expanded
// bar, which stores none.
std::optional<HudFieldSet> fieldSet(MapScreenMode mode, bool adventure);

}  // namespace korvel
