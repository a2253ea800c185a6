// routetool MAP_OR_CARD --from LAT,LON --to LAT,LON [--shortest|--quickest|
// --pedestrian] [--avoid-tolls] [--alternative N] [--maneuvers|--drive]
// Places both ends on the nearest road of the map (or of every map of a data
// card, given as the card folder or its Korvel folder), runs the route
// finder and prints
//   route LENGTH_M m TIME_S s SEGMENTS segments
//   segment LENGTH_M m TIME_S s "NAME"      (one line per segment)
// or, with --maneuvers, one line per maneuver in place of the segments:
//   maneuver DISTANCE_FROM_START_M m TURN_NAME "STREET"
// or, with --drive, the guidance's simulation drives the route and every
// announcement is printed as it is spoken, then the arrival:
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "VoiceDrive.h"
#include "common/NmeaWriter.h"
#include "core/config/ConfigTree.h"
#include "core/io/AtomicFileWriter.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "navigation/guidance/RouteMonitor.h"
#include "navigation/guidance/TextVoice.h"
#include "navigation/routing/ManeuverNames.h"
#include "navigation/routing/RouteFinder.h"
#include "navigation/routing/RouteManeuvers.h"
#include "routing/ToolRoute.h"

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
};

bool parsePosition(const char* text, MapPoint& point) {
    char* end = nullptr;
    const double lat = std::strtod(text, &end);
    if (end == text || *end != ',') return false;
    const char* second = end + 1;
    const double lon = std::strtod(second, &end);
    if (end == second || *end != '\0' || !std::isfinite(lat) || !std::isfinite(lon)) return false;
    if (std::fabs(lat) > 90 || std::fabs(lon) > 180) return false;
    point = MapPoint{degreesToUnitsD(lon), degreesToUnitsD(lat)};
    return true;
}

bool parseArguments(int argc, char** argv, Arguments& a) {
    bool haveFrom = false, haveTo = false;
    int modes = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--from" && hasValue) {
            if (!parsePosition(argv[++i], a.from)) return false;
            haveFrom = true;
        } else if (arg == "--to" && hasValue) {
            if (!parsePosition(argv[++i], a.to)) return false;
            haveTo = true;
        } else if (arg == "--shortest") {
            a.options = RouteOptions{.fastest = false, .shortest = true, .avoidTolls = a.options.avoidTolls};
            ++modes;
        } else if (arg == "--quickest") {
            a.options = RouteOptions{.fastest = true, .shortest = false, .avoidTolls = a.options.avoidTolls};
            ++modes;
        } else if (arg == "--pedestrian") {
            a.options = RouteOptions{
                .fastest = false, .shortest = true, .pedestrian = true, .avoidTolls = a.options.avoidTolls};
            ++modes;
        } else if (arg == "--maneuvers") {
            a.maneuvers = true;
        } else if (arg == "--drive") {
            a.drive = true;
        } else if (arg == "--voice" && hasValue) {
            a.speak = true;
            a.voice = argv[++i];
        } else if (arg == "--wav" && hasValue) {
            a.speak = true;
            a.wav = argv[++i];
        } else if (arg == "--nmea" && hasValue) {
            a.nmea = argv[++i];
        } else if (arg == "--avoid-tolls") {
            a.options.avoidTolls = true;
        } else if (arg == "--alternative" && hasValue) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0' || n < 0 || n > 1000) return false;
            a.alternative = static_cast<uint32_t>(n);
        } else if (arg.rfind("--", 0) != 0 && a.map.empty()) {
            a.map = arg;
        } else {
            return false;
        }
    }
    return haveFrom && haveTo && !a.map.empty() && modes <= 1 && !(a.maneuvers && a.drive) &&
           (a.drive || (!a.speak && a.nmea.empty()));
}

// The drive has no GPS: guidance simulates the vehicle, distances are metric.
class DriveHost : public GuidanceHost {
public:
    DriveHost(const RouteFinder& finder, bool pedestrian) : finder_(finder), pedestrian_(pedestrian) {}
    bool pedestrian() const override { return pedestrian_; }
    std::string settingString(const std::string& key) const override {
        return key == "DistanceUnits" ? "kph" : std::string();
    }
    MapPoint originRoadPosition() const override { return finder_.origin().roadPosition; }
    MapPoint destinationPosition() const override { return finder_.destination().roadPosition; }
    void onItineraryPosition() override { arrived = true; }
    void onSimulatedPosition(int32_t heading, MapPoint position) override {
        vehicleHeading = heading;
        vehicle = position;
    }

