// routetool MAP_OR_CARD --from LAT,LON --to LAT,LON [--shortest|--quickest|
// --pedestrian] [--avoid-tolls] [--alternative N] [--maneuvers|--drive]
// Places both ends on the nearest road of the map (or of every map of a data
// card, given as the card folder or its Korvel folder), runs the route
// finder and prints
//   route LENGTH_M m TIME_S s SEGMENTS segments
//   segment LENGTH_M m TIME_S s "NAME"      (one line per segment)
// or, with --maneuvers, one line per maneuver in place of the segments:
//   maneuver DISTANCE_FROM_START_M m "TEXT" "STREET" TURN_NAME
// (TEXT: the maneuver in the words of the --drive announcements, TURN_NAME
// its identifier)
// or, with --drive, the guidance's simulation drives the route and every
// announcement is printed as it is spoken, in the words of the card's
// default voice (a recorded voice keeps left where a speech voice bears
// left), then the arrival:
//   say DISTANCE_FROM_START_M m "TEXT"
//   arrive
// With --drive [--voice NAME] [--wav FILE] a voice of the card (default: the
// program's default voice file) speaks each announcement too, and each say
// line is followed by what it plays:
//   prompts "ENTRY" ...      (recorded voice)
//   speech "TEXT"            (speech voice)
// into the audio device, or with --wav into FILE (mono 16-bit PCM WAVE).
// With --drive --nmea FILE the simulated vehicle is also written to FILE as a
// receiver's log: RMC, GGA and GSA (a 3D fix) once a second.
// routetool CARD --voice list prints one line per voice of the card:
//   voice "NAME" "LANGUAGE" recorded|tts
// Exit status 0 with a route; 1 with "no route: REASON"; 2 on a usage error.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "VoiceDrive.h"
#include "common/NmeaWriter.h"
#include "common/ToolFiles.h"
#include "common/ToolPosition.h"
#include "common/WholeNumber.h"
#include "core/config/ConfigTree.h"
#include "core/io/AtomicFileWriter.h"
#include "datafile/PageCache.h"
#include "fakes/FakeGuidanceHost.h"
#include "geometry/WorldUnits.h"
#include "navigation/guidance/RouteMonitor.h"
#include "navigation/guidance/TextVoice.h"
#include "navigation/routing/ManeuverNames.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/routing/RouteManeuvers.h"
#include "routing/ToolRoute.h"
#include "usage/ToolUsage.h"

namespace {

using namespace korvel;

// The simulated drive advances in steps of this many milliseconds and
// gives up after a day of driving.
constexpr uint32_t kDriveStepMs = 500;
constexpr uint32_t kDriveLimitSteps = 24 * 3600 * 1000 / kDriveStepMs;

struct Arguments {
    std::string map;
    MapPoint from;
    MapPoint to;
    RouteOptions options;
    uint32_t alternative = 0;
    bool maneuvers = false;
    bool drive = false;
    bool speak = false;
    std::string voice;
    std::string wav;
    std::string nmea;
    // The log's first second since midnight UTC.
    int nmeaStart = tools::kDriveStartSecond;
};

const char kUsage[] =
    "usage: routetool MAP_OR_CARD --from LAT,LON --to LAT,LON [--shortest|--quickest|--pedestrian] [--avoid-tolls] "
    "[--alternative N] [--maneuvers|--drive [--voice NAME] [--wav FILE] [--nmea FILE [--nmea-start HH:MM:SS]]]\n"
    "       routetool CARD --voice list\n"
    "  MAP_OR_CARD  a map file, or a card folder (or its Korvel folder) with all its maps\n"
    "  --from, --to  the ends in degrees, each placed on its nearest road\n"
    "  --shortest, --quickest (the default), --pedestrian  the kind of route\n"
    "  --alternative N  the Nth alternative route (0 to 1000)\n"
    "  --maneuvers  one line per maneuver instead of the segments\n"
    "  --drive      drive the route and print every announcement as it is spoken\n"
    "  --voice NAME, --wav FILE  speak through a voice of the card, or into a WAVE file\n"
    "  --nmea FILE  write the drive as a receiver's log (RMC, GGA, GSA once a second)\n"
    "  --nmea-start HH:MM:SS  the log's first time (UTC; 12:00:00 when left out)\n"
    "  --voice list  the card's voices\n";

bool fail(std::string& error, const std::string& why) {
    error = why;
    return false;
}

// "HH:MM:SS" as seconds since midnight.
bool readTimeOfDay(const std::string& text, int& seconds) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
    int fields[3] = {};
    for (int f = 0; f < 3; ++f) {
        const char high = text[size_t(f * 3)], low = text[size_t(f * 3 + 1)];
        if (!std::isdigit(static_cast<unsigned char>(high)) || !std::isdigit(static_cast<unsigned char>(low)))
            return false;
        fields[f] = (high - '0') * 10 + (low - '0');
    }
    if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return false;
    seconds = fields[0] * 3600 + fields[1] * 60 + fields[2];
    return true;
}

