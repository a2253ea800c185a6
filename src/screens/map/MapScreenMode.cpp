/*
 * Works out which mode the map screen takes after an event, and which pane mode and heads-up
 * fields go with a mode. The functions keep no state: the caller passes in the current mode and
 * the two route flags. The cursor and the expanded bar are left through restoredScreenMode, so the
 * mode beneath them is derived from the flags and not remembered. paneModeFor also needs the mode
 * being left, because those two modes look different over the free map and over navigation.
 */
#include "screens/map/MapScreenMode.h"

namespace korvel {

namespace {

using Mode = MapScreenMode;
using Event = MapScreenEvent;

bool transient(Mode mode) {
    return mode == Mode::Cursor || mode == Mode::ExpandedActionBar;
}

}  // namespace

MapScreenMode restoredScreenMode(MapScreenState state) {
    // Navigation wins when both flags are set.
    if (state.navigationActive) {
        return Mode::Navigation;
    }
    return state.routeOverviewActive ? Mode::RouteOverview : Mode::FreeMap;
}

MapScreenMode nextScreenMode(MapScreenMode mode, MapScreenEvent event, MapScreenState state) {
    switch (event) {
        case Event::NavigationStarted:
        case Event::ConfirmationLeft:
            return Mode::Navigation;
        case Event::NavigationStopped:
        case Event::OverviewLeft:
            return Mode::FreeMap;
        case Event::OverviewEntered:
            return Mode::RouteOverview;
        case Event::ConfirmationEntered:
            // A confirmation opens only over active navigation; from another mode, such as the
            // cursor, the event changes nothing.
            return mode == Mode::Navigation && state.navigationActive ? Mode::RouteConfirmation : mode;
        case Event::CursorCommand:
            if (mode == Mode::FreeMap || mode == Mode::Navigation || mode == Mode::RouteOverview) {
                return Mode::Cursor;
            }
            // In the expanded bar the cursor command closes the bar and does not open the cursor.
            // The previews, the confirmation and the cursor itself stay as they are.
            return mode == Mode::ExpandedActionBar ? restoredScreenMode(state) : mode;
        case Event::ExpandCommand:
            if (mode == Mode::ExpandedActionBar) {
                return restoredScreenMode(state);
            }
            // The cursor has to be left before the bar can open.
            return mode == Mode::Cursor ? mode : Mode::ExpandedActionBar;
        case Event::CursorAction:
            return mode == Mode::Cursor ? restoredScreenMode(state) : mode;
        case Event::NavigateCommand:
        case Event::MenuSoftKey:
        case Event::Idle:
            return transient(mode) ? restoredScreenMode(state) : mode;
    }
    return mode;
}

MapPaneMode paneModeFor(MapScreenMode mode, MapScreenMode from, MapPaneMode current) {
    switch (mode) {
        case Mode::FreeMap:
            return MapPaneMode::FreeMap;
        case Mode::Navigation:
        case Mode::RouteOverview:
            return MapPaneMode::Navigation;
        case Mode::Cursor:
            // Just FreeMap is tested, so a cursor opened from RouteOverview counts as coming from
            // navigation.
            return from == Mode::FreeMap ? MapPaneMode::CursorFromFreeMap : MapPaneMode::CursorFromNavigation;
        case Mode::ExpandedActionBar:
            return from == Mode::FreeMap ? MapPaneMode::ExpandedFromFreeMap : MapPaneMode::ExpandedFromNavigation;
        default:
            return current;
    }
}

std::optional<HudFieldSet> fieldSet(MapScreenMode mode, bool adventure) {
    switch (mode) {
        case Mode::FreeMap:
            return HudFieldSet::FreeRoad;
        case Mode::Navigation:
        case Mode::RouteOverview:
            return adventure ? HudFieldSet::AdventureNavigation : HudFieldSet::Navigation;
        case Mode::Cursor:
        case Mode::RouteConfirmation:
            return HudFieldSet::Context;
        default:
            return std::nullopt;
    }
}

}  // namespace korvel