    bool arrived = false;
    int32_t vehicleHeading = 0;
    MapPoint vehicle{kUnsetCoordinate, kUnsetCoordinate};

private:
    const RouteFinder& finder_;
    bool pedestrian_;
};

// Each maneuver under the street it leads into.
void printManeuvers(const Route& route) {
    for (const RouteManeuver& m : routeManeuvers(route))
        std::printf("maneuver %u m %s \"%s\"\n", m.distanceFromStart,
                    maneuverName(m.turnCode, ManeuverPhrase{}).c_str(), streetNameOf(*m.into).c_str());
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
    void add(const DriveHost& host) {
        if (host.vehicle.x == kUnsetCoordinate) return;
        const double lat = unitsToDegreesD(host.vehicle.y), lon = unitsToDegreesD(host.vehicle.x);
        double kmh = 0;
        if (seconds_ > 0) {
            const double north = (lat - lastLat_) * 111194.9;
            const double east = (lon - lastLon_) * 111194.9 * std::cos(lat * M_PI / 180);
            kmh = std::sqrt(north * north + east * east) * 3.6;
        }
        text_ += tools::driveSentences(seconds_++, lat, lon, kmh, double(host.vehicleHeading), true);
        lastLat_ = lat;
        lastLon_ = lon;
    }
    bool write(const std::string& path) const {
        AtomicFileWriter out;
        return out.open(path) && out.write(text_) && out.commit();
    }

private:
    std::string text_;
    int seconds_ = 0;
    double lastLat_ = 0, lastLon_ = 0;
};

int drive(RouteMonitor& monitor, DriveHost& host, const Route& route, NmeaLog* log) {
    monitor.simulateRoute(route);
    monitor.startSimulation();
    for (uint32_t step = 0; step < kDriveLimitSteps && monitor.stateFlags() != 0; ++step) {
        monitor.update(kDriveStepMs, false);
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
    if (argc == 4 && std::strcmp(argv[2], "--voice") == 0 && std::strcmp(argv[3], "list") == 0)
        return routetool::listVoices(argv[1]);
    Arguments args;
    if (!parseArguments(argc, argv, args)) {
        std::fprintf(stderr,
                     "usage: routetool MAP_OR_CARD --from LAT,LON --to LAT,LON "
                     "[--shortest|--quickest|--pedestrian] [--avoid-tolls] [--alternative N] "
                     "[--maneuvers|--drive [--voice NAME] [--wav FILE] [--nmea FILE]]\n"
                     "       routetool CARD --voice list\n");
        return 2;
    }
    ScopedPageCache pageCache;
    tools::ToolMaps maps;
    if (!maps.open(args.map)) return noRoute("no usable map in " + args.map);

    tools::ToolRouteHost host(args.options);
    RouteFinder finder(maps.registry(), host);
    DriveHost driveHost(finder, args.options.pedestrian);
    const RouteMonitor* speaking = nullptr;
    TextVoice voice([&speaking](const std::string& sentence) {
        std::printf("say %d m \"%s\"\n", speaking ? speaking->distanceFromStart() : 0, sentence.c_str());
    });
    std::unique_ptr<routetool::SpokenDrive> spoken;
    if (args.speak) {
        spoken = routetool::SpokenDrive::create(args.map, args.voice, args.wav, voice);
        if (!spoken) return 1;
    }
    ConfigTree config;
    RouteMonitor monitor(driveHost, spoken ? spoken->voice() : voice, announcementSection(config, maps.rootFolder()));
    speaking = &monitor;
    finder.request().alternativeIndex = args.alternative;
    if (const std::string why = tools::computeToolRoute(finder, maps.registry(), args.from, args.to); !why.empty())
        return noRoute(why);
    const Route* route = finder.currentRoute();
    std::printf("route %u m %u s %d segments\n", route->totalDistance, route->totalTime, route->count());
    if (args.maneuvers) {
        printManeuvers(*route);
        return 0;
    }
    if (args.drive) {
        NmeaLog log;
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
