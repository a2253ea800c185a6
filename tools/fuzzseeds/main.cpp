// Writes small seed inputs for fuzz/fuzz_map_file.cpp and fuzz/fuzz_xml.cpp:
// maps from the map writer (with an information text, a category list and a
// lane header) and a few XML texts that reach every tokenizer state.
#include "map/ByteBuffer.h"
#include "map/MapWriter.h"
#include "usage/ToolUsage.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using korvel::mapwriter::ByteBuffer;
using korvel::mapwriter::MapWriter;

// Serves twice: demoMap puts it into the map information section, and main writes the same text as
// info.xml for the XML target.
const char kInfoXml[] =
    "<?xml version=\"1.0\"?><mapinfo><about><![CDATA[Demo roads]]></about>"
    "<poiinfo><![CDATA[POI]]></poiinfo><emergencypoi>1</emergencypoi>"
    "<disclaimer>1</disclaimer><logocolors>1,2,3</logocolors><logoname>l.png</logoname></mapinfo>";

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// The content is the same for each version pair; only the version fields differ, so the seeds made
// from it differ by version and whatever the writer derives from that. The caller still has to
// call finish to get a file.
MapWriter demoMap(uint16_t major, uint16_t minor) {
    MapWriter writer;
    auto& header = writer.header();
    header.versionMajor = major;
    header.versionMinor = minor;
    header.description = "Seed";
    header.packageCode = "S1";
    header.releaseText = "1";
    header.isoCode = "LIE";
    header.reservedText = "5";
    header.countries = {423};
    header.neighbourCountries = {41};
    header.overviewGrid = korvel::GridDescriptor::make(0, 0, 100, 100, 2, 2, 0);
    header.detailGrid = korvel::GridDescriptor::make(0, 0, 10, 10, 20, 20, 0);
    writer.addSection(korvel::kSectionMapInfo, bytesOf(kInfoXml));
    ByteBuffer categories;
    categories.mbUint16(2);
    // Six values follow the leading 2. 400 is the only one too large for a single byte, so the
    // seed also holds a longer multi-byte number.
    for (uint16_t value : {5, 3, 2, 400, 1, 1}) {
        categories.mbUint16(value);
    }
    writer.addSection(korvel::kSectionPoiCategories, categories.take());
    ByteBuffer lanes;
    lanes.u32(1);
    lanes.u32(2);
    lanes.u8(3);
    lanes.u8(4);
    writer.addSection(korvel::kSectionLanes, lanes.take());
    writer.addSection(korvel::kSectionPoiPhotos, {1, 2, 3});
    return writer;
}

// The map fuzz target's second input form: an even first byte, the minor
// version, then sections as selector, length and body bytes.
std::vector<uint8_t> sectionSeed() {
    const std::string info = "<mapinfo><about><![CDATA[x]]></about><logocolors>1,2,3</logocolors></mapinfo>";
    // First byte 0 is even and picks the section form, 18 is the minor version, then come selector
    // 0 and the length of the body. The length field is one byte, so the text must stay below 256
    // bytes; it has 77 now.
    std::vector<uint8_t> seed = {0, 18, 0, static_cast<uint8_t>(info.size())};
    seed.insert(seed.end(), info.begin(), info.end());
    // Two sections back to back: selector 1 with length 7 and the body 2, 5, 3, 2, 1, 1, 1, then
    // selector 2 with length 10, whose body is the ten bytes of the next loop. A change to either
    // body needs its length byte changed too.
    for (uint8_t byte : {1, 7, 2, 5, 3, 2, 1, 1, 1, 2, 10}) {
        seed.push_back(byte);
    }
    for (uint8_t byte = 0; byte < 10; ++byte) {
        seed.push_back(byte);
    }
    return seed;
}

bool writeText(const std::filesystem::path& path, const std::string& text) {
    return korvel::mapwriter::writeFileBytes(path.string(), bytesOf(text));
}

}  // namespace

const char kUsage[] =
    "usage: fuzzseeds CORPUS_FOLDER\n"
    "  writes the seeds the build makes (maps, XML) into the fuzz targets' folders below CORPUS_FOLDER\n";

int main(int argc, char** argv) {
    using korvel::tools::usageError;
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    if (const std::string unknown = korvel::tools::unknownOption(argc, argv, {}); !unknown.empty())
        return usageError("fuzzseeds", unknown, kUsage);
    if (argc != 2) return usageError("fuzzseeds", argc < 2 ? "no folder given" : "too many arguments", kUsage);
    // An empty root would turn the paths below into plain relative names, and the seeds would land
    // in the working directory.
    if (*argv[1] == '\0') return usageError("fuzzseeds", "the folder name is empty", kUsage);
    const std::filesystem::path root = argv[1];
    const std::filesystem::path maps = root / "fuzz_map_file";
    const std::filesystem::path xml = root / "fuzz_xml";
    // Not looked at afterwards: folders that exist already are no error, and a folder that could
    // not be made shows up as a failed write below.
    std::error_code error;
    std::filesystem::create_directories(maps, error);
    std::filesystem::create_directories(xml, error);
    // The chain stops at the first failed write; seeds written before it stay on disk.
    bool ok = demoMap(2, 18).finish((maps / "v2_18.map").string()) &&
              demoMap(2, 3).finish((maps / "v2_3.map").string()) &&
              demoMap(3, 0).finish((maps / "v3_0.map").string()) &&
              korvel::mapwriter::writeFileBytes((maps / "sections.bin").string(), sectionSeed());
    // The texts cover quoted, unquoted and valueless attributes, entities, a space inside a
    // closing tag, a comment with dashes in it, a CDATA block ending in an extra bracket, a quoted
    // ">" in a declaration and a tag that is never closed.
    ok = ok && writeText(xml / "info.xml", kInfoXml) &&
         writeText(xml / "tags.xml", "<a x='1' y=2 z><b/>t &amp; &lt;u&gt; &nbsp; &#233;</a >") &&
         writeText(xml / "blocks.xml", "<!DOCTYPE d><!-- c -- d --><![CDATA[x]]]><!ENTITY e \"a>b\"><r/>") &&
         writeText(xml / "items.xml", "<r><item a='1'>x</item><pt/><a b></r>");
    if (!ok) {
        std::fprintf(stderr, "fuzzseeds: cannot write the seeds below %s\n", argv[1]);
        return 1;
    }
    return 0;
}
