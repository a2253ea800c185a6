/*
 * Checks what the program keeps about itself: the version, its own path, the data path and the
 * dpi, held in a registry store, with the version also in a marker file. Each test builds the
 * store in its own temporary folder and plants any earlier values there first. It then runs the
 * function under test and compares the stored bytes or the decoded result.
 */
#include "main/ProgramRecords.h"

#include "platform/linux/Utf16Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace korvel {
namespace {

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProgramRecordsTest, TheVersionIsRecordedAsEightBitTextEverywhere) {
    test::TempDir dir;
    platform::RegistryStore registry(dir.file("registry"));
    const std::string marker = dir.file("navigation.vn");
    // An older marker and a version stored as UTF-16 by another writer.
    std::ofstream(marker) << "10.0.99";
    ASSERT_TRUE(
        registry.write(kProductKey, "AppVersion",
                       {platform::RegistryStore::kString, platform::utf8ToUtf16("10.1.15") + std::string(2, '\0')}));
    EXPECT_TRUE(writeVersionMarker(registry, dir.path().string()));
    EXPECT_EQ(contentOf(marker), "10.1.15");
    // readString returns the stored bytes, terminator included, so a match on seven characters
    // shows that the UTF-16 value was replaced.
    EXPECT_EQ(registry.readString(kProductKey, "AppVersion"), std::string("10.1.15"));
    // Current records are left as they are.
    EXPECT_TRUE(writeVersionMarker(registry, dir.path().string()));
    EXPECT_EQ(contentOf(marker), "10.1.15");
}

TEST(ProgramRecordsTest, PathDataPathAndDpi) {
    test::TempDir dir;
    platform::RegistryStore registry(dir.file("registry"));
    EXPECT_EQ(readDataPathSetting(registry), "");
    EXPECT_FALSE(readDpiSetting(registry));
    ASSERT_TRUE(recordExecutablePath(registry, "/opt/k\xc3\xb6rvel/korvel"));
    const std::optional<std::string> path = registry.readString(kMakerKey, "Path");
    ASSERT_TRUE(path);
    // (characters + 1) x 2 bytes.
    EXPECT_EQ(path->size(), (18u + 1) * 2);
    ASSERT_TRUE(registry.write(
        kProductKey, "DataPath",
        {platform::RegistryStore::kString, platform::utf8ToUtf16("/data/\xc3\xa9t\xc3\xa9") + std::string(2, '\0')}));
    EXPECT_EQ(readDataPathSetting(registry), "/data/\xc3\xa9t\xc3\xa9");
    // The explicit length keeps the zero bytes. Little-endian 60 00 00 00 is 96.
    ASSERT_TRUE(registry.write(kProductKey, "DPI", {platform::RegistryStore::kNumber, std::string("\x60\0\0\0", 4)}));
    EXPECT_EQ(readDpiSetting(registry), 96u);
}

}  // namespace
}  // namespace korvel
