// The reset of all user data (event 66): the first asks again, with the
// warning that all data will be lost; the second deletes the user database
// and ends the program.
#pragma once

namespace korvel {

class AppEnvironment;
class AppPlatform;
class AppUiThread;
struct ScreensWing;
struct StoresWing;

// The dialog stack the warning shows on, the user database, the data
// folders, the event queue with its lock, and the end of the program.
struct DataResetPorts {
    const ScreensWing& screens;
    StoresWing& stores;
    const AppEnvironment& environment;
    AppUiThread& ui;
    AppPlatform& program;
};

class AppDataReset {
public:
    explicit AppDataReset(const DataResetPorts& ports) : ports_(ports) {}

    void onResetAllData();

private:
    DataResetPorts ports_;
    bool confirmed_ = false;
};

}  // namespace korvel