bool readPosition(const std::string& option, const char* text, MapPoint& point, std::string& error) {
    tools::ToolPosition position;
    if (!tools::parseToolPosition(text, position, error)) return fail(error, option + " " + error);
    point = position.point();
    return true;
}

// A route mode; two of them are a usage error.
bool setMode(Arguments& a, int& modes, const std::string& arg, std::string& error) {
    if (++modes > 1) return fail(error, arg + ": only one of --shortest, --quickest and --pedestrian");
    if (arg == "--shortest") a.options.mode = RouteMode::Shortest;
    if (arg == "--quickest") a.options.mode = RouteMode::Fastest;
    if (arg == "--pedestrian") a.options.mode = RouteMode::Pedestrian;
    return true;
}

// Checks that hold between the arguments once all are read.
bool checkArguments(const Arguments& a, bool haveFrom, bool haveTo, std::string& error) {
    if (a.map.empty()) return fail(error, "no map or card given");
    if (!haveFrom || !haveTo) return fail(error, haveFrom ? "--to is required" : "--from is required");
    if (a.maneuvers && a.drive) return fail(error, "--maneuvers and --drive exclude each other");
    if (a.speak && !a.drive) return fail(error, "--voice and --wav need --drive");
    if (!a.nmea.empty() && !a.drive) return fail(error, "--nmea needs --drive");
    if (a.nmeaStart != tools::kDriveStartSecond && a.nmea.empty()) return fail(error, "--nmea-start needs --nmea");
    return true;
}

bool parseArguments(int argc, char** argv, Arguments& a, std::string& error) {
    bool haveFrom = false, haveTo = false;
    int modes = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--from" || arg == "--to" || arg == "--voice" || arg == "--wav" ||
                                arg == "--nmea" || arg == "--nmea-start" || arg == "--alternative";
        if (takesValue && i + 1 >= argc) return fail(error, arg + " needs a value");
        if (arg == "--from") {
            if (!readPosition(arg, argv[++i], a.from, error)) return false;
            haveFrom = true;
        } else if (arg == "--to") {
            if (!readPosition(arg, argv[++i], a.to, error)) return false;
            haveTo = true;
        } else if (arg == "--shortest" || arg == "--quickest" || arg == "--pedestrian") {
            if (!setMode(a, modes, arg, error)) return false;
        } else if (arg == "--maneuvers") {
            a.maneuvers = true;
        } else if (arg == "--drive") {
            a.drive = true;
        } else if (arg == "--voice") {
            a.speak = true;
            a.voice = argv[++i];
        } else if (arg == "--wav") {
            a.speak = true;
            a.wav = argv[++i];
        } else if (arg == "--nmea") {
            a.nmea = argv[++i];
        } else if (arg == "--nmea-start") {
            if (!readTimeOfDay(argv[++i], a.nmeaStart)) return fail(error, "--nmea-start: not a time HH:MM:SS");
        } else if (arg == "--avoid-tolls") {
            a.options.avoidTolls = true;
        } else if (arg == "--alternative") {
            const std::string n = argv[++i];
            if (!tools::parseWholeNumber(n, a.alternative) || a.alternative > 1000)
                return fail(error, "--alternative " + n + ": not a number from 0 to 1000");
        } else if (arg.rfind("-", 0) != 0 && a.map.empty()) {
            a.map = arg;
        } else {
            return fail(error, (arg.rfind("-", 0) == 0 ? "unknown argument " : "a second map or card ") + arg);
        }
    }
    return checkArguments(a, haveFrom, haveTo, error);
}

// The drive has no GPS: guidance simulates the vehicle, distances are metric.
class DriveHost : public test::FakeGuidanceHost {
public:
    DriveHost(const RouteFinder& finder, bool pedestrian) : finder_(finder), pedestrian_(pedestrian) {}
    bool pedestrian() const override { return pedestrian_; }
    bool metricUnits() const override { return true; }
    MapPoint originRoadPosition() const override { return finder_.origin().roadPosition; }
    MapPoint destinationPosition() const override { return finder_.destination().roadPosition; }
    void onItineraryPosition() override { arrived = true; }

    bool arrived = false;
    // Where the monitor's last step drove the vehicle.
    SimulatedVehicle vehicle{0, {kUnsetCoordinate, kUnsetCoordinate}};

private:
    const RouteFinder& finder_;
    bool pedestrian_;
};

// Each maneuver in the words the drive's announcements use (on a card or
// a bare map alike), with the street it leads into and its name.
void printManeuvers(const Route& route) {
    for (const RouteManeuver& m : routeManeuvers(route)) {
        const std::string name = maneuverName(m.turnCode, ManeuverPhrase{});
        std::printf("maneuver %u m \"%s\" \"%s\" %s\n", m.distanceFromStart, TextVoice::phrase(name).c_str(),
                    streetNameOf(*m.into).c_str(), name.c_str());
    }
}

