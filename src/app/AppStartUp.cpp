#include "app/AppStartUp.h"

#include "app/AppDataConnection.h"
#include "app/AppPlatform.h"
#include "app/AppStorageCard.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "app/BootErrors.h"
#include "app/BootServices.h"
#include "app/BootThread.h"
#include "core/config/AppEnvironment.h"
#include "core/events/AppEvents.h"
#include "core/io/CardFile.h"
#include "core/io/ErrorLog.h"
#include "core/io/File.h"
#include "core/io/FolderOperations.h"
#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "datafile/CustomisationTable.h"
#include "graphics/canvas/RasterCanvas.h"
#include "platform/PlatformProfile.h"
#include "screens/start/SplashDialog.h"
#include "screens/store/NetVoiceListDialog.h"
#include "screens/store/UpdateDialog.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/panes/OptionPane.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <unistd.h>

namespace korvel {

namespace {

constexpr const char* kImagesFile = "images.zbi";
constexpr const char* kVoiceFile = "voices/VoxaEN.zbi";
constexpr const char* kSetupFile = "setup/setup.vn";
// The marker beside the program that names the edition; its own name, so
// that it never overwrites the OEM configuration "navigation.oe".
constexpr const char* kOemMarkerFile = "navigation.edition";
constexpr size_t kMarkerLimit = 255;
constexpr size_t kVersionLimit = 19;
constexpr size_t kLargestSmallFile = 4096;
constexpr int kDefaultDpi = 128;
constexpr uint32_t kCustomDataFolder = 18;
constexpr uint32_t kCustomUserDataBase = 11;
constexpr uint32_t kCustomInstalledFolder = 21;
constexpr uint32_t kCustomRasterFolder = 25;
constexpr uint32_t kFirstCustomFolderEntry = 29;
constexpr uint32_t kSecondCustomFolderEntry = 30;
// What is wrong with a file of the installed data ("%s" its name), said
// before the repair is offered; in English while the tables, which the
// voice archive holds, are not loaded.
struct FileProblemText {
    int number;
    const char* english;
};
constexpr FileProblemText kFileUnreadable{3005, "%s cannot be read."};
constexpr FileProblemText kFileDamaged{3006, "%s is damaged."};
constexpr FileProblemText kFileMissing{3007, "%s is missing."};

std::string customText(const CustomisationTable* table, uint32_t entry) {
    std::string text;
    if (table != nullptr) {
        table->getCustomString(entry, text);
    }
    return text;
}

// The first `limit` bytes of a short text file; a file that is none (a
// folder, a pipe, a device) or is far larger counts as not opened.
std::string readSmallFile(const std::string& path, size_t limit, bool& opened) {
    CardFileText file = readCardFile(path, kLargestSmallFile);
    if (file.refused()) {
        std::fprintf(stderr, "start: %s\n", file.refusal.c_str());
    }
    opened = file.read();
    file.bytes.resize(std::min(file.bytes.size(), limit));
    return std::move(file.bytes);
}

// Why the file `name` of the installed data cannot be used, for the user:
// it is missing, cannot be read (a named pipe, a folder, no permission) or
// is damaged.
std::string fileProblem(const std::string& root, const char* name) {
    const CardFileHandle file = openCardFile(joinPath(root, name));
    if (file.handle >= 0) {
        ::close(file.handle);
    }
    const FileProblemText& text = file.status == CardFileHandle::Status::Missing   ? kFileMissing
                                  : file.status == CardFileHandle::Status::Refused ? kFileUnreadable
                                                                                   : kFileDamaged;
    const std::string format = presentString(text.number, 6);
    return safeFormat(format.empty() ? text.english : format, {name});
}

// Empty when the archive `name` of the installed data opens; what is wrong
// with it otherwise.
std::string archiveProblem(const std::string& root, const char* name) {
    ZbiArchive archive;
    if (archive.open(joinPath(root, name))) {
        return {};
    }
    std::fprintf(stderr, "start: %s\n", archive.lastError().c_str());
    return fileProblem(root, name);
}

// -1 older, 0 same or not comparable, 1 newer than the program.
int compareVersion(const std::string& text) {
    if (text == kAppVersion) {
        return 0;
    }
    int major = 0, minor = 0, patch = 0;
    if (std::sscanf(text.c_str(), "%d.%d.%d", &major, &minor, &patch) != 3) {
        return 0;
    }
    for (auto [mine, theirs] :
         {std::pair{kAppVersionMajor, major}, {kAppVersionMinor, minor}, {kAppVersionPatch, patch}}) {
        if (theirs != mine) {
            return theirs > mine ? 1 : -1;
        }
    }
    return 0;
}

}  // namespace

bool AppStartUp::setupPaths(const CustomisationTable* customisation, const std::string& registryDataPath,
                            const std::string& dataFolder) {
    ports_.platform.customisation = customisation;
    const std::string appName = customText(customisation, kCustomAppName);
    AppEnvironment& env = ports_.environment;
    env.registryDataPath = registryDataPath;
    env.startupDataFolder = dataFolder;
    std::string data = registryDataPath;
    if (data.empty()) {
        data = customText(customisation, kCustomDataFolder);
    }
    if (data.empty()) {
        data = joinPath(customText(customisation, kCustomUserDataBase), appName);
        AppEnvironment::createPath(data);
        data = joinPath(data, "data");
    }
    AppEnvironment::createPath(data);
    env.dataFolder = data;
    env.setDatabasePath(joinPath(data, "appdata"));
    openErrorLog(joinPath(data, "fileReaderErrors.txt"));

    std::string installed = dataFolder;
    if (installed.empty()) {
        installed = customText(customisation, kCustomInstalledFolder);
    }
    if (installed.empty()) {
        installed = findDataFolderOnCards(env.programFolder, appName);
    }
    env.setRootFolder(installed);
    const std::string& root = env.rootFolder;
    if (pathExists(joinPath(root, "images_favorites"))) {
        env.favouriteImagesFolder = joinPath(root, "images_favorites") + "/";
    }
    const std::string raster = customText(customisation, kCustomRasterFolder);
    env.rasterFolder = !raster.empty() && pathExists(raster) ? raster : joinPath(root, "RasterData") + "/";
    env.applicationsFolder = joinPath(root, "Applications");
    env.gamesFolder = joinPath(root, "Games");
    // Both folders are made by the boot with the other standard folders: a
    // card without installed data gets nothing made on it.
    env.speedCamFolder = joinPath(root, "speedcams") + "/";
    env.favouritesFolder = joinPath(root, "favourites") + "/";
    env.setItinerariesFolder(joinPath(root, "itineraries") + "/");
    env.alertsPath = joinPath(data, "alerts");
    const std::string firstFolder = customText(customisation, kFirstCustomFolderEntry);
    const std::string secondFolder = customText(customisation, kSecondCustomFolderEntry);
    env.firstCustomFolder = firstFolder.empty() ? data : firstFolder;
    env.secondCustomFolder = secondFolder.empty() ? data : secondFolder;
    env.configurationFile = joinPath(root, "oem.xml");

    ports_.maps.images = std::make_unique<ZbiArchive>();
    ports_.maps.imagesOpen = ports_.maps.images->open(joinPath(root, kImagesFile));
    ports_.screens.imageCache.setImagesArchive(ports_.maps.imagesOpen ? ports_.maps.images.get() : nullptr);
    return true;
}

void AppStartUp::writeOemMarker() {
    if (ports_.environment.programFolder.empty()) {
        return;
    }
    std::string marker;
    BufferedFile entry;
    uint32_t size = 0;
    if (ports_.maps.imagesOpen && ports_.maps.images->openEntry("oem", entry, size)) {
        marker.resize(std::min<size_t>(size, kMarkerLimit));
        const int64_t got = entry.read(marker.data(), marker.size());
        marker.resize(got > 0 ? size_t(got) : 0);
        marker = marker.c_str();
    } else {
        marker = customText(ports_.platform.customisation, kCustomAppName);
    }
    const std::string path = joinPath(ports_.environment.programFolder, kOemMarkerFile);
    bool opened = false;
    const std::string stored = readSmallFile(path, kMarkerLimit, opened);
    if (opened && !stored.empty() && std::strcmp(stored.c_str(), marker.c_str()) == 0) {
        return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(marker.c_str(), std::streamsize(marker.size() + 1));
}

bool AppStartUp::initScreen(int width, int height) {
    ports_.screens.dialogStack = ports_.program.createDialogStack(width, height);
    if (!ports_.screens.dialogStack) {
        return false;
    }
    // The device profile's "DPI" replaces the screen density the window
    // was made with.
    const platform::PlatformProfile* profile = ports_.program.deviceProfile();
    const std::string dpi = profile != nullptr ? profile->text("DPI") : std::string();
    UIScheme::current().readDpi(&ports_.screens.dialogStack->canvas(), dpi.empty() ? nullptr : dpi.c_str());
    ports_.screens.dialogStack->onScreenResized(width, height);
    ports_.card.reportScreenFont();
    // A device with a phone keypad enters letters by multi-tap.
    ports_.screens.dialogStack->useKeypad(profile != nullptr && profile->text("SpecialKeypad") == "WinKeypad");
    return true;
}

StartOutcome AppStartUp::startApplication(const CustomisationTable* customisation, int width, int height, int dpi,
                                          const std::string& registryDataPath, const std::string& dataFolder) {
    if (customisation != nullptr) {
        ports_.environment.takeCustomFolder(*customisation);
    }
    setupPaths(customisation, registryDataPath, dataFolder);
    setToolkitEnvironment(&ports_.toolkit);
    setGlobalImageCache(&ports_.screens.imageCache);
    if (!initScreen(width, height)) {
        return StartOutcome::ScreenFailed;
    }
    DialogStack& stack = *ports_.screens.dialogStack;
    {
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        if (ports_.screens.splash == nullptr) {
            ports_.screens.splash = new SplashDialog(ports_.startScreens);
        }
        if (dpi != kDefaultDpi && UIScheme::sensibleDpi(dpi) && dpi != stack.canvas().dpi) {
            stack.canvas().dpi = dpi;
            stack.canvas().computeIconSize();
        }
        stack.makeRoot(ports_.screens.splash, true);
        ports_.screens.splashOwnedByStack = true;
        screenEnabled = true;
        stack.flush();
    }
    if (customisation != nullptr) {
        // Both device texts stay empty: a Linux machine has no serial number
        // that the web services issued or know, and a machine-wide identifier
        // sent to them would let them follow the user. The update service's
        // "id" and the store's device id therefore go out empty; the voice
        // and store clients are made all the same (the services answer
        // without an id).
        const std::string appName = customText(customisation, kCustomAppName);
        ports_.environment.setIdentity(customText(customisation, kCustomModel), "", appName, appName, "");
    }
    // Made before the check: a card without data is set up through them.
    if (ports_.services.onlineContent && !ports_.online.content) {
        ports_.online.content = ports_.services.onlineContent();
    }
    return checkInstalledData();
}

StartOutcome AppStartUp::checkInstalledData() {
    const std::string& root = ports_.environment.rootFolder;
    const std::string images = joinPath(root, kImagesFile);
    const std::string voice = joinPath(root, kVoiceFile);
    const std::string setup = joinPath(root, kSetupFile);
    // What the repair is offered for, named to the user: the first archive
    // that does not open, or a version marker that cannot be used.
    std::string problem = archiveProblem(root, kVoiceFile);
    if (problem.empty()) {
        problem = archiveProblem(root, kImagesFile);
    }
    const bool dataMissing = root.empty() || !pathExists(root) || (!pathExists(images) && !pathExists(voice));
    // An update list left in the engine's work folder is an update that did
    // not end (a cancelled program update leaves its "reinstall" mark there).
    const UpdateManager* manager = ports_.online.content ? ports_.online.content->updateManager() : nullptr;
    const bool updateLeft = manager != nullptr && pathExists(manager->listFile());
    bool needsRepair = !dataMissing && (!problem.empty() || updateLeft);
    if (!dataMissing && !needsRepair) {
        bool opened = false;
        const std::string version = readSmallFile(setup, kVersionLimit, opened);
        const int order = compareVersion(version.c_str());
        if (!opened || version.size() < 3) {
            problem = fileProblem(root, kSetupFile);
            needsRepair = true;
        } else if (order < 0) {
            needsRepair = true;
        } else if (order > 0) {
            ports_.errors.showBootError(safeFormat("Please install %s's new version!<br>",
                                                   {customText(ports_.platform.customisation, kCustomAppName)}),
                                        false);
            return StartOutcome::DataNewer;
        }
    }
    if (!dataMissing && !needsRepair) {
        // The device's language, for the boot's choice of a voice that speaks it.
        ports_.platform.osLanguage = ports_.program.systemLocale();
        ports_.platform.bootThread = std::make_unique<BootThread>(ports_.boot);
        ports_.platform.bootThread->start();
        return StartOutcome::Booting;
    }
    startRepairPath(dataMissing, dataMissing ? std::string() : problem);
    return StartOutcome::Repair;
}

// The installed data cannot be used: no boot; the program stays open so the
// data can be repaired, drawn in the built-in fonts. Damaged or outdated data is
// fetched again by the program update, which asks before it connects; a card
// without data offers the voice service's list, whose installation sets the
// card up. The `problem` with a file, when one was found, is said first.
void AppStartUp::startRepairPath(bool dataMissing, const std::string& problem) {
    ports_.card.updateFontFolders();
    bootFailed = true;
    screenEnabled = true;
    ports_.running = true;
    if (!ports_.platform.timer) {
        ports_.platform.timer = ports_.program.createTimer();
        if (ports_.platform.timer) {
            ports_.platform.timer->start();
            // The dialogs' timer slots (the repair dialogs' ticks) arm on it.
            setAppTimer(ports_.platform.timer.get());
        }
    }
    // The repair fetches over the data connection: its client waits for the
    // network with the "Connecting..." notice, which the user may cancel.
    if (!ports_.platform.connection) {
        ports_.platform.connection = ports_.program.createConnectionManager();
    }
    if (ports_.platform.connection) {
        attachDataConnection(*ports_.platform.connection);
    }

    std::fprintf(stderr, "start: the installed data in \"%s\" is missing or damaged\n",
                 ports_.environment.rootFolder.c_str());
    {
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        DialogStack& stack = *ports_.screens.dialogStack;
        const StoreContext context{ports_.store, stack};
        if (dataMissing) {
            stack.show(new NetVoiceListDialog(context, ports_.online.content.get(), NetVoiceListDialog::kModeFirstStart,
                                              ports_.program.systemLocale()));
        } else {
            stack.show(UpdateDialog::openProgramUpdate(context, ports_.online.content.get()));
        }
        if (!problem.empty()) {
            stack.show(new OptionPane(stack, 1, "%s", nullptr, {problem}));
        }
    }
    ports_.ui.postAppEvent(kEventRefreshDisplay, 0);
}

}  // namespace korvel
