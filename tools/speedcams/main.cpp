// speedcams [--db FILE] [--kml FILE] [--csv FILE] [--country N] IN.osm.pbf
// Reads the speed cameras (highway=speed_camera) of an OpenStreetMap
// extract and writes them as alerts of type "fixed": into a per-country
// alert database through the store's own insert code, and as the KML and
// CSV import files the store reads. The speed is the node's maxspeed, else
// that of the nearest road within 50 m; the heading a numeric direction,
// else -1 (any). Prints one line per camera.
#include "alerts/AlertsDB.h"
#include "core/text/TextUtil.h"

#include <osmium/geom/haversine.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kRoadRadiusMetres = 50;

struct Camera {
    int64_t id = 0;
    osmium::Location location;
    int speed = 0;  // 0: the node has none
    int heading = -1;
    double roadDistance = kRoadRadiusMetres;
    int roadSpeed = 0;
};

// A whole number of km/h from a maxspeed value ("50", "80 mph" is not km/h).
int speedOf(const char* value) {
    if (value == nullptr) return 0;
    char* end = nullptr;
    const long speed = std::strtol(value, &end, 10);
    return end != value && *end == '\0' && speed > 0 && speed < 300 ? static_cast<int>(speed) : 0;
}

int headingOf(const char* value) {
    if (value == nullptr) return -1;
    char* end = nullptr;
    const long heading = std::strtol(value, &end, 10);
    return end != value && *end == '\0' && heading >= 0 && heading < 360 ? static_cast<int>(heading) : -1;
}

class CameraCollector : public osmium::handler::Handler {
public:
    void node(const osmium::Node& node) {
        const char* highway = node.tags()["highway"];
        if (highway == nullptr || std::strcmp(highway, "speed_camera") != 0) return;
        cameras.push_back(
            {node.id(), node.location(), speedOf(node.tags()["maxspeed"]), headingOf(node.tags()["direction"])});
    }
    void way(const osmium::Way& way) {
        const int speed = way.tags()["highway"] != nullptr ? speedOf(way.tags()["maxspeed"]) : 0;
        if (speed == 0) return;
        for (const osmium::NodeRef& ref : way.nodes()) {
            if (!ref.location().valid()) continue;
            for (Camera& c : cameras) {
                const double d = osmium::geom::haversine::distance(c.location, ref.location());
                if (d < c.roadDistance) {
                    c.roadDistance = d;
                    c.roadSpeed = speed;
                }
            }
        }
    }
    std::vector<Camera> cameras;
};

std::vector<korvel::AlertImportRecord> readCameras(const char* path, uint16_t country) {
    using Index = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
    Index index;
    osmium::handler::NodeLocationsForWays<Index> locations(index);
    CameraCollector collector;
    osmium::io::Reader reader(path, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way);
    osmium::apply(reader, locations, collector);
    reader.close();
    std::vector<korvel::AlertImportRecord> records;
    for (const Camera& c : collector.cameras) {
        korvel::AlertImportRecord r;
        r.name = "Speed camera " + std::to_string(c.id);
        r.lat = c.location.lat();
        r.lon = c.location.lon();
        r.speed = static_cast<int16_t>(c.speed != 0 ? c.speed : c.roadSpeed);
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
    return db.transaction([&] {
        for (const korvel::AlertImportRecord& r : records) {
            if (const int rc = korvel::AlertsDB::insertAlert(db, r); rc != 0) return rc;
        }
        return 0;
    }) == 0;
}

bool writeKml(const std::string& path, const std::vector<korvel::AlertImportRecord>& records) {
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n";
    for (const korvel::AlertImportRecord& r : records) {
        out << "<Placemark>\n<name>" << r.name << "</name>\n<description>speed=" << r.speed
            << ";units=kph;type=fixed</description>\n";
        if (r.heading >= 0) {
            out << "<LookAt><longitude>" << korvel::formatDouble(r.lon) << "</longitude><latitude>"
                << korvel::formatDouble(r.lat) << "</latitude><range>" << r.range << "</range><heading>" << r.heading
                << "</heading></LookAt>\n";
        }
        out << "<Point><coordinates>" << korvel::formatDouble(r.lon) << "," << korvel::formatDouble(r.lat)
            << ",0</coordinates></Point>\n</Placemark>\n";
    }
    out << "</Document>\n</kml>\n";
    return static_cast<bool>(out);
}

// Twelve fields, each ended by ';': latitude, longitude, -, name, -, -, -,
// speed and four unused.
bool writeCsv(const std::string& path, const std::vector<korvel::AlertImportRecord>& records) {
    std::ofstream out(path);
    out << "lat;lon;id;name;street;town;country;speed;dir;type;source;note;\n";
    for (const korvel::AlertImportRecord& r : records) {
        out << korvel::formatDouble(r.lat) << ";" << korvel::formatDouble(r.lon) << ";;" << r.name << ";;;LIE;"
            << r.speed << ";;;OSM;;\n";
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::string db;
    std::string kml;
    std::string csv;
    uint16_t country = 123;
    const char* input = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--db" || arg == "--kml" || arg == "--csv" || arg == "--country") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--db") db = value;
            if (arg == "--kml") kml = value;
            if (arg == "--csv") csv = value;
            if (arg == "--country") country = static_cast<uint16_t>(std::atoi(value.c_str()));
        } else if (input == nullptr && !arg.starts_with("--")) {
            input = argv[i];
        } else {
            input = nullptr;
            break;
        }
    }
    if (input == nullptr) {
        std::fprintf(stderr, "usage: speedcams [--db FILE] [--kml FILE] [--csv FILE] [--country N] IN.osm.pbf\n");
        return 2;
    }
    std::vector<korvel::AlertImportRecord> records;
    try {
        records = readCameras(input, country);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "speedcams: %s: %s\n", input, e.what());
        return 1;
    }
    for (const korvel::AlertImportRecord& r : records) {
        std::printf("%s %.6f %.6f speed %d heading %d\n", r.name.c_str(), r.lat, r.lon, r.speed, r.heading);
    }
    if ((!db.empty() && !writeDatabase(db, records)) || (!kml.empty() && !writeKml(kml, records)) ||
        (!csv.empty() && !writeCsv(csv, records))) {
        std::fprintf(stderr, "speedcams: cannot write the output\n");
        return 1;
    }
    return 0;
}
