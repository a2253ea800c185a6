// The start-up on the user-interface thread: paths, the screen with the
// splash dialog, identity texts, and the check of the installed data that
// decides between the boot and the repair path.
#pragma once

#include <atomic>
#include <string>

namespace korvel {

class Application;
class CustomisationTable;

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
    explicit AppStartUp(Application& app) : app_(app) {}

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
    void startRepairPath(bool dataMissing);

    Application& app_;
};

}  // namespace korvel
