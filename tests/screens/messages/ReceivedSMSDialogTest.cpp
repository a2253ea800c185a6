// The received-message dialog: what each kind of message offers, the focus
// moves, the button sizes, and what saving, navigating and accepting do.
#include "core/Publications.h"
#include "favourites/FavouritesDB.h"
#include "screens/messages/ReceivedSMSDialog.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "storage/SqlStatement.h"
#include "storage/UserSchema.h"
#include "ui/KeyCodes.h"
#include "ui/UiFixtures.h"

namespace korvel::test {
namespace {

// "Schloss Vaduz" as a message writes it, with its position in world units.
constexpr const char* kVaduz =
    "<kv><location lat=\"47 8.382000\" lon=\"9 31.416000\" description=\"Schloss Vaduz\"/></kv>";

// Runs the dialog against a real database in a temporary folder, while recent entries, routes and
// shared categories are caught in lists. Each test shows a message through show, drives it with
// key presses, and then reads the lists or the favourites table.
class ReceivedDialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        bool created = false;
        // The database has to be open before the settings table is created and before either store
        // is built on it. Both calls return 0 on success.
        ASSERT_EQ(UserSchema(db).open(dir.file("KorvelDB"), created), 0);
        ASSERT_EQ(SettingsStore::createSettingsTable(&db), 0);
        settings = std::make_unique<SettingsStore>(&db);
        // A global pointer to an object this fixture owns, so TearDown has to clear it before the
        // store is deleted.
        published().settings = settings.get();
        FavouritesSetup setup;
        setup.dataFolder = dir.path().string();
        favourites = std::make_unique<FavouritesDB>(db, std::move(setup));
        screen.show(new ProbeDialog("MapDialog"));
    }
    void TearDown() override {
        // The order matters: dialogs hold a pointer to the favourites, so they go first. Then the
        // favourites go, then the published pointer is cleared, and last the settings store behind
        // it is deleted.
        screen.destroyAll();
        favourites.reset();
        published().settings = nullptr;
        settings.reset();
        UiTest::TearDown();
    }

    // Wires the services to this fixture and shows the message. The callbacks capture this, so the
    // dialog must not outlive the fixture.
    ReceivedSMSDialog* show(int kind, const std::string& text) {
        ReceivedMessageServices services;
        services.favourites = favourites.get();
        services.addRecent = [this](const RecentDestination& recent) { recents.push_back(recent); };
        services.navigateTo = [this](int32_t x, int32_t y) { routes.push_back({x, y}); };
        // Records the id and returns a new probe, which the dialog under test then puts on the
        // screen.
        services.sharedCategoryDialog = [this](uint32_t id) {
            shared.push_back(id);
            return new ProbeDialog("FavouritesCategoriesDialog");
        };
        auto* dialog = new ReceivedSMSDialog(screen, std::move(services), kind, "+41791234567", text);
        screen.show(dialog);
        screen.flush();
        return dialog;
    }
    void key(int code) {
        screen.onKeyDown(code, true, -1);
        screen.onKeyUp(code, true, -1);
    }
    // Reads the table with its own query, so a place counts as saved once it is in the database,
    // whatever the dialog shows.
    std::vector<std::string> friends() {
        std::vector<std::string> names;
        SqlStatement row(db, "SELECT name FROM favourites WHERE categoryId = ?1;", {FavouritesDB::kFriends});
        while (row.next()) {
            names.push_back(row.text(0));
        }
        return names;
    }

    TestScreen screen{240, 320};
    // Declared before the two stores that use it, so it is destroyed after them.
    DBManager db;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<FavouritesDB> favourites;
    std::vector<RecentDestination> recents;
    std::vector<UIPoint> routes;
    std::vector<uint32_t> shared;
};

