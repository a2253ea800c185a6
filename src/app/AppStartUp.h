// The start-up on the user-interface thread: paths, the screen with the
// splash dialog, identity texts, and the check of the installed data that
// decides between the boot and the repair path.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <utility>

namespace korvel {

class AppEnvironment;
class AppPlatform;
class AppStorageCard;
class AppUiThread;
class BootErrors;
class CustomisationTable;
class StartHost;
class StoreHost;
class ToolkitEnvironment;
struct BootServices;
struct MapsWing;
struct OnlineWing;
struct PlatformWing;
struct ScreensWing;

// The wings the start-up fills (paths, images archive, screen and splash,
// online content, timer, connection), the platform that makes the window
// and the timer, the toolkit environment it installs, the hosts of the
// splash and of the repair path's store screens, the card's fonts, where a
// failure goes, the job the boot thread runs, and the flag of a completed
// start.
struct StartUpPorts {
    PlatformWing& platform;
    AppEnvironment& environment;
    MapsWing& maps;
    ScreensWing& screens;
    OnlineWing& online;
    const BootServices& services;
    AppUiThread& ui;
    AppPlatform& program;
    ToolkitEnvironment& toolkit;
    StartHost& startScreens;
    StoreHost& store;
    AppStorageCard& card;
    BootErrors& errors;
    std::function<void(const std::atomic<bool>& stop)> boot;
    std::atomic<bool>& running;
};

// What the start-up decided.
enum class StartOutcome {
    // The boot runs on the boot thread.
    Booting,
    // The installed data is missing or damaged: the program stays usable
    // only for repairing it.
    Repair,
    // The screen could not be set up.
    ScreenFailed,
    // The installed data is newer than the program (bootErrorText says so).
    DataNewer,
};

class AppStartUp {
public:
    explicit AppStartUp(StartUpPorts ports) : ports_(std::move(ports)) {}

    StartOutcome startApplication(const CustomisationTable* customisation, int width, int height, int dpi,
                                  const std::string& registryDataPath, const std::string& dataFolder);
    bool initScreen(int width, int height);
    // Fills the environment's folders from the customisation table and the
    // requested folders, creates the missing ones and opens the images archive.
    bool setupPaths(const CustomisationTable* customisation, const std::string& registryDataPath,
                    const std::string& dataFolder);
    // Brings the marker file beside the program up to date (never over the
    // OEM configuration).
    void writeOemMarker();

    // The start failed (its notice can still be answered).
    std::atomic<bool> bootFailed{false};
    // The boot passed all its steps.
    std::atomic<bool> bootDone{false};
    // The dialog stack may draw; cleared while the boot builds the map screen.
    std::atomic<bool> screenEnabled{false};

private:
    // Decides on the installed data and starts the boot or the repair path.
    StartOutcome checkInstalledData();
    void startRepairPath(bool dataMissing, const std::string& problem);

    StartUpPorts ports_;
};

}  // namespace korvel
