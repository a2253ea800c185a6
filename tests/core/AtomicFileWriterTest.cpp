// The writer every output goes through: the target holds the old bytes or
// the new ones, never a mix, and nothing but regular files is replaced.
#include "core/io/AtomicFileWriter.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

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

// A named pipe, a folder or a missing folder is refused with the reason; a
// link is replaced by the new file and never followed, so neither the file
// nor the pipe it names is written. Every target lies in the test's own
// folder: a fault here must not reach a device of the machine.
TEST(AtomicFileWriter, OnlyRegularFilesAreReplaced) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "folder");
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* reason;
        AtomicFileWriter::Failure failure;
    };
    const Case cases[] = {
        {pipe, "not a regular file", AtomicFileWriter::Failure::NotRegular},
        {dir.file("folder"), "not a regular file", AtomicFileWriter::Failure::NotRegular},
        {dir.file("missing") + "/x/out.bin", "No such file or directory", AtomicFileWriter::Failure::Other},
        {"", "no file name", AtomicFileWriter::Failure::Other},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(writeFileAtomically(c.path, "bytes", error)) << c.path;
        EXPECT_THAT(error, HasSubstr(c.path + ": cannot write: " + c.reason));
        AtomicFileWriter writer;
        EXPECT_FALSE(writer.open(c.path));
        EXPECT_EQ(writer.failure(), c.failure) << c.path;
    }
    EXPECT_TRUE(fs::is_fifo(pipe));

    const std::string target = dir.write("real.txt", "old");
    fs::create_symlink(target, dir.path() / "link.txt");
    fs::create_symlink(pipe, dir.path() / "pipe-link.txt");
    for (const char* link : {"link.txt", "pipe-link.txt"}) {
        ASSERT_TRUE(writeFileAtomically(dir.file(link), "new")) << link;
        EXPECT_FALSE(fs::is_symlink(dir.path() / link)) << link;
        EXPECT_EQ(test::fileBytes(dir.file(link)), "new") << link;
    }
    EXPECT_EQ(test::fileBytes(target), "old");
    EXPECT_TRUE(fs::is_fifo(pipe));
}

// A file kept to a folder (an export kept to the card) is written where its
// path leads only when that lies inside the folder, whichever part of the
// path is a link: a linked folder that leads outside gets nothing, one that
// stays inside is written through, and the folder itself may be reached
// through a link.
TEST(AtomicFileWriter, AFileKeptToAFolderNeverLandsOutsideIt) {
    test::TempDir dir;
    const fs::path card = dir.path() / "card";
    const fs::path outside = dir.path() / "outside";
    fs::create_directories(card / "Korvel" / "kept");
    fs::create_directories(outside / "deeper");
    const std::string outsideFile = dir.write("outside/museums.kml", "theirs");
    fs::create_directory_symlink(outside, card / "Korvel" / "favourites");
    fs::create_directory_symlink(outside / "deeper", card / "Korvel" / "kept" / "away");
    fs::create_directory_symlink(card / "Korvel" / "kept", card / "Korvel" / "itineraries");
    fs::create_directory_symlink(card, dir.path() / "card-link");
    const std::string root = (card / "Korvel").string();
    for (const std::string& path : {root + "/favourites/museums.kml", root + "/kept/away/tour.kml"}) {
        AtomicFileWriter writer;
        EXPECT_FALSE(writer.openWithin(path, root)) << path;
        EXPECT_EQ(writer.failure(), AtomicFileWriter::Failure::Outside) << path;
    }
    EXPECT_EQ(test::fileBytes(outsideFile), "theirs");
    EXPECT_EQ(filesIn(outside), 2u);
    EXPECT_EQ(filesIn(outside / "deeper"), 0u);

    for (const std::string& path :
         {root + "/itineraries/tour.kml", (dir.path() / "card-link" / "Korvel" / "kept" / "own.kml").string()}) {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.openWithin(path, root)) << path << ": " << writer.error();
        ASSERT_TRUE(writer.write("mine"));
        ASSERT_TRUE(writer.commit());
    }
    EXPECT_EQ(test::fileBytes((card / "Korvel" / "kept" / "tour.kml").string()), "mine");
    EXPECT_TRUE(fs::is_symlink(card / "Korvel" / "itineraries"));
    EXPECT_EQ(test::fileBytes((card / "Korvel" / "kept" / "own.kml").string()), "mine");
}

}  // namespace
}  // namespace korvel
