// The tools end with a non-zero status and a message whenever they could not
// do their work: a source that is a folder, empty or too large, an output that
// cannot be written, a bad option value, an extract without roads.
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace korvel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The two tools that compile a text source, with a valid source of each.
struct TextTool {
    const char* program;
    std::vector<std::string> before;  // arguments before OUT and SOURCE
    const char* source;
};

const TextTool kTextTools[] = {
    {"langc", {}, "1 1 Ja\n"},
    {"chctool", {"build"}, "1 number 5\n"},
};

test::ToolResult runTextTool(const TextTool& tool, const std::string& out, const std::string& source) {
    std::vector<std::string> arguments = tool.before;
    arguments.push_back(out);
    arguments.push_back(source);
    return test::runTool(tool.program, arguments);
}

TEST(ToolFailures, TextSourcesThatAreNoUsableFileAreRefusedBeforeAnythingIsWritten) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "folder");
    dir.write("empty.txt", "");
    // A sparse file: large on paper, nothing written to the disk.
    const std::string huge = dir.write("huge.txt", "");
    fs::resize_file(huge, 17u << 20);
    struct Case {
        std::string source;
        const char* reason;
    };
    const Case cases[] = {
        {dir.file("folder"), "is a folder"},
        {dir.file("empty.txt"), "is empty"},
        {huge, "holds 17825792 bytes; at most 16777216"},
        {dir.file("missing.txt"), "cannot read"},
    };
    for (const TextTool& tool : kTextTools) {
        for (const Case& c : cases) {
            const std::string out = dir.file("out.bin");
            const test::ToolResult result = runTextTool(tool, out, c.source);
            EXPECT_EQ(result.status, 1) << tool.program << " " << c.source;
            EXPECT_THAT(result.err, HasSubstr(c.reason)) << tool.program;
            EXPECT_FALSE(fs::exists(out)) << tool.program << " " << c.source;
        }
    }
}

TEST(ToolFailures, AnOutputThatCannotBeWrittenFailsTheRun) {
    test::TempDir dir;
    for (const TextTool& tool : kTextTools) {
        const std::string source = dir.write("source.txt", tool.source);
        const test::ToolResult ok = runTextTool(tool, dir.file("out.bin"), source);
        EXPECT_EQ(ok.status, 0) << tool.program << ": " << ok.err;
        // A device that is always full, and a path through a plain file.
        for (const std::string& out : {std::string("/dev/full"), dir.write("plain", "x") + "/out.bin"}) {
            const test::ToolResult full = runTextTool(tool, out, source);
            EXPECT_EQ(full.status, 1) << tool.program << " " << out;
            EXPECT_THAT(full.err, HasSubstr(out + ": cannot write")) << tool.program;
        }
    }
    dir.write("entries/a.txt", "a");
    const test::ToolResult archive = test::runTool("zbitool", {"pack", "/dev/full", dir.file("entries")});
    EXPECT_EQ(archive.status, 1);
    EXPECT_THAT(archive.err, HasSubstr("cannot write /dev/full"));

    // osm2map on an extract of one street: its map is written, or the run fails.
    const std::string street =
        dir.write("street.osm",
                  "<osm version='0.6'>\n"
                  " <node id='1' lat='47.14' lon='9.52'/>\n <node id='2' lat='47.141' lon='9.521'/>\n"
                  " <way id='3'><nd ref='1'/><nd ref='2'/><tag k='highway' v='residential'/>"
                  "<tag k='name' v='Aeulestrasse'/></way>\n"
                  "</osm>\n");
    const test::ToolResult map = test::runTool("osm2map", {street, dir.file("street.map")});
    EXPECT_EQ(map.status, 0) << map.err;
    EXPECT_TRUE(fs::exists(dir.file("street.map")));
    for (const std::string& out : {std::string("/dev/full"), dir.write("plain.map", "x") + "/out.map"}) {
        const test::ToolResult full = test::runTool("osm2map", {street, out});
        EXPECT_EQ(full.status, 1) << out;
        EXPECT_THAT(full.err, HasSubstr("cannot write " + out));
    }
    // maprelease writes a release only under a real release text.
    const test::ToolResult release =
        test::runTool("maprelease", {dir.file("street.map"), dir.file("release.map"), "20140115 08:30:00"});
    EXPECT_EQ(release.status, 0) << release.err;
    for (const char* text : {"", "2014", "20141315 08:30:00", "20140115 24:00:00", "20140115 08:30:0x",
                             "20140115T08:30:00", "20140115 08:30:00 "}) {
        const test::ToolResult bad = test::runTool("maprelease", {dir.file("street.map"), dir.file("bad.map"), text});
        EXPECT_EQ(bad.status, 1) << text;
        EXPECT_THAT(bad.err, HasSubstr("is no release text")) << text;
        EXPECT_FALSE(fs::exists(dir.file("bad.map"))) << text;
    }
    // Its country code, when given, is one a map can carry.
    for (const char* code : {"0", "65535", "12x"}) {
        const test::ToolResult bad =
            test::runTool("maprelease", {dir.file("street.map"), dir.file("bad.map"), "20140115 08:30:00", code});
        EXPECT_EQ(bad.status, 2) << code;
        EXPECT_THAT(bad.err, HasSubstr("no country code")) << code;
        EXPECT_FALSE(fs::exists(dir.file("bad.map"))) << code;
    }
}

