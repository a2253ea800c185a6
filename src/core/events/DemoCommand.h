// The demo commands of a demo script: the kinds below 0 of its lines, which
// the macro recorder writes into a recorded macro's header and end and the
// demo player hands to the application as event 55 records. One list, so
// that what the recorder writes is what the playback does.
#pragma once

#include <cstdint>

namespace korvel {

enum DemoCommand : int32_t {
    kDemoResetUserData = -10,
    kDemoSetMapAngle = -9,
    kDemoSetMapScaleFactor = -8,
    kDemoSetMapElevation = -7,
    kDemoSetMapStartPoint = -6,
    kDemoShowMessage = -5,
    kDemoCloseTopDialog = -4,
    kDemoCloseAllDialogs = -3,
};

// Whether a script line's kind is a demo command.
constexpr bool isDemoCommand(int32_t kind) {
    return kind >= kDemoResetUserData && kind <= kDemoCloseAllDialogs;
}

}  // namespace korvel
