// The launcher menu of configured external programs: which names become
// paths, which files may start and how, and the menu that starts them.
#include "GridFixture.h"

#include "ui/grid/LauncherMenuDialog.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

TEST(ExternalLauncherTest, OnlyPlainNamesBecomePathsInsideTheFolder) {
    struct Case {
        const char* name;
        bool safe;
    };
    for (const Case& c : {Case{"tool.sh", true}, Case{"My Program", true}, Case{"", false}, Case{".", false},
                          Case{"..", false}, Case{"../etc", false}, Case{"bin/tool", false}, Case{"a\\b", false},
                          Case{"tab\tname", false}, Case{"..hidden", true}}) {
        EXPECT_EQ(ExternalLauncher::safeName(c.name), c.safe) << c.name;
        EXPECT_EQ(ExternalLauncher::buildPath("/card/Korvel", c.name).empty(), !c.safe) << c.name;
    }
    EXPECT_EQ(ExternalLauncher::buildPath("/card/Korvel/", "tool.sh"), "/card/Korvel/tool.sh");
    EXPECT_EQ(ExternalLauncher::buildPath("", "tool.sh"), "");
    // A path that would be cut by the fixed buffer is refused, not cut.
    EXPECT_EQ(ExternalLauncher::buildPath("/card", std::string(300, 'x')), "");
}

class LauncherTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        folder = dir.file("programs");
        fs::create_directories(folder);
        // The program leaves a mark beside itself when it runs.
        script("tool.sh", "#!/bin/sh\necho ran > \"$0.ran\"\n", true);
        script("rogue.sh", "#!/bin/sh\necho ran > \"$0.ran\"\n", true);
        script("notes.txt", "a document\n", false);
        fs::create_symlink("/bin/sh", folder + "/shell");
    }
    void script(const std::string& name, const std::string& text, bool executable) {
        dir.write("programs/" + name, text);
        if (executable) fs::permissions(folder + "/" + name, fs::perms::owner_all, fs::perm_options::add);
    }
    // Waits up to two seconds for a file to appear.
    static bool appears(const std::string& path) {
        for (int i = 0; i < 200 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(path);
    }
    std::string folder;
};

TEST_F(LauncherTest, OnlyAllowedProgramsAndDocumentsOfTheFolderStart) {
    const ExternalLauncher launcher(folder, {"tool.sh", "shell", "notes.txt", "absent"});
    using Kind = ExternalLauncher::Kind;
    struct Case {
        const char* name;
        Kind kind;
    };
    for (const Case& c :
         {Case{"tool.sh", Kind::Program}, Case{"rogue.sh", Kind::None}, Case{"notes.txt", Kind::Document},
          Case{"shell", Kind::None}, Case{"absent", Kind::None}, Case{"../programs/tool.sh", Kind::None}}) {
        EXPECT_EQ(launcher.classify(c.name), c.kind) << c.name;
    }
    EXPECT_EQ(launcher.launch("rogue.sh"), -1);
    EXPECT_GT(launcher.launch("tool.sh"), 0);
    EXPECT_TRUE(appears(folder + "/tool.sh.ran"));
    EXPECT_FALSE(fs::exists(folder + "/rogue.sh.ran"));
}

TEST_F(LauncherTest, TheMenuListsTheConfiguredProgramsAndStartsTheChosenOne) {
    menuHost.programs = {"tool.sh", "../rogue.sh", "notes.txt"};
    menuHost.folder = folder;
    TestScreen screen(240, 320);
    screen.gesturesEnabled = false;
    screen.show(new ProbeDialog("root"));
    auto* menu = new LauncherMenuDialog(4);
    screen.show(menu);
    EXPECT_STREQ(menu->getClassName(), "GridMenuDialog");
    EXPECT_EQ(menu->programs(), (std::vector<std::string>{"tool.sh", "notes.txt"}));
    ASSERT_EQ(menu->grid()->cellCount(), 2);
    EXPECT_EQ(menu->grid()->cell(0)->caption.text(), "tool.sh");
    EXPECT_FALSE(menu->launchConfiguredApp(5));

    const Rect& cell = menu->grid()->cell(0)->bounds();
    const UIPoint centre{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    screen.onPointerDown(centre, true);
    screen.onPointerRelease(centre, true);
    EXPECT_GT(menu->lastChild(), 0);
    EXPECT_TRUE(appears(folder + "/tool.sh.ran"));
    screen.destroyAll();
}

}  // namespace
}  // namespace korvel::test