// Every file in a folder with its bytes, to see that a failed run changed
// nothing and left nothing behind.
std::map<std::string, std::string> folderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = test::fileBytes(entry.path());
    }
    return files;
}

// A tool run that writes OUT, given as the last but one or last argument.
struct Conversion {
    const char* program;
    std::vector<std::string> arguments;  // "OUT" stands for the output
};

std::vector<std::string> withOutput(const Conversion& c, const std::string& out) {
    std::vector<std::string> arguments = c.arguments;
    for (std::string& a : arguments) {
        if (a == "OUT") a = out;
    }
    return arguments;
}

// A conversion over a good result that runs out of disk, or is killed while
// it writes, leaves the good result as it was.
TEST(ToolFailures, AFailedConversionKeepsTheOldResultByteForByte) {
    test::TempDir sources;
    const std::string street =
        sources.write("street.osm",
                      "<osm version='0.6'>\n"
                      " <node id='1' lat='47.14' lon='9.52'/>\n <node id='2' lat='47.141' lon='9.521'/>\n"
                      " <way id='3'><nd ref='1'/><nd ref='2'/><tag k='highway' v='residential'/>"
                      "<tag k='name' v='Aeulestrasse'/></way>\n"
                      "</osm>\n");
    sources.write("entries/a.txt", std::string(20000, 'a'));
    std::string entries;
    for (int key = 1; key <= 100; ++key) entries += std::to_string(key) + " text " + std::string(50, 'x') + "\n";
    const std::string table = sources.write("table.txt", entries);
    const std::string card = std::string(KORVEL_BINARY_DIR) + "/demo-card";
    const Conversion conversions[] = {
        {"osm2map", {street, "OUT"}},
        {"zbitool", {"pack", "OUT", sources.file("entries")}},
        {"chctool", {"build", "OUT", table}},
        {"maprender", {card, "--center", "47.14,9.52", "--size", "200x200", "-o", "OUT"}},
    };
    for (const Conversion& c : conversions) {
        test::TempDir dir;
        const std::string out = dir.file("result");
        const test::ToolResult good = test::runTool(c.program, withOutput(c, out));
        ASSERT_EQ(good.status, 0) << c.program << ": " << good.err;
        const auto before = folderBytes(dir.path());
        ASSERT_GT(before.at("result").size(), 2000u) << c.program;

        const test::FileSizeLimit full{before.at("result").size() / 2, false};
        const test::ToolResult failed = test::runTool(c.program, withOutput(c, out), full);
        EXPECT_EQ(failed.status, 1) << c.program << ": " << failed.err;
        EXPECT_THAT(failed.err, HasSubstr(out)) << c.program;
        EXPECT_EQ(folderBytes(dir.path()), before) << c.program;

        const test::FileSizeLimit kill{before.at("result").size() / 2, true};
        const test::ToolResult killed = test::runTool(c.program, withOutput(c, out), kill);
        EXPECT_EQ(killed.status, -1) << c.program;
        EXPECT_EQ(test::fileBytes(out), before.at("result")) << c.program;
    }
}

TEST(ToolFailures, LangcTakesOnlyAVersionThatFitsItsField) {
    test::TempDir dir;
    const std::string source = dir.write("source.txt", "1 1 Ja\n");
    for (const char* version : {"-5", "4294967296", "99999999999999999999", "12x", "", "+3"}) {
        const test::ToolResult result = test::runTool("langc", {"-v", version, dir.file("bad.bin"), source});
        EXPECT_EQ(result.status, 2) << version;
        EXPECT_THAT(result.err, HasSubstr("bad version")) << version;
        EXPECT_FALSE(fs::exists(dir.file("bad.bin"))) << version;
    }
    const std::string out = dir.file("max.bin");
    EXPECT_EQ(test::runTool("langc", {"-v", "4294967295", out, source}).status, 0);
    EXPECT_TRUE(fs::exists(out));
}

