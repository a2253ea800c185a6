// The launcher menu of configured external programs: which names become
// paths, which files may start and how, and the menu that hands them to the
// application to start.
#include "GridFixture.h"

#include "core/events/AppEvents.h"
#include "ui/grid/LauncherMenuDialog.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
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
    // A path that would be cut by the fixed buffer is refused, not cut: it
    // holds at most kMaxPath - 1 bytes ("/card/" is 6).
    const size_t longest = ExternalLauncher::kMaxPath - 1 - 6;
    EXPECT_EQ(ExternalLauncher::buildPath("/card", std::string(longest, 'x')).size(), ExternalLauncher::kMaxPath - 1);
    EXPECT_EQ(ExternalLauncher::buildPath("/card", std::string(longest + 1, 'x')), "");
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
    static std::string readText(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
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

// The applications folder counts only where its real path lies in the card
// that names it: a folder that is a link to the system's programs, or to
// another folder outside the card, starts nothing; a link within the card
// is the folder it names.
TEST_F(LauncherTest, AFolderLinkedOutOfTheCardStartsNothing) {
    const std::string card = dir.file("card");
    fs::create_directories(card + "/apps");
    fs::copy_file(folder + "/tool.sh", card + "/apps/tool.sh");
    fs::create_symlink(folder, card + "/elsewhere");
    fs::create_symlink("/usr/bin", card + "/system");
    fs::create_symlink(card + "/apps", card + "/inside");
    struct Case {
        const char* folder;
        const char* name;
        ExternalLauncher::Kind kind;
    };
    using Kind = ExternalLauncher::Kind;
    for (const Case& c : {Case{"apps", "tool.sh", Kind::Program}, Case{"inside", "tool.sh", Kind::Program},
                          Case{"elsewhere", "tool.sh", Kind::None}, Case{"system", "id", Kind::None},
                          Case{"system", "true", Kind::None}}) {
        const ExternalLauncher launcher(card + "/" + c.folder, {c.name});
        EXPECT_EQ(launcher.classify(c.name), c.kind) << c.folder << "/" << c.name;
        if (c.kind == Kind::None) {
            EXPECT_EQ(launcher.launch(c.name), -1) << c.folder << "/" << c.name;
        }
    }
}

// The program itself is the child: no shell stands between, so a name full
// of what a shell would interpret reaches the program as its one argument.
TEST_F(LauncherTest, AProgramRunsAsTheChildWithItsPathAsItsOnlyArgument) {
    const std::string name = "it's \"a b\";$(touch shell-ran)`x`.sh";
    script(name,
           "#!/bin/sh\nprintf '%s\\n%s\\n%s\\n%s\\n' \"$0\" \"$#\" \"$$\" \"$PPID\" > \"$(dirname \"$0\")/argv.tmp\"\n"
           "mv \"$(dirname \"$0\")/argv.tmp\" \"$(dirname \"$0\")/argv\"\n",
           true);
    const ExternalLauncher launcher(folder, {name});
    ASSERT_EQ(launcher.classify(name), ExternalLauncher::Kind::Program);
    const pid_t child = launcher.launch(name);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(appears(folder + "/argv"));
    std::istringstream lines(readText(folder + "/argv"));
    std::string path, count, self, parent;
    std::getline(lines, path);
    std::getline(lines, count);
    std::getline(lines, self);
    std::getline(lines, parent);
    EXPECT_EQ(path, fs::canonical(folder + "/" + name).string());
    EXPECT_EQ(count, "0");
    EXPECT_EQ(self, std::to_string(child));       // the spawned process is the program
    EXPECT_EQ(parent, std::to_string(getpid()));  // started by us, not by a shell
    EXPECT_FALSE(fs::exists(folder + "/shell-ran"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "shell-ran"));
}

TEST_F(LauncherTest, TheMenuListsTheConfiguredProgramsAndStartsTheChosenOne) {
    test::FakeStackHost& host = test::testHosts().stack;
    host.programs = {"tool.sh", "../rogue.sh", "notes.txt"};
    host.folder = folder;
    TestScreen screen(240, 320);
    screen.gesturesEnabled = false;
    screen.show(new ProbeDialog("root"));
    auto* menu = new LauncherMenuDialog(host, 4);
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
    // The application starts it: the menu holds the pen and hands on its path.
    EXPECT_TRUE(host.penInputHeld);
    EXPECT_EQ(host.launched, (std::vector<std::string>{folder + "/tool.sh"}));
    EXPECT_FALSE(fs::exists(folder + "/tool.sh.ran"));
    // A file that cannot start is not handed on.
    script("gone.sh", "#!/bin/sh\n", true);
    host.programs = {"gone.sh"};
    LauncherMenuDialog later(host, 4);
    fs::remove(folder + "/gone.sh");
    EXPECT_FALSE(later.launchConfiguredApp(0));
    EXPECT_EQ(host.launched.size(), 1u);
    screen.destroyAll();
}

}  // namespace
}  // namespace korvel::test
