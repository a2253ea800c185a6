// korvel [--card DIR] [--size WxH] [--headless] [--script FILE] [--gps FILE | --demo]
//        [--wav FILE] [--prompts FILE]
//
// The navigation program: finds its installed data, shows the splash
// screen while it boots and runs until its window is closed (or its script
// ends). Headless it draws through SDL's offscreen driver and plays no sound
// (with --wav its voice speaks into a WAVE file); --prompts logs every
// instruction it says as a line `say METRES m "SENTENCE"`.
#include "app/AppDemo.h"
#include "app/AppDemoControl.h"
#include "app/AppEventHandler.h"
#include "app/AppGps.h"
#include "app/AppMenuHost.h"
#include "app/AppRouting.h"
#include "app/AppStartUp.h"
#include "app/AppWings.h"
#include "app/BootThread.h"
#include "datafile/CustomisationTable.h"
#include "graphics/3d/LandmarkRenderer.h"
#include "graphics/3d/Map3DObjects.h"
#include "main/FixFrames.h"
#include "main/LinuxApplication.h"
#include "main/ProgramContent.h"
#include "main/ProgramFavourites.h"
#include "main/ProgramOptions.h"
#include "main/ProgramRecords.h"
#include "main/ProgramVoice.h"
#include "main/ScreenDriver.h"
#include "main/ScriptRunner.h"
#include "navigation/routing/RouteFinderThread.h"
#include "navigation/traffic/TrafficControl.h"
#include "platform/ConnectionManager.h"
#include "platform/DeviceLocations.h"
#include "platform/linux/ShellSocket.h"
#include "platform/linux/SingleInstance.h"
#include "screens/community/CommunityDialog.h"
#include "screens/map/MapDialog.h"
#include "screens/search/SearchService.h"
#include "ui/ScreenSurface.h"
#include "ui/search/AbstractSearchDialog.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include <unistd.h>

