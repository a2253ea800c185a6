// The card watch's and the power thread's messages as the program takes
// them: which become card events, what the removal and the return do, and
// what a resume does with and without the card.
#include "app/AppEventHandler.h"
#include "app/AppPowerEvents.h"
#include "app/AppStartUp.h"
#include "app/AppStorageCard.h"
#include "app/AppWings.h"
#include "core/events/AppEvents.h"
#include "core/threading/WindowTimer.h"
#include "graphics/canvas/RasterCanvas.h"
#include "graphics/text/Font.h"
#include "platform/MessagingService.h"
#include "platform/PowerManager.h"
#include "storage/DBManager.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "support/TestMessageLoop.h"
#include "support/hosts/TestHosts.h"
#include "ui/TestScreen.h"
#include "ui/panes/OptionPane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace korvel {
namespace {

using test::PostedMessage;

// The user database lies on the card beside the program here.
class CardApplication : public test::TestApplication {
public:
    // Makes the storage card matter to the database: its removal has to close the user database,
    // and its return has to open it again.
    bool dataBesideProgram() override { return true; }
};

// Members are destroyed in reverse order: the application first, then the loop it posts to, then
// the folder with the card. Keep the declarations in this order.
class CardEventsTest : public ::testing::Test {
protected:
    // Sets up a running program whose boot is done. The card's folder is made before the watch is
    // given its path, and the loop stands in as main window so that posted events land where
    // events() can read them.
    CardEventsTest() {
        std::filesystem::create_directories(card());
        app.mainWindow = &loop;
        app.running = true;
        app.startUp().bootDone = true;
        app.platform().sysWatch = std::make_unique<platform::SysWatch>(nullptr, app.card().present);
        app.platform().sysWatch->setWatchedPath(card());
        app.screens().dialogStack = std::make_unique<test::TestScreen>(app.stackHost(), 320, 240);
    }
    // Messages still queued are discarded and the dialogs destroyed while the loop is still the
    // main window; it is detached last.
    ~CardEventsTest() override {
        events();
        app.screens().dialogStack->destroyAll();
        app.mainWindow = nullptr;
    }
    // The message the program shows on top; "" for none.
    std::string shownMessage() {
        // The cast gives null for another kind of dialog as well as for an empty stack, so both
        // read as "no message".
        const auto* pane = dynamic_cast<const OptionPane*>(app.dialogStack()->top());
        return pane != nullptr ? pane->messageText() : std::string();
    }
    std::string card() const { return dir.path().string() + "/card/Korvel"; }
    // Empties the loop and returns each message as "wParam:lParam", so event 22 with parameter 0
    // reads "22:0". The messages are discarded and not handled, which is why the tests call
    // onAppEvent() themselves.
    std::vector<std::string> events() {
        std::vector<std::string> all;
        PostedMessage message;
        while (loop.next(message, 0)) {
            all.push_back(std::to_string(message.wParam) + ":" + std::to_string(message.lParam));
            app.events().discardMessage(message.message, int(message.wParam), message.lParam);
        }
        return all;
    }

