/*
 * Exercises a registry kept as files in a folder: typed values are written under
 * backslash-separated keys, then read back, listed and removed, with key and value names matched
 * regardless of case. Each test works in a temporary folder of its own. A second store opened on
 * the same folder sees what the first one wrote, so the files carry the state. One test goes round
 * the store and damages a key's file directly, to see that both reading and writing refuse it.
 */
#include "platform/linux/RegistryStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace korvel::platform {
namespace {

class RegistryStoreTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    // Must stay below dir_: members are built in order of declaration, and this path is taken from
    // dir_.
    RegistryStore registry_{dir_.file("registry")};
};

TEST_F(RegistryStoreTest, ValuesKeepTypeAndBytesUnderFoldedNames) {
    EXPECT_FALSE(registry_.keyExists("Software\\Korvel"));
    EXPECT_FALSE(registry_.read("Software\\Korvel", "AppVersion"));
    ASSERT_TRUE(registry_.write("Software\\Korvel", "AppVersion", {RegistryStore::kString, "10.1.15"}));
    // The length 4 is needed because the bytes contain zeros, which would otherwise end the
    // literal after one byte. The lowest byte comes first, so 80 00 00 00 reads back as 128.
    ASSERT_TRUE(registry_.write("Software\\Korvel", "DPI", {RegistryStore::kNumber, std::string("\x80\0\0\0", 4)}));
    // The same key and value in other letter case must replace the first entry, not add a second
    // one.
    ASSERT_TRUE(registry_.write("software\\KORVEL", "appversion", {RegistryStore::kString, "10.1.16"}));
    EXPECT_TRUE(registry_.keyExists("\\Software\\Korvel"));
    EXPECT_EQ(registry_.readString("\\SOFTWARE\\korvel", "APPVERSION"), "10.1.16");
    EXPECT_EQ(registry_.readNumber("Software\\Korvel", "DPI"), 128u);
    // A value of another type is not a string or a number.
    EXPECT_FALSE(registry_.readString("Software\\Korvel", "DPI"));
    EXPECT_FALSE(registry_.readNumber("Software\\Korvel", "AppVersion"));
    // Another store on the same folder (another process) reads the same.
    RegistryStore other(dir_.file("registry"));
    EXPECT_EQ(other.read("Software\\Korvel", "AppVersion")->bytes, "10.1.16");
}

TEST_F(RegistryStoreTest, ADamagedKeyIsReportedAndNotOverwritten) {
    ASSERT_TRUE(registry_.write("Software\\Korvel", "DataPath", {RegistryStore::kString, "x"}));
    // The file name is the key in lower case with its backslash turned into a dot.
    const std::string path = dir_.file("registry/software.korvel.reg");
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto size = std::filesystem::file_size(path);
    for (const std::string& damage : {std::string("garbage"), std::string("KREG1\n\1\0\0\0\xff\xff\0\0", 14)}) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the store reads the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damage;
        EXPECT_FALSE(registry_.read("Software\\Korvel", "DataPath"));
        EXPECT_FALSE(registry_.lastError().empty());
        // Writing a different value of the damaged key fails too. The unchanged size below shows
        // that the file was not replaced.
        EXPECT_FALSE(registry_.write("Software\\Korvel", "DPI", {RegistryStore::kNumber, "abcd"}));
        EXPECT_EQ(std::filesystem::file_size(path), damage.size());
    }
    EXPECT_GT(size, 0u);
    EXPECT_FALSE(registry_.write("Software\\Korvel", std::string(300, 'n'), {RegistryStore::kString, ""}));
}

// Values and keys go away one by one or with their subkeys; a key of the
// same beginning ("KorvelX") is another key and stays.
TEST_F(RegistryStoreTest, ValuesAndKeysAreRemoved) {
    const RegistryStore::Value yes{RegistryStore::kString, "yes"};
    ASSERT_TRUE(registry_.write("Software\\Korvel", "AutoInstall", yes));
    ASSERT_TRUE(registry_.write("Software\\Korvel", "InstallDate", yes));
    ASSERT_TRUE(registry_.write("Software\\Korvel\\Sub\\Deeper", "x", yes));
    ASSERT_TRUE(registry_.write("Software\\KorvelX", "x", yes));
    // Names are listed in the spelling they were written with, although the key is looked up in
    // lower case.
    EXPECT_EQ(registry_.valueNames("software\\korvel"), (std::vector<std::string>{"AutoInstall", "InstallDate"}));
    EXPECT_TRUE(registry_.removeValue("Software\\Korvel", "autoinstall"));
    // The value went away under its lower-case name, so a second removal finds nothing and answers
    // false.
    EXPECT_FALSE(registry_.removeValue("Software\\Korvel", "AutoInstall"));
    EXPECT_FALSE(registry_.removeValue("Software\\Nothing", "AutoInstall"));
    EXPECT_EQ(registry_.valueNames("Software\\Korvel"), std::vector<std::string>{"InstallDate"});
    EXPECT_TRUE(registry_.removeKey("Software\\Korvel"));
    EXPECT_FALSE(registry_.keyExists("Software\\Korvel"));
    EXPECT_FALSE(registry_.keyExists("Software\\Korvel\\Sub\\Deeper"));
    EXPECT_TRUE(registry_.keyExists("Software\\KorvelX"));
    EXPECT_FALSE(registry_.removeKey("Software\\Korvel"));
    EXPECT_TRUE(registry_.valueNames("Software\\Korvel").empty());
}

}  // namespace
}  // namespace korvel::platform