TEST_F(ReceivedDialogTest, EachMessageOffersItsButtons) {
    struct Case {
        int kind;
        const char* text;
        size_t buttons;
        const char* firstCaption;
    };
    // A readable location offers three buttons. A category needs both an id other than 0 and a
    // name to offer the second one; with either missing, just Close is left. In the last case 91
    // degrees lies beyond the largest latitude, 90, so saving and going are not offered, but the
    // caption remains Dismiss.
    const Case cases[] = {
        {ReceivedSMSDialog::kLocation, kVaduz, 3, "Dismiss"},
        {ReceivedSMSDialog::kCategory, "<kv><category id=\"12\" expires=\"0\" name=\"Cafes\"/></kv>", 2, "Close"},
        {ReceivedSMSDialog::kCategory, "<kv><category id=\"0\" name=\"Cafes\"/></kv>", 1, "Close"},
        {ReceivedSMSDialog::kCategory, "<kv><category id=\"12\"/></kv>", 1, "Close"},
        {ReceivedSMSDialog::kLocation, "", 1, "Close"},
        // A coordinate that does not read is shown, never kept.
        {ReceivedSMSDialog::kLocation, "<kv><location lat=\"91 0\" lon=\"9 31.4\" description=\"x\"/></kv>", 1,
         "Dismiss"},
    };
    for (const Case& c : cases) {
        ReceivedSMSDialog* dialog = show(c.kind, c.text);
        ASSERT_EQ(dialog->focusList().size(), c.buttons) << c.text;
        // The focus starts on the first button of the list, the one that closes the dialog, so an
        // Enter pressed at once neither saves nor routes.
        EXPECT_EQ(dialog->focused(), dialog->focusList().front());
        EXPECT_STREQ(dialog->focused()->caption, c.firstCaption) << c.text;
        screen.close(dialog, false);
    }
}

TEST_F(ReceivedDialogTest, UpAndDownWalkTheButtonsWithoutWrapping) {
    ReceivedSMSDialog* dialog = show(ReceivedSMSDialog::kLocation, kVaduz);
    // Dismiss is the lowest button and has the focus at first, so Down has nowhere to go. Up then
    // leads to Save and Go, and a third Up stays on Go.
    key(ENKey_Down);
    EXPECT_EQ(dialog->focused(), &dialog->dismissButton());
    key(ENKey_Up);
    EXPECT_EQ(dialog->focused(), &dialog->saveButton());
    key(ENKey_Up);
    EXPECT_EQ(dialog->focused(), &dialog->goButton());
    key(ENKey_Up);
    EXPECT_EQ(dialog->focused(), &dialog->goButton());
    // The selected flag has to move along with the focus, or two buttons would look chosen.
    EXPECT_TRUE(dialog->goButton().hasFlag(kFlagSelected));
    EXPECT_FALSE(dialog->dismissButton().hasFlag(kFlagSelected));
}

TEST_F(ReceivedDialogTest, ButtonsAre45PixelsOnSmallScreensAnd60At600) {
    ReceivedSMSDialog* dialog = show(ReceivedSMSDialog::kLocation, kVaduz);
    const Rect& small = dialog->dismissButton().bounds();
    EXPECT_EQ(small.bottom - small.top, 45);
    // The same dialog is resized while open, so the buttons must be measured again and not keep
    // the height they were given at first.
    screen.onScreenResized(800, 600);
    screen.flush();
    const Rect& first = dialog->dismissButton().bounds();
    const Rect& second = dialog->saveButton().bounds();
    EXPECT_EQ(first.bottom - first.top, 60);
    // Row 599 is the last of 600. A gap of 10 puts the bottom at 589, the height of 60 puts the
    // top at 529, and the gap of 20 puts the bottom of the next button at 509.
    EXPECT_EQ(599 - first.bottom, 10);
    EXPECT_EQ(first.top - second.bottom, 20);
    // The text sits above the buttons, inside the screen.
    EXPECT_LT(dialog->textPane().bounds().bottom, dialog->goButton().bounds().top);
    EXPECT_GE(dialog->textPane().bounds().top, 0);
}