    test::TempDir dir;
    test::TestMessageLoop loop;
    CardApplication app;
};

// A null event in the table means that nothing may be posted.
TEST_F(CardEventsTest, WatchMessagesBecomeCardEventsOnlyWhenTheyFit) {
    struct Case {
        bool cardPresent;
        uint32_t message;
        uintptr_t wParam;
        const char* event;
    };
    // Removal counts while the card is present; insertion, progress and timeout count while it is
    // away. The 50 of the progress message travels on as the event's parameter, giving "24:50".
    const Case cases[] = {
        {true, platform::kCardStateMessage, platform::kCardRemoved, "22:0"},
        {true, platform::kCardStateMessage, platform::kCardInserted, nullptr},
        {true, platform::kCardWaitProgressMessage, 50, nullptr},
        {true, platform::kCardWaitTimeoutMessage, 0, nullptr},
        {false, platform::kCardStateMessage, platform::kCardInserted, "23:0"},
        {false, platform::kCardStateMessage, platform::kCardRemoved, nullptr},
        {false, platform::kCardWaitProgressMessage, 50, "24:50"},
        {false, platform::kCardWaitTimeoutMessage, 0, "25:0"},
    };
    for (const Case& c : cases) {
        app.card().present = c.cardPresent;
        // The return value says that the message belongs to the watch, so it is true even where no
        // event follows. Reading the events inside the loop keeps one case's event out of the
        // next.
        EXPECT_TRUE(app.card().onWatchMessage(c.message, c.wParam));
        const std::vector<std::string> posted = events();
        EXPECT_EQ(posted, c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{})
            << c.message << " " << c.wParam;
    }
    // An application event is not a watch message and is left to others.
    EXPECT_FALSE(app.card().onWatchMessage(platform::kAppEventMessage, 0));
}

TEST_F(CardEventsTest, RemovalThenReturnWithTheDatabaseOnTheCard) {
    app.stores().mainDb = std::make_unique<DBManager>();
    bool created = false;
    ASSERT_EQ(app.stores().mainDb->open(card() + "/appdata", created), 0);
    // The watch needs its thread here, since the test waits for it to leave the suspended state
    // after the removal.
    ASSERT_TRUE(app.platform().sysWatch->createThread());
    app.events().onAppEvent(kEventCardRemoved, 0);
    EXPECT_FALSE(app.card().present);
    EXPECT_TRUE(app.card().removalHandled);
    EXPECT_FALSE(app.stores().mainDb->isOpen());
    // The watch looks for the card's return.
    for (int wait = 0; wait < 100 && app.platform().sysWatch->isSuspended(); ++wait) {
        // Waits at most 100 times 10 ms, about a second, because the thread resumes in its own
        // time.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(app.platform().sysWatch->isSuspended());
    // A second removal while the card is away must change nothing.
    app.events().onAppEvent(kEventCardRemoved, 0);
    EXPECT_TRUE(app.card().removalHandled);

    // The return undoes the removal: the database is open again, the handled mark is cleared and
    // no message appears.
    app.events().onAppEvent(kEventCardInserted, 0);
    EXPECT_TRUE(app.card().present);
    EXPECT_FALSE(app.card().removalHandled);
    EXPECT_TRUE(app.stores().mainDb->isOpen());
    EXPECT_EQ(shownMessage(), "");
}

// The family and style the screens draw text in.
std::string screenFace(Application& app) {
    // Either the font or its face may be missing; both give "none" instead of a null access.
    const Font* font = app.dialogStack()->canvas().currentFont();
    const FT_Face face = font != nullptr ? font->face() : nullptr;
    return face != nullptr ? std::string(face->family_name) + " " + face->style_name : "none";
}

// The screens draw in the card's fonts, in the built-in ones while the card
// is away, and in the card's again when it is back; a widget that measured
// with a face of the card before it went measures on with it safely.
TEST_F(CardEventsTest, TheScreensDrawInTheCardsFontsWhileTheCardIsThere) {
    const std::string fonts = card() + "/fonts";
    std::filesystem::create_directories(fonts);
    // The empty style copies the regular file under its own name; "b" copies the -Bold file as
    // DejaVuSansCondensedb.ttf.
    for (const char* style : {"", "b"}) {
        std::filesystem::copy_file(
            std::string("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed") + (*style != 0 ? "-Bold" : "") + ".ttf",
            fonts + "/DejaVuSansCondensed" + style + ".ttf");
    }
    // The folder has to be set before the refresh, which loads the canvas fonts from it.
    app.environment().fontsFolder = fonts;
    app.card().refreshCanvasFonts();
    EXPECT_EQ(screenFace(app), "DejaVu Sans Condensed");
    // This pointer is kept across the removal on purpose: the same text must measure the same
    // width after the screens have changed to the built-in font.
    Font* measured = app.dialogStack()->canvas().currentFont();
    ASSERT_NE(measured, nullptr);
    const int width = measured->textWidth("Vaduz", false, false);

    app.events().onAppEvent(kEventCardRemoved, 0);
    EXPECT_EQ(screenFace(app), "Bitstream Vera Sans Roman");
    EXPECT_EQ(measured->textWidth("Vaduz", false, false), width);
    app.events().onAppEvent(kEventCardInserted, 0);
    EXPECT_EQ(screenFace(app), "DejaVu Sans Condensed");
}

TEST_F(CardEventsTest, ReturnWithADatabaseThatCannotBeOpenedAsksForARestart) {
    app.stores().mainDb = std::make_unique<DBManager>();
    bool created = false;
    ASSERT_EQ(app.stores().mainDb->open(card() + "/appdata", created), 0);
    app.events().onAppEvent(kEventCardRemoved, 0);
    // The files are deleted after the removal has closed the database, so the return finds a card
    // without one. The removal then stays marked as handled, unlike after a successful return.
    std::filesystem::remove_all(card());
    app.events().onAppEvent(kEventCardInserted, 0);
    EXPECT_NE(shownMessage().find("Missing or invalid database!"), std::string::npos) << shownMessage();
    EXPECT_TRUE(app.card().removalHandled);
}

TEST_F(CardEventsTest, RemovalDuringTheBootEndsIt) {
    // With the boot unfinished, the removal takes another path: it fails the boot with a text and
    // posts one event, and the mark for a handled removal stays unset.
    app.startUp().bootDone = false;
    app.events().onAppEvent(kEventCardRemoved, 0);
    EXPECT_TRUE(app.startUp().bootFailed);
    EXPECT_EQ(app.events().bootErrorText, "The storage card was removed!");
    EXPECT_FALSE(app.card().removalHandled);
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(CardEventsTest, ResumeGoesOnWithTheCardAndRemovesAGoneOne) {
    // The card's folder is still there, so the resume posts event 40 alone.
    EXPECT_TRUE(app.powerEvents().onMessage(platform::kPowerSuspendMessage));
    EXPECT_TRUE(app.powerEvents().onMessage(platform::kPowerResumeMessage));
    EXPECT_FALSE(app.card().resumePending);
    EXPECT_EQ(events(), std::vector<std::string>{"40:0"});

    // With the folder gone, the resume posts the removal, 22, ahead of 40 and keeps the resume
    // pending.
    std::filesystem::remove_all(card());
    app.powerEvents().onMessage(platform::kPowerSuspendMessage);
    app.powerEvents().onMessage(platform::kPowerResumeMessage);
    EXPECT_TRUE(app.card().resumePending);
    EXPECT_EQ(events(), (std::vector<std::string>{"22:0", "40:0"}));
    // A card message is not a power message and is refused.
    EXPECT_FALSE(app.powerEvents().onMessage(platform::kCardStateMessage));
}

}  // namespace
}  // namespace korvel
