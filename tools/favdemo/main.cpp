// favdemo: writes the demo card's favourites files from the OpenStreetMap
// extract: the museums, castles and town halls of its points as a KML file
// and a CSV file in "favourites/", an itinerary from Ruggell over Vaduz to
// Balzers in "itineraries/", and the same places as an exchange file of an
// earlier version in the data folder beside its marker "korv.kvr", for the
// conversion at the first start.
//
//   favdemo <extract.osm.pbf> <card folder>
#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/io/AtomicFileWriter.h"
#include "favourites/KmlWriter.h"
#include "usage/ToolUsage.h"

namespace {

namespace fs = std::filesystem;
using korvel::KmlElement;
using korvel::KmlWriter;

// Collects named points from the extract and writes them out in three formats. The collector sees
// each node once and files it by category and, for the three places of the itinerary, by name.
// After reading, main sorts the categories, builds the itinerary as a one-folder map and passes
// these maps to the writers, which share the same input type. Nothing is written until the extract
// has been read completely and the three stops were found.
struct Place {
    std::string name;
    double lat = 0;
    double lon = 0;
    std::string address;
};

// The kinds of point written, with their category and icon.
struct Kind {
    const char* key;
    const char* value;
    // Serves as the key of the collected map, as the folder title and as the description text;
    // iconOf() looks the icon up by it, so it must be unique in the table.
    const char* category;
    const char* icon;
};
const Kind kKinds[] = {
    {"tourism", "museum", "Museums", "museum"},
    {"historic", "castle", "Castles", "castle"},
    {"amenity", "townhall", "Town halls", "townhall"},
};
// The order here is the order of travel. The names must match the extract's "name" tag exactly.
const char* const kStops[] = {"Ruggell", "Vaduz", "Balzers"};

class PlaceCollector : public osmium::handler::Handler {
public:
    void node(const osmium::Node& node) {
        const char* name = node.tags()["name"];
        // A point without a name could not be shown in a list, and one without a valid location
        // has no coordinates to write.
        if (name == nullptr || !node.location().valid()) {
            return;
        }
        Place place{name, node.location().lat(), node.location().lon(), address(node)};
        for (const Kind& kind : kKinds) {
            const char* value = node.tags()[kind.key];
            if (value != nullptr && std::string(value) == kind.value) {
                // There is no break after a match: a castle that is also a museum is listed under
                // both and counted twice in the final message.
                byCategory[kind.category].push_back(place);
            }
        }
        const char* placeKind = node.tags()["place"];
        if (placeKind != nullptr) {
            for (const char* stop : kStops) {
                if (place.name == stop) {
                    // If several place nodes bear the name, the last one read wins.
                    stops[stop] = place;
                }
            }
        }
    }

    std::map<std::string, std::vector<Place>> byCategory;
    std::map<std::string, Place> stops;

private:
    // Joins the parts that are there: "Main Street", "5" and "Vaduz" give "Main Street 5, Vaduz",
    // while a city alone stands without the comma.
    static std::string address(const osmium::Node& node) {
        const char* street = node.tags()["addr:street"];
        const char* number = node.tags()["addr:housenumber"];
        const char* city = node.tags()["addr:city"];
        std::string text = street != nullptr ? street : "";
        // A house number means nothing without its street, so it is left out then.
        if (number != nullptr && !text.empty()) {
            text += std::string(" ") + number;
        }
        if (city != nullptr) {
            text += (text.empty() ? "" : ", ") + std::string(city);
        }
        return text;
    }
};

const char* iconOf(const std::string& category) {
    for (const Kind& kind : kKinds) {
        if (category == kind.category) {
            return kind.icon;
        }
    }
    // Reached for the itinerary, whose folder title is not one of the categories.
    return "default";
}

// Favourites carry their kind as description; an itinerary's stops nothing.
bool writeKml(const fs::path& path, const std::map<std::string, std::vector<Place>>& folders, bool describe) {
    KmlWriter writer;
    if (!writer.open(path.string(), "timestamp=\"0\"")) {
        return false;
    }
    for (const auto& [category, places] : folders) {
        writer.openFolder(category, "icon=\"" + KmlWriter::escape(iconOf(category)) + "\"", true,
                          "minScale=\"20\" maxScale=\"50000\"");
        for (const Place& p : places) {
            // Longitude comes before latitude here, the opposite of the order in Place.
            writer.writePlacemark({p.lon,
                                   p.lat,
                                   p.name,
                                   p.address,
                                   describe ? std::string_view(category) : std::string_view(),
                                   {},
                                   {},
                                   {},
                                   {}});
        }
        writer.popElement();
    }
    return writer.close();
}

// The CSV format carries ISO-8859-1 texts.
std::string latin1(const std::string& utf8) {
    // Works through the UTF-8 bytes and puts out one byte per character, with a question mark
    // where ISO-8859-1 has none.
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(char(c));
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            // Takes five bits from the first byte and six from the next, and steps over that one:
            // C3 A4 gives 0xC0 | 0x24 = 0xE4, the letter ä.
            const unsigned code = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
            // Two-byte sequences reach beyond the target set: C5 A1 gives 0x161, which does not
            // fit in a byte.
            out.push_back(code < 0x100 ? char(code) : '?');
        } else {
            out.push_back('?');
            // Skips the continuation bytes, so that a longer sequence such as E2 82 AC becomes one
            // question mark and not three.
            while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
                ++i;
            }
        }
    }
    return out;
}

