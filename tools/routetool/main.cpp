// routetool MAP_OR_CARD --from LAT,LON --to LAT,LON [--shortest|--quickest|
// --pedestrian] [--avoid-tolls] [--alternative N] [--maneuvers|--drive]
// Places both ends on the nearest road of the map (or of every map of a data
// card folder), runs the route finder and prints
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
#include "core/config/AppEnvironment.h"
#include "core/config/ConfigTree.h"
#include "geometry/WorldUnits.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/PageCache.h"
#include "navigation/guidance/ManeuverNames.h"
#include "navigation/guidance/RouteMonitor.h"
#include "navigation/guidance/TextVoice.h"
#include "navigation/guidance/TurnCode.h"
#include "navigation/routing/NearestRoad.h"
#include "navigation/routing/RouteFinder.h"

namespace {

using namespace korvel;

constexpr uint32_t kSnapMetres = 2000;
constexpr uint32_t kWaitMs = 120000;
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
            a.options = RouteOptions{false, true, false, a.options.avoidTolls, false, false};
            ++modes;
        } else if (arg == "--quickest") {
            a.options = RouteOptions{true, false, false, a.options.avoidTolls, false, false};
            ++modes;
        } else if (arg == "--pedestrian") {
            a.options = RouteOptions{false, true, true, a.options.avoidTolls, false, false};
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
    return haveFrom && haveTo && !a.map.empty() && modes <= 1 && !(a.maneuvers && a.drive) && (a.drive || !a.speak);
}

const char* messageText(uint32_t id) {
    switch (id) {
        case RouteMessage::NotFound:
            return "the search found no route";
        case RouteMessage::PedestrianTooLong:
            return "a pedestrian route may be at most 100 km";
        case RouteMessage::TooClose:
            return "origin and destination are closer than 10 m";
        case RouteMessage::NoOrigin:
            return "no road near the origin";
        case RouteMessage::NoDestination:
            return "no road near the destination";
        case RouteMessage::Cancelled:
            return "the computation was cancelled";
        case RouteMessage::NotConnected:
            return "the maps of origin and destination are not connected";
        case RouteMessage::UnsafeDestination:
            return "the destination lies on an unsafe road";
        default:
            return "unknown failure";
    }
}

class ToolHost : public RouteFinderHost {
public:
    explicit ToolHost(const RouteOptions& options) : options_(options) {}
    RouteOptions routeOptions() const override { return options_; }

private:
    RouteOptions options_;
};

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

    bool arrived = false;

private:
    const RouteFinder& finder_;
    bool pedestrian_;
};

std::string streetName(const RouteSegment& s) {
    std::string name;
    if (s.map && s.map->decodeName(s.elementId(), name, MapFile::NameMode::FirstPart, nullptr, nullptr, true) < 0)
        name.clear();
    return name;
}

// A maneuver ends its step at the segment whose distance to it is its own
// length; the street is the one it leads into (at the destination, the last).
// The way round a roundabout is named after its first segment, which carries
// the number of the exit taken.
void printManeuvers(const Route& route) {
    uint32_t travelled = 0;
    const RouteSegment* stepStart = route.head();
    for (const RouteSegment* s = route.head(); s; s = s->next) {
        travelled += s->lengthMetres;
        const bool destination = s->maneuverKind() == ManeuverKind::Destination;
        if (destination ? s->next != nullptr : s->distanceToManeuver != s->lengthMetres) continue;
        const RouteSegment& into = s->next ? *s->next : *s;
        const TurnCode code = TurnCode::unpack(s->maneuver);
        const bool ring = code.kind == ManeuverKind::Exit && code.direction == ManeuverDirection::Roundabout;
        std::printf("maneuver %u m %s \"%s\"\n", travelled,
                    maneuverName(ring ? stepStart->maneuver : s->maneuver, ManeuverPhrase{}).c_str(),
                    streetName(into).c_str());
        stepStart = s->next;
    }
}

// The announcement section of the card's configuration, when it has one.
const ConfigValue* announcementSection(ConfigTree& tree, const std::string& card) {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::path(card) / ConfigTree::kFileName;
    if (!std::filesystem::is_regular_file(file, error) || !tree.loadFile(file.string())) return nullptr;
    return tree.find("RouteMonitor");
}

int drive(RouteMonitor& monitor, DriveHost& host, const Route& route) {
    monitor.simulateRoute(route);
    monitor.startSimulation();
    for (uint32_t step = 0; step < kDriveLimitSteps && monitor.stateFlags() != 0; ++step)
        monitor.update(kDriveStepMs, false);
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
                     "[--maneuvers|--drive [--voice NAME] [--wav FILE]]\n"
                     "       routetool CARD --voice list\n");
        return 2;
    }
    ScopedPageCache pageCache;
    AppEnvironment environment;
    MapRegistry registry(environment);
    std::error_code error;
    if (std::filesystem::is_directory(args.map, error)) {
        environment.setRootFolder(args.map);
        registry.scanMaps();
    } else {
        registry.openMapFile(args.map);
    }
    if (registry.count() == 0) return noRoute("no usable map in " + args.map);

    ToolHost host(args.options);
    RouteFinder finder(registry, host);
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
    RouteMonitor monitor(
        driveHost, spoken ? spoken->voice() : voice,
        std::filesystem::is_directory(args.map, error) ? announcementSection(config, args.map) : nullptr);
    speaking = &monitor;
    const RoadPick origin = findNearestRoad(registry, args.from, kSnapMetres);
    const RoadPick destination = findNearestRoad(registry, args.to, kSnapMetres);
    if (origin.valid()) finder.setOrigin(origin);
    if (destination.valid()) finder.setDestinationRoad(destination);
    finder.request().alternativeIndex = args.alternative;
    const uint32_t message = finder.computeRoute(false);
    if (message != 0) return noRoute(messageText(message));
    if (!finder.waitForWorker(kWaitMs)) return noRoute("the computation took too long");
    finder.onRouteComputed();
    const Route* route = finder.currentRoute();
    if (!route) {
        const std::string why = finder.lastFailure();
        return noRoute(why.empty() ? messageText(RouteMessage::NotFound) : why);
    }
    std::printf("route %u m %u s %d segments\n", route->totalDistance, route->totalTime, route->count());
    if (args.maneuvers) {
        printManeuvers(*route);
        return 0;
    }
    if (args.drive) {
        const int status = drive(monitor, driveHost, *route);
        if (spoken && !spoken->finish()) {
            std::fprintf(stderr, "routetool: cannot write %s\n", args.wav.c_str());
            return 1;
        }
        return status;
    }
    for (const RouteSegment* s = route->head(); s; s = s->next)
        std::printf("segment %u m %u s \"%s\"\n", s->lengthMetres, s->time, streetName(*s).c_str());
    return 0;
}