TEST_F(ReceivedDialogTest, SaveKeepsThePlaceInFriendsOnceAndGoRoutesThere) {
    ReceivedSMSDialog* dialog = show(ReceivedSMSDialog::kLocation, kVaduz);
    // One step up from Dismiss reaches Save, and Enter presses it.
    key(ENKey_Up);
    key(ENKey_Enter);
    EXPECT_EQ(friends(), std::vector<std::string>{"Schloss Vaduz"});
    EXPECT_FALSE(dialog->saveButton().hasFlag(kFlagEnabled));
    EXPECT_STREQ(dialog->saveButton().caption, "Saved");
    ASSERT_EQ(recents.size(), 1u);
    EXPECT_EQ(recents[0].type, kRecentFavourite);
    EXPECT_EQ(recents[0].x, dialog->location()->x);
    EXPECT_GT(recents[0].id, 0u);
    // Saving again updates the same row.
    dialog->saveLocation();
    // The call above goes to the dialog directly, since the first save disabled the button. A
    // second row would show here as a second name.
    EXPECT_EQ(friends(), std::vector<std::string>{"Schloss Vaduz"});
    // The focus stayed on Save although it is now disabled, so one step up reaches Go.
    key(ENKey_Up);
    key(ENKey_Enter);
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0], (UIPoint{dialog->location()->x, dialog->location()->y}));
    // Go leaves the dialog open, unlike Dismiss.
    EXPECT_EQ(screen.top(), dialog);
}

TEST_F(ReceivedDialogTest, UnreadableCoordinateStoresAndRoutesNothing) {
    ReceivedSMSDialog* dialog =
        show(ReceivedSMSDialog::kLocation, "<kv><location lat=\"abc\" lon=\"9 31.4\" description=\"x\"/></kv>");
    // The message is still parsed: the location exists without a position, and its description is
    // shown.
    EXPECT_FALSE(dialog->location()->hasPosition());
    EXPECT_NE(dialog->textPane().text().find("x"), std::string::npos);
    // Called directly because no button for it is offered; the method has to check the position
    // itself.
    dialog->saveAndNavigate();
    EXPECT_TRUE(friends().empty());
    EXPECT_TRUE(routes.empty());
    // The single button left is Dismiss, which has the focus.
    key(ENKey_Enter);
    EXPECT_NE(screen.top(), dialog);
}

TEST_F(ReceivedDialogTest, DegreeSignBecomesUtf8) {
    // The message has the sign as the single Latin-1 byte B0, which takes the two bytes C2 B0 in
    // UTF-8.
    EXPECT_EQ(ReceivedSMSDialog::favouriteName("47\xB0 N"), "47\xC2\xB0 N");
    // 300 signs would grow to 600 bytes, so the limit has to be applied to the converted text and
    // not to the input.
    EXPECT_EQ(ReceivedSMSDialog::favouriteName(std::string(300, '\xB0')).size(), ReceivedSMSDialog::kMaxNameBytes - 1);
}

TEST_F(ReceivedDialogTest, AcceptReplacesAnOpenCategoriesDialog) {
    auto* categories = new ProbeDialog("FavouritesCategoriesDialog");
    // The id marks this probe as the categories dialog that is already open.
    categories->dialogId = ReceivedSMSDialog::kCategoriesDialogId;
    screen.show(categories);
    show(ReceivedSMSDialog::kCategory, "<kv><category id=\"12\" name=\"Cafes\"/></kv>");
    // This message has two buttons, so one step up from Close reaches the accepting one.
    key(ENKey_Up);
    key(ENKey_Enter);
    EXPECT_EQ(shared, std::vector<uint32_t>{12});
    EXPECT_FALSE(screen.isOnStack(categories));
    ASSERT_NE(screen.top(), nullptr);
    // Old and new dialog share this class name; it is the check that the first is off the stack
    // that shows this one to be the replacement.
    EXPECT_STREQ(screen.top()->getClassName(), "FavouritesCategoriesDialog");
}

}  // namespace
}  // namespace korvel::test