std::string csvField(const std::string& text) {
    std::string field = latin1(text);
    // The fields are written without quotes, so a semicolon inside a text would shift the columns
    // after it.
    std::replace(field.begin(), field.end(), ';', ',');
    return field;
}

bool writeCsv(const fs::path& path, const std::map<std::string, std::vector<Place>>& folders) {
    std::string text =
        "# Museums, castles and town halls of the OpenStreetMap extract of Liechtenstein\n"
        "name;latitude;longitude;description;address;\n";
    for (const auto& [category, places] : folders) {
        for (const Place& p : places) {
            char coordinates[64];
            // Valid locations need at most 22 characters here, as in "-90.000000;-180.000000",
            // well within the array.
            std::snprintf(coordinates, sizeof coordinates, "%.6f;%.6f", p.lat, p.lon);
            // The line ends with a semicolon like the heading, which keeps the number of columns
            // equal.
            text += csvField(p.name) + ";" + coordinates + ";" + csvField(category) + ";" + csvField(p.address) + ";\n";
        }
    }
    return korvel::writeFileAtomically(path.string(), text);
}

bool writeExchangeXml(const fs::path& path, const std::map<std::string, std::vector<Place>>& folders) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KVFavorits version=\"1\">\n"
        "<Group name=\"favorites\">\n";
    for (const auto& [category, places] : folders) {
        text += "<Category name=\"" + KmlWriter::escape(category) + "\" min_scale=\"2000\" max_scale=\"5000000\">\n";
        for (const Place& p : places) {
            char coordinates[96];
            std::snprintf(coordinates, sizeof coordinates, "lat=\"%.6f\" lon=\"%.6f\"", p.lat, p.lon);
            // Names and addresses come from the map data and may hold quotes or ampersands, so
            // they are escaped; the icon names are fixed words from the table.
            text += "<Favorit name=\"" + KmlWriter::escape(p.name) + "\" " + coordinates + " address=\"" +
                    KmlWriter::escape(p.address) + "\" image=\"" + iconOf(category) + "\"/>\n";
        }
        text += "</Category>\n";
    }
    text += "</Group>\n</KVFavorits>\n";
    return korvel::writeFileAtomically(path.string(), text);
}

}  // namespace

const char kUsage[] =
    "usage: favdemo <extract.osm.pbf> <card folder>\n"
    "  writes the card's demo favourites (museums, castles, town halls of the extract) and its itinerary\n";

int main(int argc, char** argv) {
    using korvel::tools::usageError;
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    if (const std::string unknown = korvel::tools::unknownOption(argc, argv, {}); !unknown.empty())
        return usageError("favdemo", unknown, kUsage);
    if (argc != 3) return usageError("favdemo", argc < 3 ? "too few arguments" : "too many arguments", kUsage);
    // With an empty name the paths below would be relative, and the files would land in the
    // current folder.
    if (*argv[2] == '\0') return usageError("favdemo", "the card folder name is empty", kUsage);
    PlaceCollector collector;
    try {
        // Reads nodes alone, so a museum or castle mapped as a building outline does not appear.
        osmium::io::Reader reader(argv[1], osmium::osm_entity_bits::node);
        osmium::apply(reader, collector);
        // Closed inside the try block, so that an error reported at the end of reading is caught
        // as well.
        reader.close();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "favdemo: %s\n", error.what());
        return 1;
    }
    for (auto& [category, places] : collector.byCategory) {
        // Ordered by the bytes of the name, so the lists do not depend on the order of the
        // extract.
        std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.name < b.name; });
    }
    std::map<std::string, std::vector<Place>> itinerary;
    std::vector<Place>& stops = itinerary["Ruggell - Vaduz - Balzers"];
    for (const char* stop : kStops) {
        // Tested first, because the index operator below would add an empty place at 0, 0 for a
        // missing name.
        if (collector.stops.count(stop) == 0) {
            std::fprintf(stderr, "favdemo: no place named %s in the extract\n", stop);
            return 1;
        }
        stops.push_back(collector.stops[stop]);
    }
    const fs::path card = argv[2];
    // Errors are not looked at here: a folder that could not be made shows up as a failed write
    // below.
    std::error_code ignored;
    for (const char* folder : {"favourites", "itineraries", "data"}) {
        fs::create_directories(card / folder, ignored);
    }
    // The chain stops at the first failure. The marker comes last, after the exchange file has
    // been written, and one that already exists is left alone.
    const bool ok = writeKml(card / "favourites" / "Liechtenstein.kml", collector.byCategory, true) &&
                    writeCsv(card / "favourites" / "Liechtenstein places.csv", collector.byCategory) &&
                    writeKml(card / "itineraries" / "Ruggell_Vaduz_Balzers.kml", itinerary, false) &&
                    writeExchangeXml(card / "data" / "favourites.xml", collector.byCategory) &&
                    (fs::exists(card / "data" / "korv.kvr") ||
                     korvel::writeFileAtomically((card / "data" / "korv.kvr").string(), ""));
    if (!ok) {
        std::fprintf(stderr, "favdemo: cannot write the files below %s\n", argv[2]);
        return 1;
    }
    size_t count = 0;
    for (const auto& [category, places] : collector.byCategory) {
        count += places.size();
    }
    std::printf("favdemo: %zu places in %zu categories\n", count, collector.byCategory.size());
    return 0;
}