TEST(ToolFailures, LangcRefusesASourceWithoutText) {
    test::TempDir dir;
    const std::string source = dir.write("comments.txt", "# nothing but a comment\n\n");
    const test::ToolResult result = test::runTool("langc", {dir.file("out.bin"), source});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr("holds no text"));
}

TEST(ToolFailures, ZbitoolRefusesFilesLargerThanAnArchiveBeforeReadingThem) {
    test::TempDir dir;
    dir.write("entries/small.txt", "small");
    const std::string huge = dir.write("entries/huge.bin", "");
    fs::resize_file(huge, (uint64_t{1} << 32) + 1);  // sparse
    const std::string out = dir.file("out.zbi");
    const test::ToolResult result = test::runTool("zbitool", {"pack", out, dir.file("entries")});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr("hold more than an archive can (4294967295 bytes)"));
    EXPECT_FALSE(fs::exists(out));
}

// A protobuf varint at `at`, which moves past it.
uint64_t varint(const std::string& bytes, size_t& at) {
    uint64_t value = 0;
    for (int shift = 0; at < bytes.size() && shift < 64; shift += 7) {
        const auto byte = static_cast<uint8_t>(bytes[at++]);
        value |= uint64_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0) break;
    }
    return value;
}

// The offset just past the first `blocks` blocks of a PBF extract: each is a
// 4-byte big-endian header length, the header (whose field 3 is the size of
// the data) and the data.
size_t pbfBlockEnd(const std::string& bytes, int blocks) {
    size_t at = 0;
    for (int i = 0; i < blocks; ++i) {
        const auto* length = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        const size_t headerLength =
            (size_t{length[0]} << 24) | (size_t{length[1]} << 16) | (size_t{length[2]} << 8) | length[3];
        size_t field = at + 4;
        const size_t headerEnd = field + headerLength;
        uint64_t dataSize = 0;
        while (field < headerEnd) {
            const uint64_t key = varint(bytes, field);
            if (key == (3 << 3)) {
                dataSize = varint(bytes, field);
            } else if ((key & 7) == 2) {
                field += varint(bytes, field);
            } else {
                varint(bytes, field);
            }
        }
        at = headerEnd + dataSize;
    }
    return at;
}

TEST(ToolFailures, Osm2mapWritesNoMapWithoutADrivableRoad) {
    test::TempDir dir;
    const std::string extract = test::fileBytes(KORVEL_SOURCE_DIR "/data/osm/liechtenstein-2013-08-03.osm.pbf");
    ASSERT_GT(extract.size(), pbfBlockEnd(extract, 2));
    const std::string sources[] = {
        dir.write("empty.osm", "<?xml version='1.0'?>\n<osm version='0.6' generator='test'>\n</osm>\n"),
        dir.write("footway.osm",
                  "<osm version='0.6'>\n"
                  " <node id='1' lat='47.1' lon='9.5'/>\n <node id='2' lat='47.11' lon='9.51'/>\n"
                  " <way id='3'><nd ref='1'/><nd ref='2'/><tag k='highway' v='footway'/></way>\n"
                  "</osm>\n"),
        dir.write("header-only.osm.pbf", extract.substr(0, pbfBlockEnd(extract, 1))),
        dir.write("first-block.osm.pbf", extract.substr(0, pbfBlockEnd(extract, 2))),
    };
    for (const std::string& source : sources) {
        const std::string out = dir.file("out.map");
        const test::ToolResult result = test::runTool("osm2map", {source, out});
        EXPECT_EQ(result.status, 1) << source << "\n" << result.err;
        EXPECT_THAT(result.err, HasSubstr(source + " holds no drivable road; no map written"));
        EXPECT_FALSE(fs::exists(out)) << source;
    }
}

// An extract that cannot be read to its end is refused, even when the blocks
// before the damage hold roads enough for a map.
TEST(ToolFailures, Osm2mapRefusesAnExtractCutInsideABlock) {
    test::TempDir dir;
    const std::string extract = test::fileBytes(KORVEL_SOURCE_DIR "/data/osm/liechtenstein-2013-08-03.osm.pbf");
    int blocks = 1;
    while (pbfBlockEnd(extract, blocks + 1) < extract.size()) ++blocks;
    ASSERT_GT(blocks, 3);
    const size_t lastStart = pbfBlockEnd(extract, blocks);
    const std::string cut = dir.write("cut.osm.pbf", extract.substr(0, (lastStart + extract.size()) / 2));
    const std::string out = dir.file("out.map");
    const test::ToolResult result = test::runTool("osm2map", {cut, out});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_THAT(result.err, HasSubstr("osm2map: " + cut));
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace korvel
