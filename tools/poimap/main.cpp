// poimap OUT: writes a small map of four streets around a museum whose
// details name a picture and four photos kept in the map's photo section,
// and whose information gives the POIs a provider notice with its colours
// and a logo kept in the map's logo section. The pictures are drawn here:
// a building under a sky, in the light of four times of day. The map lies
// west of the demo map, outside its country. With --emergency the block
// also has a hospital whose category the map puts into the emergency group,
// and the map's information marks emergency POIs.
// Exit status 0, 1 with the reason on stderr, 2 on a usage error.
#include "datafile/MapFormat.h"
#include "datafile/PageCache.h"
#include "geometry/WorldUnits.h"
#include "graphics/image/PngWriter.h"
#include "map/MapContentWriter.h"
#include "map/MapWriter.h"
#include "mapdata/MapCodes.h"
#include "raster/RasterTiles.h"
#include "usage/ToolUsage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using korvel::MapPoint;
namespace mapwriter = korvel::mapwriter;

const char* const kUsage =
    "usage: poimap [--emergency] OUT\n"
    "  OUT          the map file to write: four streets around a museum near 47.3000 N, 9.2000 E\n"
    "  --emergency  a hospital in the emergency group beside the museum\n";

constexpr uint32_t kCategoryTableSection = 0x5004;
constexpr uint32_t kLogoSection = 0x5009;
constexpr uint16_t kMuseum = 70, kLeisureGroup = 8, kMuseumLevel = 11;
constexpr uint16_t kHospital = 61, kEmergencyGroup = 18;
constexpr const char* kLogoName = "poimap-logo.png";

// The four corners of the block around 47.3000 N, 9.2000 E, and the museum
// inside it, off the block's middle.
constexpr int32_t kX = 5520000, kY = 28380000;
const MapPoint kCorners[] = {{kX - 800, kY - 500}, {kX + 800, kY - 500}, {kX + 800, kY + 500}, {kX - 800, kY + 500}};
const char* const kStreets[] = {"Museumsweg", "Parkstrasse", "Hofgasse", "Lindenweg"};
const MapPoint kMuseumAt{kX + 400, kY + 200};
const MapPoint kHospitalAt{kX - 400, kY - 200};

struct Light {
    uint8_t skyTop[3], skyBottom[3], ground[3], wall[3];
};

uint8_t mix(uint8_t a, uint8_t b, double t) {
    return static_cast<uint8_t>(std::lround(a + (b - a) * t));
}

// A museum under the sky: a wide hall with columns and a roof, on a lawn.
std::vector<uint8_t> drawPhoto(int w, int h, const Light& light) {
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    const int horizon = h * 2 / 3;
    const int hallLeft = w / 5, hallRight = w - w / 5, hallTop = h * 2 / 5, roofTop = h / 4;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            for (int c = 0; c < 3; ++c) {
                p[c] = y < horizon ? mix(light.skyTop[c], light.skyBottom[c], double(y) / horizon) : light.ground[c];
            }
            const int middle = (hallLeft + hallRight) / 2;
            const bool roof = y >= roofTop && y < hallTop &&
                              std::abs(x - middle) <= (hallRight - hallLeft) / 2 * (y - roofTop) / (hallTop - roofTop);
            const bool hall = y >= hallTop && y < horizon && x >= hallLeft && x < hallRight;
            if (roof || hall) {
                // Columns stand out darker across the hall's front.
                const bool column = hall && ((x - hallLeft) / std::max(1, w / 30)) % 3 == 1 && y > hallTop + h / 30;
                for (int c = 0; c < 3; ++c) p[c] = column ? uint8_t(light.wall[c] * 3 / 5) : light.wall[c];
            }
        }
    }
    return rgb;
}

std::vector<uint8_t> jpegPhoto(int w, int h, const Light& light, std::string& error) {
    std::vector<uint8_t> jpeg;
    if (!korvel::tools::encodeJpeg(drawPhoto(w, h, light).data(), w, h, 85, jpeg)) error = "a photo does not encode";
    return jpeg;
}

// Three bars in the notice's colours on a transparent ground.
std::vector<uint8_t> logoPng(std::string& error) {
    constexpr int w = 60, h = 28;
    const uint32_t bars[] = {0xFF7A8FA6, 0xFF2E6FB5, 0xFFE08A2E};
    std::vector<uint32_t> pixels(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int bar = x / 20;
            const int top = h - 8 - bar * 8;
            if (x % 20 < 16 && y >= top) pixels[size_t(y) * w + size_t(x)] = bars[bar];
        }
    }
    std::string png;
    if (!korvel::encodeArgbPng(pixels.data(), w, h, png)) error = "the logo does not encode";
    return std::vector<uint8_t>(png.begin(), png.end());
}

std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> infoSection(bool emergency) {
    return bytesOf(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mapinfo>\n<about><![CDATA[Museum block, a test map.]]></about>\n"
        "<poiinfo><![CDATA[Photos and details of the museum by the test map's provider.]]></poiinfo>\n"
        "<logocolors>8032166,16777215,14871282</logocolors>\n<logoname>" +
        std::string(kLogoName) + "</logoname>\n" + (emergency ? "<emergencypoi>1</emergencypoi>\n" : "") +
        "</mapinfo>\n");
}

