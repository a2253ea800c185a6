// speedcams [--db FILE] [--kml FILE] [--csv FILE] [--drive FILE]
//           [--country N] IN.osm.pbf
// Reads the speed cameras (highway=speed_camera) of an OpenStreetMap
// extract and writes them as alerts of type "fixed": into a per-country
// alert database through the store's own insert code, and as the KML and
// CSV import files the store reads. The speed is the node's maxspeed, else
// that of the nearest road within 50 m; the heading a numeric direction,
// else -1 (any). Prints one line per camera. With --drive it also writes
// the receiver log of a drive from Nendeln to Schaanwald past the cameras:
// the shortest way over the extract's roads, driven at 55 km/h, one RMC
// and one GGA sentence a second.
#include "alerts/AlertsDB.h"
#include "common/NmeaWriter.h"
#include "common/WholeNumber.h"
#include "core/io/AtomicFileWriter.h"
#include "core/text/TextUtil.h"
#include "usage/ToolUsage.h"

#include <osmium/geom/haversine.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <queue>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Gathers cameras and roads in a single pass over the extract, then hands the cameras on as import
// records that the database, KML and CSV writers share. The pass counts on nodes coming before
// ways: a way is compared only with the cameras collected so far, and its points need locations
// stored earlier. The same ways build a road graph, which serves only the simulated drive. Nothing
// is written until reading has succeeded.
constexpr double kRoadRadiusMetres = 50;

// The first four members come from the camera's own node; the last two are filled in later, as
// ways are read.
struct Camera {
    int64_t id = 0;
    osmium::Location location;
    int speed = 0;  // 0: the node has none
    int heading = -1;
    // Starting at the radius makes the strict comparison in way() do two jobs: it rejects points
    // 50 m or more away and keeps the nearest of the rest. With no such point roadSpeed stays 0.
    double roadDistance = kRoadRadiusMetres;
    int roadSpeed = 0;
};

// A whole number of km/h from a maxspeed value ("50", "80 mph" is not km/h).
int speedOf(const char* value) {
    if (value == nullptr) return 0;
    char* end = nullptr;
    const long speed = std::strtol(value, &end, 10);
    // The digits must run to the end of the value and give 1 to 299, so "none", "50;30" and "0"
    // all come back as 0, meaning no speed. The upper bound also lets the later cast to int16_t
    // keep the value.
    return end != value && *end == '\0' && speed > 0 && speed < 300 ? static_cast<int>(speed) : 0;
}

// Unknown has to be -1 because 0 is a real heading. Compass words such as "NE", ranges such as
// "90-120" and the value 360 all give -1.
int headingOf(const char* value) {
    if (value == nullptr) return -1;
    char* end = nullptr;
    const long heading = std::strtol(value, &end, 10);
    return end != value && *end == '\0' && heading >= 0 && heading < 360 ? static_cast<int>(heading) : -1;
}

// The roads a car may take, as a graph of the extract's nodes.
struct RoadGraph {
    // Runs parallel to edges: position i in both is the same node, and index maps the OSM node id
    // to i. Grow them together, as nodeOf() does.
    std::vector<osmium::Location> nodes;
    std::vector<std::vector<std::pair<size_t, double>>> edges;  // (node, metres)
    std::unordered_map<int64_t, size_t> index;

    size_t nodeOf(const osmium::NodeRef& ref) {
        // For a known id emplace changes nothing and returns the existing position. A node shared
        // by two ways thus becomes one graph node, which is what joins roads at a junction.
        const auto [it, added] = index.emplace(ref.ref(), nodes.size());
        if (added) {
            nodes.push_back(ref.location());
            edges.emplace_back();
        }
        return it->second;
    }
};

// Classes outside the list, such as service roads and tracks, stay out of the graph, so the drive
// can't use them. A null highway gives false.
bool drivable(const char* highway) {
    static const char* const kClasses[] = {
        "motorway",      "trunk",      "primary",      "secondary",      "tertiary",      "unclassified", "residential",
        "motorway_link", "trunk_link", "primary_link", "secondary_link", "tertiary_link", "living_street"};
    for (const char* c : kClasses) {
        if (highway != nullptr && std::strcmp(highway, c) == 0) return true;
    }
    return false;
}

