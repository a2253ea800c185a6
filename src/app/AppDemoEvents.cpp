// The demonstration's events: the replayed keys and taps of a recording,
// and the commands of a macro.
#include "app/AppDemoControl.h"
#include "app/AppEventHandler.h"
#include "app/AppPlatform.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "app/BootServices.h"
#include "core/config/AppEnvironment.h"
#include "core/events/DemoCommand.h"
#include "navigation/gpslog/DemoPlayer.h"
#include "screens/map/MapDialog.h"
#include "ui/DialogHelpers.h"
#include "ui/PointerEvent.h"
#include "ui/StackHost.h"
#include "ui/panes/OptionPane.h"

#include <algorithm>
#include <limits>

namespace korvel {

namespace {

// Replayed key kinds.
constexpr int32_t kKeyRelease = 1;
constexpr int32_t kKeyPress = 2;

// A command's value as the whole number the macro wrote, held to 32 bits: a
// float beyond them has no integer to convert to.
int32_t wholeOf(float value) {
    return static_cast<int32_t>(
        std::clamp<double>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

void AppEventHandler::onReplayKey(const ReplayKeyRecord& record) {
    if (ports_.screens.dialogStack.get() == nullptr) {
        return;
    }
    if (record.type == kKeyPress) {
        ports_.screens.dialogStack.get()->onKeyDown(record.keyCode, false, record.value);
    } else if (record.type == kKeyRelease) {
        ports_.screens.dialogStack.get()->onKeyUp(record.keyCode, false, record.value);
    }
}

void AppEventHandler::onReplayPointer(const ReplayPointerRecord& record) {
    if (ports_.screens.dialogStack.get() == nullptr) {
        return;
    }
    const UIPoint point{record.x, record.y};
    if (record.type == kPointerPress) {
        ports_.screens.dialogStack.get()->onPointerDown(point, false);
    } else if (record.type == kPointerRelease) {
        ports_.screens.dialogStack.get()->onPointerRelease(point, false);
    } else if (record.type == kPointerMove) {
        ports_.screens.dialogStack.get()->onPointerMove(point, false);
    }
}

void AppEventHandler::runDemoCommand(const DemoCommandRecord& command) {
    auto* map = dynamic_cast<MapDialog*>(ports_.screens.mapScreen);
    DialogStack* stack = ports_.screens.dialogStack.get();
    // Only a running demonstration moves the map; closing the top dialog
    // is allowed always.
    if (map == nullptr || stack == nullptr || (!ports_.demoControl.running() && command.type != kDemoCloseTopDialog)) {
        return;
    }
    MapPane& pane = map->pane();
    switch (command.type) {
        case kDemoSetMapAngle:
            pane.setView(pane.centerX, pane.centerY, pane.scale, static_cast<uint16_t>(wholeOf(command.first)), true);
            break;
        case kDemoSetMapScaleFactor:
            if (!pane.locked) {
                pane.setView(pane.centerX, pane.centerY,
                             static_cast<float>(static_cast<uint32_t>(wholeOf(command.first))), pane.angle, true);
            }
            break;
        case kDemoSetMapElevation:
            if (!pane.locked) {
                pane.setElevation(static_cast<int>(static_cast<uint16_t>(wholeOf(command.first))));
            }
            break;
        case kDemoSetMapStartPoint: {
            const int32_t x = wholeOf(command.first);
            const int32_t y = wholeOf(command.second);
            if (pane.setView(x, y, pane.scale, pane.angle, true)) {
                pane.startCentre = MapPoint{x, y};
            }
            break;
        }
        case kDemoShowMessage:
            // The pen waits until the macro closes its message again.
            ports_.stackHost.setPenInputHold(true);
            stack->show(new MessagePane(*stack, static_cast<int>(command.first)));
            break;
        case kDemoCloseTopDialog:
            if (stack->top() != nullptr && stack->top() != ports_.screens.mapScreen) {
                stack->close(stack->top(), false);
            }
            break;
        case kDemoCloseAllDialogs:
            stack->closeToRoot();
            break;
        default:
            // Resetting the user data is left out: without a data set of
            // its own the demonstration would wipe the user's places.
            break;
    }
}

}  // namespace korvel
