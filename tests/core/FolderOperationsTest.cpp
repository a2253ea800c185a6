/*
 * Runs the file and folder operations of FileSystemFolders against real files in a temporary
 * folder that each test fills for itself. The list object keeps the names of its latest listing
 * between calls, so the order of listFolder, nextName and reset matters within a test. Two helper
 * classes plug into its virtual calls: one records what a walk hands out, the other replaces the
 * free space figures. The storage card tests also depend on the KORVEL_ROOT environment variable,
 * which the fixture removes after every test.
 */
#include "core/io/FolderOperations.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace korvel {
namespace {

namespace fs = std::filesystem;

class StringListTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so a value left set would point later tests at
    // this test's folder.
    void TearDown() override { unsetenv("KORVEL_ROOT"); }
    std::string at(const char* relative) const { return (dir.path() / relative).string(); }
    test::TempDir dir;
    FileSystemFolders list;
};

TEST_F(StringListTest, PathExistsIgnoresDoubledLeadingAndOneTrailingSeparator) {
    fs::create_directories(dir.path() / "folder");
    const std::string folder = at("folder");
    struct Case {
        std::string path;
        bool exists;
    };
    // Each spelling adds at most one separator at either end: "/" before an absolute path yields a
    // doubled leading one, and a backslash counts like a slash. A trailing separator must not make
    // a missing path exist, and an empty path never does.
    const Case cases[] = {
        {folder, true},        {folder + "/", true},  {"/" + folder, true},   {"/" + folder + "/", true},
        {"\\" + folder, true}, {folder + "\\", true}, {at("nothing"), false}, {at("nothing") + "/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathExists(c.path), c.exists) << c.path;
        EXPECT_EQ(list.pathExists(c.path), c.exists) << c.path;
    }
}

TEST_F(StringListTest, ListFolderRecursesButSkipsDotFolders) {
    dir.write("maps/a.map", "a");
    dir.write("maps/B.MAP", "b");
    dir.write("maps/notes.txt", "n");
    dir.write("maps/sub/b.map", "b");
    dir.write("maps/sub/deeper/c.map", "c");
    dir.write("maps/.hidden/d.map", "d");
    dir.write("maps/a.mapx", "x");
    EXPECT_EQ(list.listFolder(at("maps") + "/", "*.map"), 4u);
    // Names are relative to the listed folder, with its own files ahead of those in subfolders.
    // "B.MAP" shows that the pattern ignores case, while its place before "a.map" shows that
    // sorting does not ('B' is 0x42, 'a' is 0x61).
    EXPECT_EQ(list.names(), (std::vector<std::string>{"B.MAP", "a.map", "sub/b.map", "sub/deeper/c.map"}));
    std::string name;
    ASSERT_TRUE(list.nextName(name));
    EXPECT_EQ(name, "B.MAP");
    EXPECT_EQ(list.listFolder(at("maps"), "*.*"), 6u);  // every file, with or without a dot
    EXPECT_EQ(list.listFolder(at("missing"), "*.map"), 0u);
    // The failed listing has replaced the earlier one, so no old name is left to hand out.
    EXPECT_FALSE(list.nextName(name));
    list.listFolder(at("maps"), "*.txt");
    // reset drops the names found; it does not rewind to the first, or notes.txt would come back
    // here.
    list.reset();
    EXPECT_FALSE(list.nextName(name));
}

TEST_F(StringListTest, CopyMoveDeleteAndCreate) {
    const std::string source = dir.write("a.txt", "first");
    const std::string other = dir.write("b.txt", "second");
    EXPECT_TRUE(list.copyFile(source, other));  // replaces
    // "first" has 5 bytes and the replaced "second" had 6, so 5 also rules out a leftover tail.
    EXPECT_EQ(list.fileSize(other), 5u);
    EXPECT_FALSE(list.moveFile(source, other));  // keeps an existing target
    EXPECT_TRUE(list.pathExists(source));
    EXPECT_TRUE(list.moveFile(source, at("c.txt")));
    EXPECT_FALSE(list.pathExists(source));
    EXPECT_EQ(list.fileSize(at("c.txt")), 5u);
    EXPECT_EQ(list.fileSize(at("missing")), 0u);
    EXPECT_TRUE(list.createFolder(at("new")));
    EXPECT_FALSE(list.createFolder(at("new")));
    EXPECT_FALSE(list.createFolder(at("x/y")));  // parent must exist
    EXPECT_FALSE(list.deleteFile(at("new")));    // folders are not files
    EXPECT_TRUE(list.deleteFile(at("c.txt")));
    EXPECT_FALSE(list.deleteFile(at("c.txt")));
    EXPECT_FALSE(list.copyFile(at("missing"), at("d.txt")));
}

TEST_F(StringListTest, DeleteMatchingDeletesWhatTheListingFinds) {
    dir.write("tiles/1.tmp", "");
    dir.write("tiles/keep.dat", "");
    dir.write("tiles/sub/2.TMP", "");
    list.deleteMatching(at("tiles"), "*.tmp");
    list.deleteMatching("", "*.dat");
    list.deleteMatching(at("tiles"), "");
    // Both .tmp files are gone, the one in the subfolder despite its upper case ending. That
    // keep.dat survives shows that an empty pattern does not mean every file.
    EXPECT_EQ(list.listFolder(at("tiles"), "*.*"), 1u);
    EXPECT_EQ(list.names().front(), "keep.dat");
}

// Notes folders as "name/" and files as "name:size", so one list shows order, kind and size. visit
// always agrees to continue; only goOn ends a walk, once stopAfter entries are recorded. The
// default of 100 is more than any walk here produces.
class RecordingVisitor : public FolderVisitor {
public:
    explicit RecordingVisitor(size_t stopAfter = 100) : stopAfter_(stopAfter) {}
    bool goOn() override { return seen.size() < stopAfter_; }
    bool visit(const std::string& path, uint64_t size, bool isFolder) override {
        seen.push_back(fs::path(path).filename().string() + (isFolder ? "/" : ":" + std::to_string(size)));
        return true;
    }
    std::vector<std::string> seen;

private:
    size_t stopAfter_;
};

TEST_F(StringListTest, WalkHandsFoldersThenFilesPerPattern) {
    dir.write("w/a.map", "12345");
    dir.write("w/b.txt", "1");
    dir.write("w/c.map", "");
    dir.write("w/.dot.map", "");
    dir.write("w/sub/inner.map", "");
    fs::create_directories(dir.path() / "w/.git");
    RecordingVisitor visitor;
    list.walk(at("w"), {"*.map", "*.txt"}, visitor);
    // The folder comes once although there are two patterns, and inner.map is absent because walk
    // does not descend by itself. Both .map files precede b.txt since the patterns are worked
    // through in turn; names starting with a dot are left out.
    EXPECT_EQ(visitor.seen, (std::vector<std::string>{"sub/", "a.map:5", "c.map:0", "b.txt:1"}));
    RecordingVisitor stopping(2);
    list.walk(at("w"), {"*.map", "*.txt"}, stopping);
    // After "a.map:5" two entries are recorded, goOn turns false, and c.map is no longer handed
    // over.
    EXPECT_EQ(stopping.seen, (std::vector<std::string>{"sub/", "a.map:5"}));
}

TEST_F(StringListTest, SpaceQuestions) {
    EXPECT_GT(list.freeSpace(dir.path().string()), 0u);
    EXPECT_GT(list.usedSpace(dir.path().string()), 0u);
    // A folder that cannot be queried reports the largest 32-bit number as free but 0 as used, so
    // a caller cannot recognise the failure by a free space of 0.
    EXPECT_EQ(list.freeSpace(at("missing/folder")), 4294967295u);
    EXPECT_EQ(list.usedSpace(at("missing/folder")), 0u);
}

TEST_F(StringListTest, WriteTestLeavesNothingBehind) {
    EXPECT_TRUE(list.writeTest(dir.path().string()));
    EXPECT_FALSE(list.pathExists(at("Korvel_testw")));
    EXPECT_FALSE(list.writeTest(at("missing")));
}

// Cards with free space chosen by the test.
class CardList : public FileSystemFolders {
public:
    std::map<std::string, uint64_t> free;
    // Looks up only the last path component, so the map needs no temporary paths; a card not in
    // the map counts as full.
    uint64_t freeSpace(std::string_view path) override {
        const auto it = free.find(fs::path(path).filename().string());
        return it != free.end() ? it->second : 0;
    }
};

TEST_F(StringListTest, StorageCardWithMostFreeSpaceAmongWritableOnes) {
    fs::create_directories(dir.path() / "cards/small");
    fs::create_directories(dir.path() / "cards/large");
    // A folder nobody, not even root, can create files in.
    fs::create_directory_symlink("/proc/self", dir.path() / "cards/protected");
    setenv("KORVEL_ROOT", dir.path().c_str(), 1);
    CardList cards;
    // "protected" claims the most space, so it would win if the choice did not also require that
    // files can be created there.
    cards.free = {{"small", 1000}, {"large", 5000}, {"protected", 90000}};
    std::string target = "old";
    EXPECT_TRUE(cards.findStorageCard(target, 4000));
    EXPECT_EQ(target, at("cards/large"));
    // The 5000 bytes of "large" are too few and the 90000 of "protected" do not count. On failure
    // the target is emptied rather than left at the previous choice.
    EXPECT_FALSE(cards.findStorageCard(target, 6000));
    EXPECT_EQ(target, "");
}

TEST_F(StringListTest, NoCardsNoChoice) {
    fs::create_directories(dir.path() / "cards");
    setenv("KORVEL_ROOT", dir.path().c_str(), 1);
    std::string target = "old";
    // Even a request for 0 bytes needs an existing card.
    EXPECT_FALSE(list.findStorageCard(target, 0));
    EXPECT_EQ(target, "");
}

}  // namespace
}  // namespace korvel
