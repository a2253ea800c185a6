#include "map/MapWriter.h"
#include "mapdata/MapFile.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace korvel {
namespace {

using ::testing::HasSubstr;

struct DumpResult {
    int status;
    std::string out;
    std::string err;
};

DumpResult runMapdump(const test::TempDir& dir, const std::string& map) {
    const std::string errPath = dir.file("stderr.txt");
    const std::string command = std::string(KORVEL_BINARY_DIR) + "/bin/mapdump '" + map + "' 2>'" + errPath + "'";
    DumpResult result;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.out.append(buffer, got);
    }
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(errPath);
    std::stringstream text;
    text << err.rdbuf();
    result.err = text.str();
    return result;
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

    DumpResult ok = runMapdump(dir, path);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_THAT(ok.out, HasSubstr("version 2.18\n"));
    EXPECT_THAT(ok.out, HasSubstr("description \"Demo\"\n"));
    EXPECT_THAT(ok.out, HasSubstr("countries 423\n"));
    EXPECT_THAT(ok.out, HasSubstr("section 0x5007 offset " + std::to_string(writer.sectionBodyOffset(0)) +
                                  " length 88\nsection 0x4000 offset " + std::to_string(writer.sectionBodyOffset(1)) +
                                  " length 3\n"));
    EXPECT_THAT(ok.out, HasSubstr("checksum ok\n"));

    mapwriter::flipByte(image, image.size() - 1);
    ASSERT_TRUE(mapwriter::writeFileBytes(path, image));
    DumpResult damaged = runMapdump(dir, path);
    EXPECT_EQ(damaged.status, 0);
    EXPECT_THAT(damaged.out, HasSubstr("checksum damaged\n"));

    writer.header().versionMinor = 2;
    ASSERT_TRUE(writer.finish(path));
    DumpResult rejected = runMapdump(dir, path);
    EXPECT_EQ(rejected.status, 1);
    EXPECT_EQ(rejected.out, "");
    EXPECT_THAT(rejected.err, HasSubstr("older than 2.3"));
}

}  // namespace
}  // namespace korvel
