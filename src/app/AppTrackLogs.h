// The account menu's track-log upload: what the recorder wrote since the
// last upload the log service took is sent in one request behind a
// progress pane. The recorder stops for it, and event 88 restarts it, moving
// the time of the last upload when the service took this one.
#pragma once

namespace korvel {

class AppEnvironment;
class AppPlatform;
class AppUiThread;
struct NavigationWing;
struct ScreensWing;

class AppTrackLogs {
public:
    // The recorder and the upload's client live in the navigation wing; the
    // device profile names the log service.
    AppTrackLogs(NavigationWing& navigation, const ScreensWing& screens, const AppEnvironment& environment,
                 const AppPlatform& program, AppUiThread& ui)
        : navigation_(navigation), screens_(screens), environment_(environment), program_(program), ui_(ui) {}

    void upload();

private:
    NavigationWing& navigation_;
    const ScreensWing& screens_;
    const AppEnvironment& environment_;
    const AppPlatform& program_;
    AppUiThread& ui_;
};

}  // namespace korvel
