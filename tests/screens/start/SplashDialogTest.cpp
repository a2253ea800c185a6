// The splash screen's picture choice, placement and progress band, and the
// privacy statement's text, its check box and the answers of its keys.
#include "fakes/FakeStartHost.h"
#include "graphics/canvas/PixelRules.h"
#include "graphics/image/Image.h"
#include "screens/start/PrivacyStatementDialog.h"
#include "screens/start/SplashDialog.h"
#include "ui/KeyCodes.h"
#include "ui/UiFixtures.h"
#include "ui/elements/CheckMark.h"
#include "ui/panes/OptionPane.h"

namespace korvel::test {
namespace {

// Checks the splash and privacy dialogs against fake hosts whose answers a test sets through plain
// fields, and whose writes are kept for comparison. The fixture points the startup host at a
// temporary folder and installs the toolkit host, after which a test puts picture files in that
// folder, shows a dialog on a test screen and reads back its fields, pixels or copied rectangles.
// The privacy fixture adds the texts, a screen and a key helper on top. Files, texts and host
// fields have to be set before the dialog that reads them is shown.
class StartupHost : public FakeStartHost {
public:
    std::string dataPath() override { return folder; }
    bool privacyStatementShown() override { return shown; }
    void setPrivacyStatementShown(bool on) override { written.push_back(on); }
    std::string privacyAddress() override { return address; }
    std::string folder;
    bool shown = false;
    std::string address;
    // The values in the order written, so that a test can tell "switched off" from "not written".
    std::vector<bool> written;
};

// The program's name, which the question to leave the program gives.
class LeavingHost : public FakeToolkitEnvironment {
public:
    std::string applicationName() override { return appName; }
    std::string appName;
};

class StartupTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        startup.folder = dir.path().string();
        setToolkitEnvironment(&ui);
    }
    // The built-in pictures of the given sizes, each a solid square scaled
    // to its size.
    void writeSplashArchive(std::initializer_list<std::pair<int, int>> sizes) {
        std::vector<tools::ZbiEntrySpec> entries;
        for (const auto& [w, h] : sizes) {
            // The size goes into the entry's name: 480 by 320 gives "splashbk_480_320_16". The
            // pixel data holds four bytes a pixel, 614400 for that size.
            entries.push_back({"splashbk_" + std::to_string(w) + "_" + std::to_string(h) + "_16",
                               encodePng(png(w, h, 6, 8, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 0x80)))});
        }
        std::vector<uint8_t> bytes;
        std::string error;
        // ASSERT_TRUE leaves this helper, not the test that called it, and needs a function that
        // returns void.
        ASSERT_TRUE(tools::buildZbi(entries, tools::ZbiInfoSpec{}, bytes, error)) << error;
        writeFile(dir.file(SplashDialog::kPictureArchive), bytes);
    }
    StartupHost startup;
    LeavingHost ui;
};

