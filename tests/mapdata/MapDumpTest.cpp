/*
 * Runs the mapdump tool on small maps built in a temporary directory and checks its exit status,
 * output and error text. MapWriter supplies the bytes, and the tool gets them as a file path.
 * Status 0 stands for a map that could be read, even with a damaged checksum, 1 for a refused map
 * and 2 for wrong arguments.
 */
#include "map/MapWriter.h"
#include "mapdata/MapFile.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

using ::testing::HasSubstr;

test::ToolResult runMapdump(const std::string& map) {
    return test::runTool("mapdump", {map});
}

TEST(MapDump, PrintsHeaderSectionsAndChecksumVerdict) {
    test::TempDir dir;
    mapwriter::MapWriter writer;
    writer.header().description = "Demo";
    writer.header().countries = {423};
    writer.addSection(kSectionMapInfo, std::vector<uint8_t>(88, ' '));
    writer.addSection(0x4000, {1, 2, 3});
    std::vector<uint8_t> image;
    ASSERT_TRUE(writer.build(image));
    const std::string path = dir.file("demo.map");
    ASSERT_TRUE(mapwriter::writeFileBytes(path, image));

    test::ToolResult ok = runMapdump(path);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_THAT(ok.out, HasSubstr("version 2.18\n"));
    EXPECT_THAT(ok.out, HasSubstr("description \"Demo\"\n"));
    EXPECT_THAT(ok.out, HasSubstr("countries 423\n"));
    // The offsets are taken from the writer, so what is fixed here is the order, the ids and the
    // lengths of the sections.
    EXPECT_THAT(ok.out, HasSubstr("section 0x5007 offset " + std::to_string(writer.sectionBodyOffset(0)) +
                                  " length 88\nsection 0x4000 offset " + std::to_string(writer.sectionBodyOffset(1)) +
                                  " length 3\n"));
    EXPECT_THAT(ok.out, HasSubstr("checksum ok\n"));

    // The last byte lies beyond the header, so the map still opens and only the verdict changes.
    mapwriter::flipByte(image, image.size() - 1);
    ASSERT_TRUE(mapwriter::writeFileBytes(path, image));
    test::ToolResult damaged = runMapdump(path);
    EXPECT_EQ(damaged.status, 0);
    EXPECT_THAT(damaged.out, HasSubstr("checksum damaged\n"));

    // finish replaces the damaged file at the same path, which leaves the version as the reason
    // for the refusal.
    writer.header().versionMinor = 2;
    ASSERT_TRUE(writer.finish(path));
    test::ToolResult rejected = runMapdump(path);
    EXPECT_EQ(rejected.status, 1);
    EXPECT_EQ(rejected.out, "");
    EXPECT_THAT(rejected.err, HasSubstr("older than 2.3"));
}

TEST(MapDump, UsageErrorsExitWithTwo) {
    test::TempDir dir;
    mapwriter::MapWriter writer;
    writer.header().countries = {423};
    const std::string map = dir.file("demo.map");
    // The map itself is good, so status 2 has to come from the arguments: no map path, --near
    // without a value, or an option the tool does not have.
    ASSERT_TRUE(writer.finish(map));
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{}, "usage: mapdump"},
        {{map, "--near"}, "usage: mapdump"},
        {{map, "--far", "47.1,9.5"}, "unknown option --far"},
    };
    for (const Case& c : cases) {
        const test::ToolResult result = test::runTool("mapdump", c.arguments);
        EXPECT_EQ(result.status, 2) << ::testing::PrintToString(c.arguments);
        EXPECT_THAT(result.err, HasSubstr(c.message));
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace korvel