class CameraCollector : public osmium::handler::Handler {
public:
    void node(const osmium::Node& node) {
        const char* highway = node.tags()["highway"];
        // The tag lookup gives null for a missing key, so that test must come before strcmp.
        if (highway == nullptr || std::strcmp(highway, "speed_camera") != 0) return;
        cameras.push_back(
            {node.id(), node.location(), speedOf(node.tags()["maxspeed"]), headingOf(node.tags()["direction"])});
    }
    void way(const osmium::Way& way) {
        if (drivable(way.tags()["highway"])) addRoad(way);
        // A maxspeed on something without a highway tag, a railway for instance, must not be lent
        // to a camera. Any highway value counts here, not just the drivable classes.
        const int speed = way.tags()["highway"] != nullptr ? speedOf(way.tags()["maxspeed"]) : 0;
        if (speed == 0) return;
        for (const osmium::NodeRef& ref : way.nodes()) {
            if (!ref.location().valid()) continue;
            // Distances are taken to the way's nodes. If one at 30 m sets the speed, a later one
            // at 40 m changes nothing and one at 12 m takes over; at equal distance the earlier
            // way keeps its place.
            for (Camera& c : cameras) {
                const double d = osmium::geom::haversine::distance(c.location, ref.location());
                if (d < c.roadDistance) {
                    c.roadDistance = d;
                    c.roadSpeed = speed;
                }
            }
        }
    }
    void addRoad(const osmium::Way& way) {
        const osmium::WayNodeList& refs = way.nodes();
        // Starting at 1 pairs each node with the one before it, so a way with fewer than two nodes
        // adds nothing.
        for (size_t i = 1; i < refs.size(); ++i) {
            if (!refs[i - 1].location().valid() || !refs[i].location().valid()) continue;
            const size_t a = roads.nodeOf(refs[i - 1]);
            const size_t b = roads.nodeOf(refs[i]);
            const double metres = osmium::geom::haversine::distance(refs[i - 1].location(), refs[i].location());
            // Entered from both ends, so the search treats every road as two-way.
            roads.edges[a].emplace_back(b, metres);
            roads.edges[b].emplace_back(a, metres);
        }
    }

    std::vector<Camera> cameras;
    RoadGraph roads;
};

// Scans all nodes. An empty graph also gives 0, which is no valid position there, so callers must
// rule that case out first.
size_t nearestNode(const RoadGraph& roads, osmium::Location place) {
    size_t best = 0;
    double bestMetres = std::numeric_limits<double>::max();
    for (size_t i = 0; i < roads.nodes.size(); ++i) {
        const double d = osmium::geom::haversine::distance(place, roads.nodes[i]);
        if (d < bestMetres) {
            bestMetres = d;
            best = i;
        }
    }
    return best;
}

// The node locations of the shortest way between two places; empty when
// none joins them.
std::vector<osmium::Location> shortestWay(const RoadGraph& roads, osmium::Location from, osmium::Location to) {
    if (roads.nodes.empty()) return {};
    const size_t start = nearestNode(roads, from);
    const size_t goal = nearestNode(roads, to);
    std::vector<double> dist(roads.nodes.size(), std::numeric_limits<double>::max());
    // The node count, one past the last valid position, marks a node without a predecessor.
    std::vector<size_t> previous(roads.nodes.size(), roads.nodes.size());
    using Entry = std::pair<double, size_t>;
    // std::greater puts the smallest distance on top; the default order would give the largest.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    dist[start] = 0;
    open.emplace(0, start);
    while (!open.empty()) {
        const auto [d, n] = open.top();
        open.pop();
        // A node is queued again whenever a shorter way to it turns up, and the old entry stays
        // behind. Queued at 120 m and then at 90 m, it is handled at 90, and the entry of 120 is
        // dropped here.
        if (d > dist[n]) continue;
        // Lengths are never negative, so the goal's distance is final once it leaves the queue.
        if (n == goal) break;
        for (const auto& [next, metres] : roads.edges[n]) {
            if (d + metres < dist[next]) {
                dist[next] = d + metres;
                previous[next] = n;
                open.emplace(dist[next], next);
            }
        }
    }
    if (dist[goal] == std::numeric_limits<double>::max()) return {};
    std::vector<osmium::Location> way;
    // Walks back from the goal. The start ends the loop, because nothing improves on its distance
    // of 0 and its marker is left in place.
    for (size_t n = goal; n != roads.nodes.size(); n = previous[n]) way.push_back(roads.nodes[n]);
    return {way.rbegin(), way.rend()};
}