// A size taller than the screen is passed over: at 240 x 400 the 460 high picture is 60 off but
// too tall, so a 320 high one, 80 off, is taken. Its width may exceed the screen's. Height
// distance does not decide alone either: 480 x 640 gets 320 x 460, though 800 x 480 is nearer in
// height. With nothing low enough the answer is 0 x 0.
TEST(SplashPictureSize, NearestBuiltInSizeIsNoTallerThanTheScreen) {
    struct Case {
        int width, height, pickedWidth, pickedHeight;
    };
    for (const Case& c :
         {Case{240, 400, 480, 320},  // 240 x 320 comes later at the same height distance
          Case{480, 640, 320, 460}, Case{800, 600, 800, 480}, Case{320, 500, 320, 460}, Case{200, 200, 0, 0}}) {
        const SplashDialog::PictureSize size = SplashDialog::nearestPictureSize(c.width, c.height);
        EXPECT_EQ(size.width, c.pickedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(size.height, c.pickedHeight) << c.width << "x" << c.height;
    }
}

TEST_F(StartupTest, SplashCentresTheExactOrNearestPictureAndAnOwnPictureWins) {
    writeSplashArchive({{480, 320}, {320, 460}, {240, 320}});
    struct Case {
        int width, height, pictureWidth, pictureHeight;
    };
    // The offset goes negative for a picture wider than the screen: 480 on 240 gives x = -120, and
    // 320 on 400 gives y = 40. The last case has its own size in the archive, which must win over
    // 480 x 320 of the same height.
    for (const Case& c : {Case{240, 400, 480, 320}, Case{480, 640, 320, 460}, Case{240, 320, 240, 320}}) {
        TestScreen screen(c.width, c.height);
        auto* splash = new SplashDialog(startup);
        screen.show(splash);
        ASSERT_NE(splash->background(), nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(splash->background()->width, c.pictureWidth);
        EXPECT_EQ(splash->background()->height, c.pictureHeight);
        EXPECT_EQ(splash->imagePosition().x, (c.width - c.pictureWidth) / 2);
        EXPECT_EQ(splash->imagePosition().y, (c.height - c.pictureHeight) / 2);
    }
    // Written after the loop, which needs the folder without it. The archive is still there and
    // would give a width of 480 here, so 50 proves which picture won.
    writeFile(dir.file(SplashDialog::kOwnPictureFile), squarePng(50));
    TestScreen screen(240, 400);
    auto* splash = new SplashDialog(startup);
    screen.show(splash);
    ASSERT_NE(splash->background(), nullptr);
    EXPECT_EQ(splash->background()->width, 50) << "the data folder's own picture";
}

TEST_F(StartupTest, SplashWithoutPicturesShowsTheFillAndTheProgressBand) {
    UIScheme& scheme = UIScheme::current();
    // The scheme is shared by the whole process, so it is put back at the end. The checks here are
    // EXPECTs, which go on after a failure and so still reach that line.
    const UIScheme saved = scheme;
    scheme.SplashBGLoadingBackgroundColor = 0xFF303080;
    scheme.SplashBGToColor16 = 0xFFE0E0E0;
    const uint16_t band = uint16_t(packColor(scheme.SplashBGLoadingBackgroundColor));
    const uint16_t fill = uint16_t(packColor(scheme.SplashBGToColor16));
    TestScreen screen(240, 320);
    auto* splash = new SplashDialog(startup);
    screen.show(splash);
    screen.flush();
    EXPECT_EQ(splash->background(), nullptr);
    EXPECT_EQ(splash->textSize(), 12);
    // The text is 12 high and sits on the last row, 319, which puts its centre at 313.
    EXPECT_EQ(splash->textCentre().y, 319 - 6);
    EXPECT_EQ(screen.pixel(2, 318), fill) << "no band without a text";
    splash->setProgressText("Loading maps...");
    screen.flush();
    EXPECT_EQ(screen.pixel(2, 318), band);
    // Row 301 is the last one above the band: the text's top is 313 - 6 = 307, and 5 pixels more
    // make 302 the band's first row.
    EXPECT_EQ(screen.pixel(2, 319 - 6 - 6 - 6), fill) << "the band starts 5 pixels above the text";
    // The next step repaints and copies the band alone; the band's going
    // shows the picture there again.
    const Rect bandRect{0, 319 - 6 - 6 - 5, 239, 319};
    // A planted pixel far above the band, in a value that differs from the fill. A repaint of the
    // whole dialog would wipe it out.
    screen.canvas().pixels()[100 * 240 + 2] = 0x0001;
    // Drops the copies of the earlier flushes, so that the comparison sees those of the next step
    // alone.
    screen.copies.clear();
    splash->setProgressText("Loading voices...");
    screen.flush();
    EXPECT_EQ(screen.copies, std::vector<Rect>{bandRect});
    EXPECT_EQ(screen.pixel(2, 100), 0x0001);
    EXPECT_EQ(screen.pixel(2, 318), band);
    splash->setProgressText("");
    screen.flush();
    EXPECT_EQ(screen.pixel(2, 318), fill);
    scheme = saved;
}

class PrivacyTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        loadTexts({{7, "Privacy"},
                   {8, "%sNote%s%s%s%s%s%s%s%s%sSee %s %n %s"},
                   {10, "Show at every start"},
                   {4, "Exit"},
                   {5, "Accept"},
                   {98, "Leave %s?"}});
        startup.address = "korvel.example.org/privacy";
    }
    // The host's answer is set before the dialog is built, because the check box takes its tick
    // from it.
    PrivacyStatementDialog* show(bool shown) {
        startup.shown = shown;
        auto* dialog = new PrivacyStatementDialog({startup, screen});
        screen.show(dialog);
        return dialog;
    }
    // A full key stroke, press and release, sent to the screen, so that it reaches whichever
    // dialog is on top.
    void key(int code) {
        screen.onKeyDown(code, true, -1);
        screen.onKeyUp(code, true, -1);
    }
    // A member of the derived class, so it is destroyed before the hosts in the base class that
    // its dialogs use.
    TestScreen screen{240, 320};
};

TEST_F(PrivacyTest, StatementIsFormattedSafelyWithTheWebAddress) {
    PrivacyStatementDialog* dialog = show(true);
    // The text has twelve %s for eleven values: the bold tags, eight line breaks and the address.
    // The twelfth and the %n must come out as written, not be read as further arguments.
    EXPECT_EQ(dialog->text(), "<b>Note</b><br><br><br><br><br><br><br><br>See korvel.example.org/privacy %n %s");
    EXPECT_EQ(dialog->checkPanel.label, "Show at every start");
    EXPECT_TRUE(dialog->checkPanel.checkBox.hasFlag(CheckBoxElement::kFlagTicked));
    screen.destroyAll();
    startup.address.clear();
    EXPECT_NE(show(true)->text().find("See ???? "), std::string::npos);
}

TEST_F(PrivacyTest, AcceptingLeavesTheStatementOff) {
    struct Case {
        bool shown;
        std::vector<bool> written;
    };
    // Accepting writes "off" once when the statement was on, and writes nothing when it was off
    // already.
    for (const Case& c : {Case{true, {false}}, Case{false, {}}}) {
        startup.written.clear();
        show(c.shown);
        key(ENKey_Soft2);
        screen.purgePending();
        EXPECT_EQ(screen.top(), nullptr) << c.shown;
        EXPECT_EQ(startup.written, c.written) << c.shown;
    }
}

TEST_F(PrivacyTest, ExitAsksAndNoKeepsTheDialog) {
    ui.appName = "Korvel Navigator";
    PrivacyStatementDialog* dialog = show(true);
    key(ENKey_Soft1);
    auto* pane = dynamic_cast<OptionPane*>(screen.top());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->messageText(), "Leave Korvel Navigator?");
    key(ENKey_Soft2);  // No
    EXPECT_EQ(screen.top(), dialog);
    EXPECT_FALSE(dialog->questionOpen());
    EXPECT_EQ(test::testHosts().stack.leaves, 0);
    // The first stroke opens the question again, the second is its Yes; the same key means Exit in
    // the dialog and Yes in the pane.
    key(ENKey_Soft1);
    key(ENKey_Soft1);  // Yes
    EXPECT_EQ(test::testHosts().stack.leaves, 1);
    screen.destroyAll();
    // Leaving must not count as accepting: the statement was on and stays on.
    EXPECT_TRUE(startup.written.empty()) << "the box was not touched";
}

}  // namespace
}  // namespace korvel::test