namespace {

using namespace korvel;

constexpr uint64_t kMinimumMemory = 0xA00000;
constexpr int kDefaultDpi = 128;
constexpr auto kIdleWait = std::chrono::milliseconds(10);

std::atomic<bool> stopRequested{false};
// Set when the run ended to start the program again (after an update).
bool restartRequested = false;
// Hands a script's line to the program started again.
constexpr const char* kScriptLineVariable = "KORVEL_SCRIPT_LINE";

void onStopSignal(int) {
    stopRequested = true;
}

std::string executablePath() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

int startFailure(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    return 1;
}

// Where the installed data is: DIR/<name> of --card; without it the
// demo card of the build, unless a fake device (KORVEL_ROOT) lists its cards.
std::string installedFolder(const ProgramOptions& options, const std::string& appName) {
    if (!options.card.empty()) {
        return options.card + "/" + appName;
    }
    if (!platform::korvelRoot().empty()) {
        return {};
    }
    return std::string(KORVEL_DEMO_CARD) + "/" + appName;
}

// A path of the device renamed to "<path>.away" and back, as a pulled card
// or a lost network takes it from the program.
bool moveAside(const std::filesystem::path& path, bool away, const std::string& what, std::string& reason) {
    std::filesystem::path aside = path;
    aside += ".away";
    std::error_code error;
    std::filesystem::rename(away ? path : aside, away ? aside : path, error);
    if (error) {
        reason = "cannot move the " + what + ": " + error.message();
        return false;
    }
    return true;
}

// The script's card: the installed data's folder renamed away and back.
bool moveCard(const LinuxApplication& app, bool away, std::string& reason) {
    return moveAside(app.environment().rootFolder, away, "card", reason);
}

// The map screen, for the script's conditions; null before it is made.
MapDialog* mapDialog(LinuxApplication& app) {
    return dynamic_cast<MapDialog*>(app.screens().mapScreen);
}

// Whether the map screen's last frame shows the car's fix: the map has
// followed it, so that a tap lands near the car's roads.
bool mapShowsCar(LinuxApplication& app) {
    MapDialog* map = mapDialog(app);
    if (map == nullptr || !app.navigation().gpsFix) return false;
    const PositionSample sample = app.navigation().gpsFix->sample();
    if (!sample.hasFix()) return false;
    MapView& view = map->mapView();
    const MapPoint car = view.worldToFrontFrame(sample.position.x, sample.position.y);
    return car.x >= 0 && car.y >= 0 && car.x < view.painter().width() && car.y < view.painter().height();
}

int runProgram(const ProgramOptions& options) {
    const uint64_t memory = LinuxApplication::availableMemory();
    if (memory != 0 && memory < kMinimumMemory) {
        return startFailure(
            "Not enough free memory.\nFree up some memory by closing other applications and try again.");
    }
    CustomisationTable customisation;
    customisation.setCustomBaseName(platform::programFolder() + "/navigation");
    if (!customisation.loadCustomisation()) {
        return startFailure("Missing configuration.\nPlease re-install this application.");
    }
    std::string appName;
    if (!customisation.getCustomString(kCustomAppName, appName) || appName.empty()) {
        return startFailure("Missing app name.\nPlease re-install this application.");
    }
    std::string error;
    // A card that is not there is a mistake of the command line: nothing is
    // made at that path.
    if (std::error_code ignored; !options.card.empty() && !std::filesystem::is_directory(options.card, ignored)) {
        std::fprintf(stderr, "korvel: --card %s: no such folder\n", options.card.c_str());
        return 1;
    }
    // One program per user: a second start brings the first to the front.
    const std::string run = platform::runFolder();
    platform::SingleInstance instance;
    const auto bringToFront = [&run] {
        return platform::sendShellFrame(run, platform::ShellFrame{platform::ShellFrameType::Activate, 0, {}, {}});
    };
    switch (instance.acquire(run, bringToFront, error)) {
        case platform::SingleInstance::Outcome::HandedOver:
            return 0;
        case platform::SingleInstance::Outcome::Failed:
            std::fprintf(stderr, "korvel: %s\n", error.c_str());
            return 1;
        case platform::SingleInstance::Outcome::Acquired:
            break;
    }
    ScriptRunner script;
    // The prompts said so far; outlives the program that counts them.
    std::atomic<uint64_t> prompts{0};
    if (!options.script.empty() && !script.load(options.script, error)) {
        std::fprintf(stderr, "korvel: %s\n", error.c_str());
        return 1;
    }
    if (const char* line = std::getenv(kScriptLineVariable); line != nullptr) {
        script.startAt(std::strtoul(line, nullptr, 10));
        unsetenv(kScriptLineVariable);
    }

    // The map's frames at the fed recording's first fix; it outlives the
    // application, whose receiver tells it every published reading.
    FixFrames fixFrames;
    LinuxApplication app(appName);
    app.navigation().gpsFix->addListener(&fixFrames);
    app.environment().programFolder = platform::programFolder();
    if (options.demo) {
        app.useDemoDrive();
    } else if (!options.gpsFile.empty()) {
        app.useGpsRecording(options.gpsFile);
    }
    // The reading the recording fed last started after: its drive's clock.
    // A fix counts for the script once that recording has published it
    // (the reading when it was started; the old source is stopped then).
    uint32_t readingsBefore = 0;
    uint32_t fedAfter = 0;
    // The frames the map had drawn when the fed recording's fix was
    // published: only frames drawn after it can follow the car. A fix
    // published before the count was armed counts from when it was seen.
    std::optional<uint64_t> framesAtFix;
    auto readings = [&app] { return app.navigation().gpsFix ? app.navigation().gpsFix->sample().reading : 0u; };
    script.setGpsFeeder([&app, &readingsBefore, &fedAfter, &framesAtFix, &fixFrames, readings](
                            const std::string& path, uint32_t speed, std::string& reason) {
        readingsBefore = readings();
        if (!app.gps().playRecording(path, reason, speed)) return false;
        fedAfter = readings();
        MapDialog* map = mapDialog(app);
        fixFrames.arm(map != nullptr ? &map->mapView() : nullptr, fedAfter);
        framesAtFix.reset();
        return true;
    });
    // The readings the navigation session has driven to their end: once the
    // drive is stopped the car stands where the clock shows.
    script.setDriveClock([&app, &readingsBefore] {
        const uint32_t driven = app.navigation().gpsFix ? app.navigation().gpsFix->readingDriven() : 0u;
        return driven > readingsBefore ? driven - readingsBefore : 0u;
    });
    script.setDriveStopper(
        [&app](uint32_t seconds, std::string& reason) { return app.gps().stopDrive(seconds, reason); });
    app.setHeadless(options.headless);
    std::unique_ptr<platform::AudioOutput> wavOutput;
    if (!options.wavFile.empty() && !(wavOutput = spokenWaveFile(options.wavFile, error))) {
        std::fprintf(stderr, "korvel: %s\n", error.c_str());
        return 1;
    }
    PlatformParts parts;
    parts.soundOutput = programSoundOutput(options.headless, std::move(wavOutput));
    parts.writeRegistryNumber = [](const std::string& key, const std::string& name, uint32_t value) {
        platform::RegistryStore store;
        return store.writeNumber(key, name, value) ? 0 : 1;
    };
    app.assemble(std::move(parts));
    if (!options.promptLog.empty() && !logSpokenPrompts(app.bootServices(), app, options.promptLog, error)) {
        std::fprintf(stderr, "korvel: %s\n", error.c_str());
        return 1;
    }
    // Every prompt said or played counts, for the script's waits.
    countSpokenPrompts(app.bootServices(), prompts);
    script.setPromptCounter([&prompts] { return prompts.load(); });
    script.setCondition("silent",
                        [&app] { return !app.platform().voices || !app.platform().voices->player().isPlaying(); });
    app.bootServices().onlineContent = programOnlineContent(app);
    script.setSpeaker(
        [&app](const std::string& name, std::string& reason) { return speakInstruction(app, name, reason); });
    ProgramFavourites favourites(app);
    // The screens close while the hosts above still stand: they ask them
    // on their way out.
    struct CloseFirst {
        LinuxApplication& app;
        ~CloseFirst() { app.close(); }
    } closeFirst{app};
    script.setOpener(
        [&favourites](const std::string& name, std::string& reason) { return favourites.open(name, reason); });
    script.setCardMover([&app](bool away, std::string& reason) { return moveCard(app, away, reason); });
    script.setHolder("search", [&app](bool held, std::string& /*reason*/) {
        SearchService* search = app.screens().search.get();
        if (search == nullptr) return false;
        search->hold(held);
        return true;
    });
    script.setHolder("route", [&app](bool held, std::string& /*reason*/) {
        if (!app.navigation().routing) return false;
        app.navigation().routing->finder().worker().hold(held);
        return true;
    });
    script.setHolder("jobs", [&app](bool held, std::string& /*reason*/) {
        if (!app.platform().bootThread) return false;
        app.platform().bootThread->hold(held);
        return true;
    });
    script.setHolder("connection", [&app](bool held, std::string& /*reason*/) {
        if (!app.platform().connection) return false;
        app.platform().connection->hold(held);
        return true;
    });
    script.setHolder("answer", [&app](bool held, std::string& /*reason*/) {
        if (!app.platform().connection) return false;
        app.platform().connection->holdAnswer(held);
        return true;
    });
    script.setHolder("replay", [&app](bool held, std::string& /*reason*/) {
        if (!app.navigation().demo) return false;
        app.navigation().demo->holdEvents(held);
        return true;
    });
    // The device's network is its default route (read from the fake root's
    // proc/net/route): held, the route is moved aside.
    script.setHolder("network", [](bool held, std::string& reason) {
        return moveAside(platform::korvelRoot() + "/proc/net/route", held, "network's route", reason);
    });
    script.setCondition("answered",
                        [&app] { return app.platform().connection && app.platform().connection->answerWaiting(); });
    script.setCondition("heard", [&app] {
        return app.platform().connection && !app.platform().connection->answerWaiting() && app.connectionAnswersHeard();
    });
    auto fedFix = [&app, &fedAfter] {
        if (!app.navigation().gpsFix) return false;
        const PositionSample sample = app.navigation().gpsFix->sample();
        return sample.quality >= 2 && sample.reading > fedAfter;
    };
    script.setCondition("fix", fedFix);
    script.setCondition("front", [&app] { return app.frontRequests() > 0; });
    // A first view that already holds the car's start shows it in a frame
    // drawn before the fix: the map follows the car only in a frame begun
    // after the fix was published (two frames on from the count then, so
    // that a wait asked once the map has settled on the car passes).
    // Likewise, once the map was seen held away from the car, it follows
    // again only in a frame begun after that: the held frame may have the
    // car drive into its edge while the frame that centres it is drawn.
    uint64_t framesWhenAway = 0;
    script.setCondition("follow", [&app, &framesAtFix, &framesWhenAway, &fixFrames, fedFix] {
        MapDialog* map = mapDialog(app);
        if (map == nullptr) return false;
        const uint64_t drawn = map->mapView().framesDrawn();
        if (!framesAtFix) {
            if (!fedFix()) return false;
            framesAtFix = fixFrames.framesAtFix().value_or(drawn);
        }
        return drawn >= std::max(*framesAtFix, framesWhenAway) + 2 && mapShowsCar(app);
    });
    script.setCondition("routing", [&app] {
        return app.navigation().routing && app.navigation().routing->finder().worker().state() == SearchState::Running;
    });
    // The route finder's traffic table holds a feed's events: the hand-over
    // of the import's thread was taken (all its events at once).
    script.setCondition("traffic", [&app] {
        const TrafficTable* table =
            app.navigation().routing ? app.navigation().routing->traffic().trafficTable() : nullptr;
        return table != nullptr && table->count() > 0;
    });
    script.setCondition("away", [&app, &framesWhenAway] {
        MapDialog* map = mapDialog(app);
        if (map == nullptr || !map->pane().isPositionHeld() || mapShowsCar(app)) return false;
        framesWhenAway = map->mapView().framesDrawn();
        return true;
    });
    script.setCondition("frame", [&app] {
        MapDialog* map = mapDialog(app);
        return map != nullptr && map->pane().framesShown() > 0;
    });
    script.setCondition("landmarks", [&app] {
        MapDialog* map = mapDialog(app);
        const Map3DObjects* layer = map != nullptr ? map->mapView().objects3D() : nullptr;
        return layer != nullptr && layer->landmarkFramesDrawn() > 0;
    });
    script.setCondition("search", [&app] {
        auto* search = dynamic_cast<AbstractSearchDialog*>(app.dialogStack()->top());
        return search != nullptr && search->searchShown();
    });
    script.setCondition("settled", [&app] {
        MapDialog* map = mapDialog(app);
        return map == nullptr || map->pane().settled();
    });
    script.setCondition("demo", [&app] { return !app.demoControl().running(); });
    // The community browser's list answers what was asked last: no request
    // waits for its delay and none runs.
    script.setCondition("list", [&app] {
        auto* browser = dynamic_cast<CommunityDialog*>(app.dialogStack()->top());
        return browser != nullptr && !browser->listPending() && browser->searchFinished();
    });
    script.setFrameCounter([&app] { return app.surface() != nullptr ? app.surface()->framesPresented() : 0; });
    script.setDemoStarter([&app](const std::string& file, std::string& reason) {
        reason = "the demo " + file + " did not start";
        // "macro" is the UI macro recorded last in this run.
        const std::string recorded = app.dialogStack()->macroRecorder().fileName();
        const bool last = file == "macro" && !recorded.empty();
        return app.demoControl().start(0, last ? std::filesystem::path(recorded).filename().string() : file);
    });
    script.setStoredAnswer([&app](const std::string& query) {
        std::string cell;
        if (app.stores().db() != nullptr) app.stores().db()->singleCell(query, cell);
        return cell;
    });
    script.setStoredState([&app] {
        std::string settings;
        if (app.stores().settings) app.stores().settings->flushSettings();
        if (app.stores().db() != nullptr) {
            app.stores().db()->singleCell(
                "SELECT group_concat(key || '=' || value, ';') FROM (SELECT key, value FROM settings ORDER BY key);",
                settings);
        }
        return settings;
    });
    // A route computation the walk started ends before its next choice, at
    // most a minute: the computation runs on the finder's own thread.
    script.setWalkSettle([&app] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (app.navigation().routing && app.navigation().routing->computing() &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    script.setCondition("route",
                        [&app] { return app.navigation().routing && app.navigation().routing->routeFollowed(); });
    // Arrived: the map screen has left its navigation mode (and the overview
    // direct guidance shows its way in) and no route is computed.
    script.setCondition("arrival", [&app] {
        MapDialog* map = mapDialog(app);
        const bool guiding = map != nullptr && (map->screenMode() == MapScreenMode::Navigation ||
                                                map->screenMode() == MapScreenMode::RouteOverview);
        return map != nullptr && !guiding && app.navigation().routing && !app.navigation().routing->computing();
    });
    // The program's own records; failing to write them keeps nothing from starting.
    platform::RegistryStore registry;
    recordExecutablePath(registry, executablePath());
    writeVersionMarker(registry, platform::programFolder());
    std::string dataPath = readDataPathSetting(registry);
    if (dataPath.empty()) {
        dataPath = platform::userDataFolder();
    }
    const int dpi = int(readDpiSetting(registry).value_or(kDefaultDpi));
    const StartOutcome outcome = app.startUp().startApplication(&customisation, options.width, options.height, dpi,
                                                                dataPath, installedFolder(options, appName));
    if (outcome == StartOutcome::ScreenFailed) {
        std::fprintf(stderr, "korvel: %s\n", app.windowError().c_str());
        return startFailure("Could not initialize graphics. Your device might be incompatible with this program.");
    }
    if (outcome == StartOutcome::DataNewer) {
        return startFailure(app.events().bootErrorText.c_str());
    }
    // Companions reach the program from now on; without the socket it runs alone.
    platform::ShellServer shell;
    if (!shell.start(
            run, [&app](const platform::ShellFrame& frame) { return app.onShellFrame(frame); }, error)) {
        std::fprintf(stderr, "korvel: %s\n", error.c_str());
    }
    ScreenDriver driver(*app.dialogStack(), app.menus());
    std::optional<int> exitCode;
    while (app.pumpMessages() && !stopRequested) {
        auto wait = kIdleWait;
        if (!options.script.empty() && app.running) {
            if (exitCode = script.step(driver, stdout); exitCode) {
                break;
            }
            wait = std::min(wait, script.pause());
        }
        app.waitForMessage(wait);
    }
    restartRequested = app.restartRequested();
    // A start that failed says so below; any other end before the script's is a failure of the run.
    if (!exitCode && !restartRequested && !app.startUp().bootFailed && !options.script.empty()) {
        exitCode = script.programEnded(stdout);
    }
    if (restartRequested && !options.script.empty()) {
        setenv(kScriptLineVariable, std::to_string(script.resumeLine()).c_str(), 1);
    }
    // A start that failed ends as a failure, whatever ended the run after it.
    if (!restartRequested && app.startUp().bootFailed && !app.events().bootErrorText.empty()) {
        std::fprintf(stderr, "korvel: %s\n", app.events().bootErrorText.c_str());
        return std::max(exitCode.value_or(0), 1);
    }
    return exitCode.value_or(0);
}

}  // namespace

int main(int argc, char** argv) {
    ProgramOptions options;
    std::string error;
    if (!parseProgramOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "korvel: %s\n%s", error.c_str(), kProgramUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kProgramUsage, stdout);
        return 0;
    }
    if (options.headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    const int code = runProgram(options);
    // What SDL keeps for the whole process goes with it.
    SDL_Quit();
    if (restartRequested) {
        // Everything of this run is closed (the instance lock included): the
        // same program with the same options starts from its splash screen.
        execv(executablePath().c_str(), argv);
        std::fprintf(stderr, "korvel: cannot start again: %s\n", std::strerror(errno));
        return 1;
    }
    // A GL context still being made (the run ended before it drew a
    // landmark) is not waited for: the driver's thread must not meet the
    // process's teardown, so the process ends here, with its output written.
    if (LandmarkRenderer::makingLeftBehind()) {
        std::fflush(nullptr);
        _exit(code);
    }
    return code;
}
