// The writer every output goes through: the target holds the old bytes or
// the new ones, never a mix, and nothing but regular files is replaced.
#include "core/io/AtomicFileWriter.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace korvel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

size_t filesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFileWriter, AnUncommittedWriterLeavesTheOldFileAndNoTemporary) {
    test::TempDir dir;
    const std::string path = dir.write("out.bin", "old");
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(path));
        ASSERT_TRUE(writer.write("new and longer"));
        EXPECT_EQ(test::fileBytes(path), "old");
    }
    EXPECT_EQ(test::fileBytes(path), "old");
    EXPECT_EQ(filesIn(dir.path()), 1u);
    ASSERT_TRUE(writeFileAtomically(path, "new"));
    EXPECT_EQ(test::fileBytes(path), "new");
    EXPECT_EQ(filesIn(dir.path()), 1u);
}

// A device, a folder or a missing folder is refused with the reason; a link
// is replaced by the new file and never followed, so neither the file nor
// the device it names is written.
TEST(AtomicFileWriter, OnlyRegularFilesAreReplaced) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "folder");
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"/dev/null", "not a regular file"},
        {dir.file("folder"), "not a regular file"},
        {dir.file("missing") + "/x/out.bin", "No such file or directory"},
        {"", "no file name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(writeFileAtomically(c.path, "bytes", error)) << c.path;
        EXPECT_THAT(error, HasSubstr(c.path + ": cannot write: " + c.reason));
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    const std::string target = dir.write("real.txt", "old");
    fs::create_symlink(target, dir.path() / "link.txt");
    fs::create_symlink("/dev/null", dir.path() / "device.txt");
    for (const char* link : {"link.txt", "device.txt"}) {
        ASSERT_TRUE(writeFileAtomically(dir.file(link), "new")) << link;
        EXPECT_FALSE(fs::is_symlink(dir.path() / link)) << link;
        EXPECT_EQ(test::fileBytes(dir.file(link)), "new") << link;
    }
    EXPECT_EQ(test::fileBytes(target), "old");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace korvel