// Drives the way at `kmh`, one RMC and one GGA a second from 12:00:00 on
// 3 August 2013.
bool writeDrive(const std::string& path, const std::vector<osmium::Location>& way, double kmh) {
    std::ostringstream out;
    // Metres per second: 55 km/h gives about 15.28.
    const double step = kmh / 3.6;
    size_t piece = 1;
    double along = 0;  // metres into the current piece
    for (int second = 0; piece < way.size(); ++second) {
        const osmium::Location a = way[piece - 1];
        const osmium::Location b = way[piece];
        const double length = osmium::geom::haversine::distance(a, b);
        // Guards the division when the first two points coincide; later pieces of no length are
        // skipped by the loop below.
        const double t = length > 0 ? along / length : 0;
        const double lat = a.lat() + (b.lat() - a.lat()) * t;
        const double lon = a.lon() + (b.lon() - a.lon()) * t;
        // A degree of longitude shrinks with the cosine of the latitude, to about 0.68 of a degree
        // of latitude at 47.2 degrees north. Without this the course would lean too far east or
        // west.
        const double east = (b.lon() - a.lon()) * std::cos(lat * M_PI / 180);
        // East before north makes the angle run clockwise from north, as a compass course does;
        // due west comes out as -90 and becomes 270 below.
        double course = std::atan2(east, b.lat() - a.lat()) * 180 / M_PI;
        if (course < 0) course += 360;
        out << korvel::tools::driveSentences(korvel::tools::kDriveStartSecond + second, lat, lon, kmh, course, true);
        along += step;
        // One second may cross several short pieces, and the remainder carries over. With pieces
        // of 10 m and 40 m, the first step of 15.28 m lands 5.28 m into the second. Running out of
        // pieces ends the outer loop too.
        while (piece < way.size()) {
            const double l = osmium::geom::haversine::distance(way[piece - 1], way[piece]);
            if (along < l) break;
            along -= l;
            ++piece;
        }
    }
    return korvel::writeFileAtomically(path, out.str());
}

std::vector<korvel::AlertImportRecord> readCameras(const char* path, uint16_t country,
                                                   std::vector<osmium::Location>& drive) {
    using Index = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
    Index index;
    osmium::handler::NodeLocationsForWays<Index> locations(index);
    CameraCollector collector;
    osmium::io::Reader reader(path, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way);
    // The order of the handlers matters: locations must fill in a way's points before the
    // collector sees that way.
    osmium::apply(reader, locations, collector);
    // Closing explicitly lets a late read error surface as an exception, which main() reports.
    reader.close();
    // Nendeln, on the main road, to Schaanwald beyond the cameras.
    drive = shortestWay(collector.roads, osmium::Location(9.5430, 47.1985), osmium::Location(9.5660, 47.2145));
    std::vector<korvel::AlertImportRecord> records;
    for (const Camera& c : collector.cameras) {
        korvel::AlertImportRecord r;
        r.name = "Speed camera " + std::to_string(c.id);
        r.lat = c.location.lat();
        r.lon = c.location.lon();
        r.speed = static_cast<int16_t>(c.speed != 0 ? c.speed : c.roadSpeed);
        // Derived from the speed, so it must follow the choice between the camera's own speed and
        // the road's.
        r.range = korvel::defaultAlertRange(r.speed);
        r.heading = static_cast<int16_t>(c.heading);
        r.type = "fixed";
        r.countryCode = country;
        r.distanceUnits = "mt";
        r.speedUnits = "kph";
        records.push_back(r);
    }
    return records;
}

bool writeDatabase(const std::string& path, const std::vector<korvel::AlertImportRecord>& records) {
    if (!korvel::AlertsDB::createAlertsTable(path)) return false;
    korvel::DBManager db;
    bool created = false;
    if (db.open(path, created) != 0) return false;
    // The first failing insert ends the loop, and its nonzero code makes written false. The
    // journal mode is changed only after this returns, since SQLite can't switch it inside a
    // transaction.
    const bool written = db.transaction([&] {
        for (const korvel::AlertImportRecord& r : records) {
            if (const int rc = korvel::AlertsDB::insertAlert(db, r); rc != 0) return rc;
        }
        return 0;
    }) == 0;
    // The file goes onto cards that may be read-only: it needs no log beside it.
    return written && db.directQuery("PRAGMA journal_mode = DELETE;") == 0;
}

