// The account menu's track-log upload: what the recorder wrote since the
// last upload the log service took is sent in one request behind a
// progress pane. The recorder stops for it, and event 88 restarts it, moving
// the time of the last upload when the service took this one.
#pragma once

namespace korvel {

class Application;

class AppTrackLogs {
public:
    explicit AppTrackLogs(Application& app) : app_(app) {}

    void upload();

private:
    Application& app_;
};

}  // namespace korvel