// Each category with its group and the level from which it shows.
std::vector<uint8_t> categoryTable(bool emergency) {
    mapwriter::ByteBuffer out;
    out.mbUint16(emergency ? 2 : 1);
    out.mbUint16(kMuseum);
    out.mbUint16(kLeisureGroup);
    out.mbUint16(kMuseumLevel);
    if (emergency) {
        out.mbUint16(kHospital);
        out.mbUint16(kEmergencyGroup);
        out.mbUint16(kMuseumLevel);
    }
    return out.take();
}

mapwriter::LinkAttributes attributes(double metres) {
    mapwriter::LinkAttributes a;
    a.classCode = 4;
    a.subclassCode = 4;
    a.pairCode = 3;  // both ways
    a.roadType = static_cast<uint8_t>(std::clamp(std::lround(metres / 10), 1L, 127L));
    a.routingValue = static_cast<uint8_t>(std::clamp(std::lround(metres / 8.3), 1L, 255L));
    return a;
}

void addStreets(mapwriter::MapContentWriter& content) {
    for (const MapPoint& corner : kCorners) content.addNode(corner);
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t next = (i + 1) % 4;
        const MapPoint a = kCorners[i], b = kCorners[next];
        const double metres = korvel::geoDistance(a.x, a.y, b.x, b.y) * 1000.0;
        mapwriter::Road road;
        road.from = i;
        road.to = next;
        road.points = {a, b};
        road.gridClass = 4;
        road.forward = attributes(metres);
        road.backward = attributes(metres);
        road.name = content.nameTokens(kStreets[i]);
        content.addRoad(std::move(road));
    }
    std::vector<uint32_t> lengths, times;
    for (uint32_t c = 0; c < 128; ++c) lengths.push_back(c * 10);
    for (uint32_t c = 0; c < 256; ++c) times.push_back(c);
    content.setRoadGraphHeader("museum", "block", {}, lengths, times);
}

// The photo section: the picture, then the photos, each at the offset the
// museum's details name.
bool addMuseum(mapwriter::MapContentWriter& content, std::vector<uint8_t>& section, std::string& error) {
    const Light lights[] = {{{70, 130, 200}, {190, 220, 245}, {90, 150, 70}, {235, 225, 200}},
                            {{40, 60, 120}, {240, 160, 90}, {60, 100, 50}, {220, 170, 130}},
                            {{110, 120, 135}, {180, 185, 190}, {100, 120, 90}, {200, 200, 195}},
                            {{10, 15, 45}, {40, 50, 90}, {25, 40, 30}, {250, 210, 120}}};
    const korvel::PoiContact details{"+423 000 00 00", "", "info@museum.example", "museum.example",
                                     "Museumsweg 1, 9999 Testdorf"};
    korvel::PoiPictures pictures;
    section.assign(4, 0);  // offset 0 stands for no photo
    pictures.picture = uint32_t(section.size());
    std::vector<uint8_t> bytes = jpegPhoto(160, 100, lights[0], error);
    section.insert(section.end(), bytes.begin(), bytes.end());
    for (const Light& light : lights) {
        pictures.photos.push_back(uint32_t(section.size()));
        bytes = jpegPhoto(640, 400, light, error);
        section.insert(section.end(), bytes.begin(), bytes.end());
    }
    if (!error.empty()) return false;
    const char* name = "Museum am Park";
    const int record = int(content.addNameRecord(korvel::kNameKindPoi, kMuseumAt, content.nameTokens(name)));
    const uint32_t poi = content.addPoi(kMuseum, kMuseumAt, record);
    content.addPoiDetails(poi, name, details, pictures);
    return true;
}

void addHospital(mapwriter::MapContentWriter& content) {
    const char* name = "Spital am Park";
    const int record = int(content.addNameRecord(korvel::kNameKindPoi, kHospitalAt, content.nameTokens(name)));
    content.addPoi(kHospital, kHospitalAt, record);
}

bool writeMap(const std::string& path, bool emergency, std::string& error) {
    mapwriter::MapContentWriter content(2, 18);
    addStreets(content);
    std::vector<uint8_t> photos;
    if (!addMuseum(content, photos, error)) return false;
    if (emergency) addHospital(content);
    std::vector<uint8_t> logo = logoPng(error);
    if (!error.empty()) return false;

    mapwriter::MapWriter writer;
    writer.header().description = "Museum block";
    writer.header().packageCode = emergency ? "KV-SOS-7" : "KV-POIS-7";
    writer.header().countries = {7};
    writer.addSection(korvel::kSectionPoiPhotos, std::move(photos));
    writer.addSection(kLogoSection, std::move(logo));
    writer.addSection(korvel::kSectionMapInfo, infoSection(emergency));
    writer.addSection(kCategoryTableSection, categoryTable(emergency));
    return content.writeFile(writer, path, error);
}

}  // namespace

int main(int argc, char** argv) {
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    if (const std::string unknown = korvel::tools::unknownOption(argc, argv, {{"--emergency"}}); !unknown.empty()) {
        return korvel::tools::usageError("poimap", unknown, kUsage);
    }
    const bool emergency = argc == 3 && std::string(argv[1]) == "--emergency";
    if (argc != 2 + (emergency ? 1 : 0)) return korvel::tools::usageError("poimap", "OUT is needed", kUsage);
    korvel::ScopedPageCache pageCache;
    std::string error;
    if (!writeMap(argv[argc - 1], emergency, error)) {
        std::fprintf(stderr, "poimap: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