// The announcement section of the card's configuration, when it has one.
const ConfigValue* announcementSection(ConfigTree& tree, const std::string& card) {
    if (card.empty()) return nullptr;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::path(card) / ConfigTree::kFileName;
    if (!std::filesystem::is_regular_file(file, error) || !tree.loadFile(file.string())) return nullptr;
    return tree.find("RouteMonitor");
}

// The vehicle once a second, as a receiver would have logged it.
class NmeaLog {
public:
    explicit NmeaLog(int firstSecond) : first_(firstSecond) {}
    void add(const DriveHost& host) {
        const MapPoint at = host.vehicle.position;
        if (at.x == kUnsetCoordinate) return;
        const double lat = unitsToDegreesD(at.y), lon = unitsToDegreesD(at.x);
        double kmh = 0;
        if (seconds_ > 0) {
            const double north = (lat - lastLat_) * 111194.9;
            const double east = (lon - lastLon_) * 111194.9 * std::cos(lat * M_PI / 180);
            kmh = std::sqrt(north * north + east * east) * 3.6;
        }
        text_ += tools::driveSentences(first_ + seconds_++, lat, lon, kmh, double(host.vehicle.heading), true);
        lastLat_ = lat;
        lastLon_ = lon;
    }
    bool write(const std::string& path) const { return writeFileAtomically(path, text_); }

private:
    std::string text_;
    int first_;
    int seconds_ = 0;
    double lastLat_ = 0, lastLon_ = 0;
};

int drive(RouteMonitor& monitor, DriveHost& host, const Route& route, NmeaLog* log) {
    monitor.simulateRoute(route);
    monitor.startSimulation();
    for (uint32_t step = 0; step < kDriveLimitSteps && monitor.stateFlags() != 0; ++step) {
        monitor.update(kDriveStepMs, false);
        if (const std::optional<SimulatedVehicle> moved = monitor.takeDisplay().vehicle) host.vehicle = *moved;
        if (log != nullptr && (step + 1) * kDriveStepMs % 1000 == 0) log->add(host);
    }
    if (!host.arrived) {
        std::printf("no arrival: the drive stopped at %d m\n", monitor.distanceFromStart());
        return 1;
    }
    std::printf("arrive\n");
    return 0;
}

int noRoute(const std::string& reason) {
    std::printf("no route: %s\n", reason.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (tools::asksForHelp(argc, argv)) return tools::printUsage(kUsage);
    if (argc == 4 && std::strcmp(argv[2], "--voice") == 0 && std::strcmp(argv[3], "list") == 0)
        return routetool::listVoices(tools::cardFolder(argv[1]));
    Arguments args;
    std::string error;
    if (!parseArguments(argc, argv, args, error)) return tools::usageError("routetool", error, kUsage);
    ScopedPageCache pageCache;
    tools::ToolMaps maps;
    if (!maps.open(args.map)) return noRoute("no usable map in " + args.map);

    tools::ToolRouteHost host(args.options);
    RouteFinder finder(maps.registry(), host);
    DriveHost driveHost(finder, args.options.pedestrian());
    const RouteMonitor* speaking = nullptr;
    TextVoice voice(
        [&speaking](const std::string& sentence) {
            std::printf("say %d m \"%s\"\n", speaking ? speaking->distanceFromStart() : 0, sentence.c_str());
        },
        !args.drive || routetool::defaultVoiceIsSpeech(tools::cardFolder(args.map)));
    std::unique_ptr<routetool::SpokenDrive> spoken;
    if (args.speak) {
        spoken = routetool::SpokenDrive::create(tools::cardFolder(args.map), args.voice, args.wav, voice);
        if (!spoken) return 1;
    }
    ConfigTree config;
    RouteMonitor monitor(driveHost, spoken ? spoken->voice() : voice, announcementSection(config, maps.rootFolder()));
    speaking = &monitor;
    finder.request().alternativeIndex = args.alternative;
    if (const std::string why = tools::computeToolRoute(finder, maps.registry(), args.from, args.to); !why.empty())
        return noRoute(why);
    const std::shared_ptr<const Route> route = finder.currentRoute();
    std::printf("route %u m %u s %d segments\n", route->totalDistance, route->totalTime, route->count());
    if (args.maneuvers) {
        printManeuvers(*route);
        return 0;
    }
    if (args.drive) {
        NmeaLog log(args.nmeaStart);
        const int status = drive(monitor, driveHost, *route, args.nmea.empty() ? nullptr : &log);
        if (!args.nmea.empty() && !log.write(args.nmea)) {
            std::fprintf(stderr, "routetool: cannot write %s\n", args.nmea.c_str());
            return 1;
        }
        if (spoken && !spoken->finish()) {
            std::fprintf(stderr, "routetool: cannot write %s\n", args.wav.c_str());
            return 1;
        }
        return status;
    }
    for (const RouteSegment* s = route->head(); s; s = s->next)
        std::printf("segment %u m %u s \"%s\"\n", s->lengthMetres, s->time, streetNameOf(*s).c_str());
    return 0;
}