bool writeKml(const std::string& path, const std::vector<korvel::AlertImportRecord>& records) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n";
    for (const korvel::AlertImportRecord& r : records) {
        // The name goes in unescaped, which works because readCameras() builds it from fixed words
        // and a number. Names from another source would need XML escaping.
        out << "<Placemark>\n<name>" << r.name << "</name>\n<description>speed=" << r.speed
            << ";units=kph;type=fixed</description>\n";
        // Only a LookAt carries the heading, so a camera with -1 gets just its point.
        if (r.heading >= 0) {
            out << "<LookAt><longitude>" << korvel::formatDouble(r.lon) << "</longitude><latitude>"
                << korvel::formatDouble(r.lat) << "</latitude><range>" << r.range << "</range><heading>" << r.heading
                << "</heading></LookAt>\n";
        }
        // KML puts longitude before latitude, the reverse of the CSV file.
        out << "<Point><coordinates>" << korvel::formatDouble(r.lon) << "," << korvel::formatDouble(r.lat)
            << ",0</coordinates></Point>\n</Placemark>\n";
    }
    out << "</Document>\n</kml>\n";
    return korvel::writeFileAtomically(path, out.str());
}

// Twelve fields, each ended by ';': latitude, longitude, -, name, -, -, -,
// speed and four unused.
bool writeCsv(const std::string& path, const std::vector<korvel::AlertImportRecord>& records) {
    std::ostringstream out;
    out << "lat;lon;id;name;street;town;country;speed;dir;type;source;note;\n";
    for (const korvel::AlertImportRecord& r : records) {
        // The empty fields hold the columns in place: the name must land in the fourth and the
        // speed in the eighth.
        out << korvel::formatDouble(r.lat) << ";" << korvel::formatDouble(r.lon) << ";;" << r.name << ";;;LIE;"
            << r.speed << ";;;OSM;;\n";
    }
    return korvel::writeFileAtomically(path, out.str());
}

}  // namespace

const char kUsage[] =
    "usage: speedcams [--db FILE] [--kml FILE] [--csv FILE] [--drive FILE] [--country N] IN.osm.pbf\n"
    "  the speed cameras of an extract as a database, KML and CSV files; --drive an NMEA log\n"
    "  driven past them; --country the country number of the records (default 123)\n";

int main(int argc, char** argv) {
    std::string db;
    std::string kml;
    std::string csv;
    std::string driveLog;
    uint16_t country = 123;
    const char* input = nullptr;
    using korvel::tools::usageError;
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    if (const std::string unknown = korvel::tools::unknownOption(
            argc, argv, {{"--db", true}, {"--kml", true}, {"--csv", true}, {"--drive", true}, {"--country", true}});
        !unknown.empty())
        return usageError("speedcams", unknown, kUsage);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--")) {
            // Stepping over the value keeps it from being taken for the extract. When an option is
            // repeated, the last value wins.
            const std::string value = argv[++i];
            if (arg == "--db") db = value;
            if (arg == "--kml") kml = value;
            if (arg == "--csv") csv = value;
            if (arg == "--drive") driveLog = value;
            if (arg == "--country" && !korvel::tools::parseWholeNumber(value, country))
                return usageError("speedcams", "--country " + value + ": not a country number (0 to 65535)", kUsage);
        } else if (input == nullptr) {
            input = argv[i];
        } else {
            return usageError("speedcams", "a second extract " + arg, kUsage);
        }
    }
    if (input == nullptr) return usageError("speedcams", "no extract given", kUsage);
    std::vector<korvel::AlertImportRecord> records;
    std::vector<osmium::Location> drive;
    try {
        records = readCameras(input, country, drive);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "speedcams: %s: %s\n", input, e.what());
        return 1;
    }
    for (const korvel::AlertImportRecord& r : records) {
        std::printf("%s %.6f %.6f speed %d heading %d\n", r.name.c_str(), r.lat, r.lon, r.speed, r.heading);
    }
    // Outputs without a path are skipped, and the first failure stops the rest: if the KML fails,
    // the database is already written but the CSV and the log are not tried. An empty drive counts
    // as a failure only when a log was asked for.
    if ((!db.empty() && !writeDatabase(db, records)) || (!kml.empty() && !writeKml(kml, records)) ||
        (!csv.empty() && !writeCsv(csv, records)) ||
        (!driveLog.empty() && (drive.empty() || !writeDrive(driveLog, drive, 55)))) {
        std::fprintf(stderr, "speedcams: cannot write the output\n");
        return 1;
    }
    return 0;
}
