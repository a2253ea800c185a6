#include "platform/TrgWatcher.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace korvel::platform {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "offer\n";
}

// Trigger files of three folders, in each folder's name order; other files,
// a folder named like a trigger, a missing folder and a fourth folder are
// passed over.
TEST(TrgWatcherTest, FindsTheTriggerFilesOfItsFolders) {
    test::TempDir dir;
    const fs::path data = dir.path() / "data";
    const fs::path root = dir.path() / "root";
    const fs::path fourth = dir.path() / "fourth";
    touch(data / "b.trg");
    touch(data / "A.TRG");
    touch(data / "notes.txt");
    touch(data / ".trg");
    fs::create_directories(root / "folder.trg");
    touch(root / "offer.trg");
    touch(fourth / "ignored.trg");

    RecursiveLock lock;
    TrgWatcher watcher(lock);
    watcher.addFolder(data.string());
    watcher.addFolder("");
    watcher.addFolder(data.string());
    watcher.addFolder(root.string());
    watcher.addFolder((dir.path() / "missing").string());
    watcher.addFolder(fourth.string());
    EXPECT_FALSE(watcher.pending());
    EXPECT_EQ(watcher.scan(), 3u);
    EXPECT_EQ(watcher.load(), 3u);
    EXPECT_TRUE(watcher.pending());
    EXPECT_EQ(watcher.triggers(), (std::vector<std::string>{(data / "A.TRG").string(), (data / "b.trg").string(),
                                                            (root / "offer.trg").string()}));
}

// A trigger that went between the scan and the load is not kept; a later
// scan of an empty folder leaves nothing pending.
TEST(TrgWatcherTest, KeepsOnlyTriggersThatCanBeRead) {
    test::TempDir dir;
    touch(dir.path() / "gone.trg");
    touch(dir.path() / "kept.trg");
    RecursiveLock lock;
    TrgWatcher watcher(lock);
    watcher.addFolder(dir.path().string());
    EXPECT_EQ(watcher.scan(), 2u);
    fs::remove(dir.path() / "gone.trg");
    EXPECT_EQ(watcher.load(), 1u);
    EXPECT_EQ(watcher.triggers(), std::vector<std::string>{(dir.path() / "kept.trg").string()});
    fs::remove(dir.path() / "kept.trg");
    EXPECT_EQ(watcher.scan(), 0u);
    EXPECT_EQ(watcher.load(), 0u);
    EXPECT_FALSE(watcher.pending());
}

}  // namespace
}  // namespace korvel::platform
