// The categories dialog: titles and captions by mode and kind, what
// choosing a row does, deleting (a read-only category is only emptied,
// "Personal" takes the home with it), the OK of the delete notice, the
// sort tabs with the current itinerary first, and the export's pane.
#include "FavouritesScreenFixture.h"
#include "community/CommunityClient.h"
#include "core/events/AppEvents.h"
#include "fakes/FakeCommunityHost.h"
#include "screens/community/CommunityHost.h"
#include "screens/favourites/FavouriteCategoryEditorDialog.h"
#include "screens/favourites/FavouritesCategoriesDialog.h"
#include "screens/favourites/FavouritesListDialog.h"
#include "screens/favourites/JobProgressPane.h"
#include "screens/menus/MenuHost.h"
#include "storage/SqlStatement.h"
#include "support/hosts/TestHosts.h"
#include "ui/KeyCodes.h"
#include "ui/panes/OptionPane.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace korvel {
namespace {

using Dialog = FavouritesCategoriesDialog;

// Shows categories dialogs on the test screen and drives them by row title and key. The screen
// takes over a dialog made here, and the tests keep the bare pointer only to look into it while it
// is open. The fourth argument of show preselects a category by id, with 0 for none.
struct FavouritesCategoriesTest : test::FavouritesScreenTest {
    Dialog* show(int mode, int kind, Dialog::ChosenCallback chosen = nullptr, int32_t select = 0) {
        auto* dialog = new Dialog({favourites, screen}, mode, kind, std::move(chosen), select, nullptr, nullptr);
        screen.show(dialog);
        return dialog;
    }
    // Returns the first row with exactly this title, or -1. A test that passes the result on as
    // size_t checks it first where the row might be absent, since -1 would turn into a huge index.
    int rowOf(const Dialog& dialog, const std::string& title) {
        for (size_t i = 0; i < dialog.rowCount(); ++i) {
            if (dialog.row(i).text == title) return int(i);
        }
        return -1;
    }
    // Answers the option pane on top with its left (Yes, OK) or right key.
    void answer(bool left) {
        // A failed ASSERT leaves only this helper, not the test that called it; the key is then
        // not sent, but the test runs on.
        ASSERT_EQ(topName(), "OptionPane");
        key(left ? ENKey_Soft1 : ENKey_Soft2);
    }
};

TEST_F(FavouritesCategoriesTest, ModesAndKindsGiveTitlesCaptionsAndActions) {
    struct Case {
        int mode;
        int kind;
        const char* title;
        const char* right;
        // Choosing in kModeChoose reports the category and closes the dialog, which is why the
        // probe beneath is expected on top there.
        const char* opened;  // the dialog command 1 on "Personal" (or the first row) opens
    };
    const Case cases[] = {
        {Dialog::kModeManage, Dialog::kUserKind, "My favourites", "Open", "PopupMenu"},
        {Dialog::kModeManage, Dialog::kItineraryKind, "Itineraries", "Open", "PopupMenu"},
        {Dialog::kModeChoose, Dialog::kUserKind, "Favourites", "Done", "Probe"},
        {Dialog::kModeFind, Dialog::kUserKind, "Find : Favourites", "Map", "FavouritesListDialog"},
        {Dialog::kModeNavigate, Dialog::kUserKind, "Navigate to : Favourites", "OK", "FavouritesListDialog"},
        {Dialog::kModeItinerary, Dialog::kUserKind, "Favourites", "Map", "FavouritesListDialog"},
        {Dialog::kModeManageShared, Dialog::kUserKind, "My favourites", "Open", "PopupMenu"},
        {Dialog::kModeHandOver, Dialog::kUserKind, "Favourites", "Cancel", "FavouritesListDialog"},
    };
    // The itinerary case needs a row to act on, and the default categories all belong to the user
    // kind.
    addCategory("Ruggell - Balzers", "itinerary");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        screen.show(new test::ProbeDialog("Probe"));
        std::string chosen;
        // The callback writes into a string of this round of the loop, so the dialog must be gone
        // before the string is. The destroyAll at the end of the round sees to that and also
        // clears the probe.
        Dialog* dialog = show(c.mode, c.kind, [&chosen](UIDialog*, const std::string& id) { chosen = id; });
        EXPECT_EQ(dialog->title(), c.title);
        EXPECT_EQ(dialog->rightCaption(), c.right);
        ASSERT_GT(dialog->rowCount(), 0u);
        dialog->selectRow(0);
        dialog->handleCommand(ENKey_Enter);
        EXPECT_EQ(topName(), c.opened);
        if (c.mode == Dialog::kModeChoose) {
            // The callback gets the category's id as text; "Personal" has id 1.
            EXPECT_EQ(chosen, "1");
        }
        screen.destroyAll();
    }
}

TEST_F(FavouritesCategoriesTest, MenusOpenTheKindAndModeTheyAskFor) {
    constexpr int kItineraries = MenuHost::kItinerariesScreen;
    // A menu mode carries the itinerary kind as a flag combined with the plain mode number, so 1
    // and kItineraries | 1 open the same mode for different kinds. Not every pair exists: 13 gives
    // a dialog on its own but none with the flag.
    struct Case {
        int menuMode;
        int mode;  // 0: no dialog
        int kind;
    };
    const Case cases[] = {
        {1, Dialog::kModeManage, Dialog::kUserKind},
        {13, Dialog::kModeManageShared, Dialog::kUserKind},
        {3, Dialog::kModeFind, Dialog::kUserKind},
        {4, Dialog::kModeNavigate, Dialog::kUserKind},
        {9, Dialog::kModeItinerary, Dialog::kUserKind},
        {kItineraries | 1, Dialog::kModeManage, Dialog::kItineraryKind},
        {kItineraries | 4, Dialog::kModeNavigate, Dialog::kItineraryKind},
        // The map screen's categories key: a choice that no caller awaits.
        {2, Dialog::kModeChoose, Dialog::kUserKind},
        // The hand-over needs its caller's dialogs.
        {14, 0, 0},
        {kItineraries | 13, 0, 0},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuMode);
        // These dialogs are not shown, so no screen takes them over and the test has to free them
        // itself.
        std::unique_ptr<Dialog> dialog(Dialog::createForMenu({favourites, screen}, c.menuMode));
        if (c.mode == 0) {
            EXPECT_EQ(dialog, nullptr);
            continue;
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->mode(), c.mode);
        EXPECT_EQ(dialog->groupKind(), c.kind);
    }
}

// A program with a community client (no service address) that can send
// text messages; it records what it was asked to share.
struct SharingHost : test::FakeCommunityHost {
    // Not owned: the fixture below keeps the client and sets this pointer.
    CommunityClient* community = nullptr;
    std::vector<std::string> shared;
    CommunityClient* client() override { return community; }
    bool canSendMessages() override { return true; }
    void shareCategory(uint32_t serverId, const std::string& name, uint32_t expires) override {
        // Each request becomes one string of server id, name and expiry, so a test can compare the
        // whole list at once.
        shared.push_back(std::to_string(serverId) + " " + name + " " + std::to_string(expires));
    }
};

// Adds a community client to the categories tests. The order matters: the base makes the database
// and the store, the community tables follow, then the client that uses both, and the host last.
// The client gets an empty setup and thus no service address, so whatever needs the service is
// refused.
struct FavouritesCommunityTest : FavouritesCategoriesTest {
    void SetUp() override {
        FavouritesCategoriesTest::SetUp();
        CommunityClient::prepareDatabase(db);
        client = std::make_unique<CommunityClient>(&db, store.get(), CommunitySetup{});
        host.community = client.get();
        favourites.service = &host;
    }
    void TearDown() override {
        // Taken down in the reverse order: first the dialogs, which reach the client through the
        // host, then the client, and only then the base with the database and store it points to.
        screen.destroyAll();
        client.reset();
        FavouritesCategoriesTest::TearDown();
    }
    // The enabled flags of the publish and SMS entries for a category.
    std::pair<bool, bool> entries(Dialog& dialog, const std::string& title) {
        dialog.selectRow(rowOf(dialog, title));
        // An entry that is absent from the menu reads the same as a disabled one, as both flags
        // start out false.
        std::pair<bool, bool> enabled{false, false};
        for (const PopupMenuEntry& entry : dialog.categoryMenu()) {
            if (entry.command == Dialog::kCommandPublish) enabled.first = entry.enabled;
            if (entry.command == Dialog::kCommandShare) enabled.second = entry.enabled;
        }
        return enabled;
    }
    SharingHost host;
    std::unique_ptr<CommunityClient> client;
};

TEST_F(FavouritesCommunityTest, PublishAndSmsAreOfferedByCategory) {
    addFavourite("Home", FavouritesDB::kPersonal);
    addCategory("Empty");
    addFavourite("Rotes Haus", addCategory("Mine"));
    const int32_t theirs = addCategory("Theirs");
    addFavourite("Burg", theirs);
    // 812 is the server id and 77 the publisher. No account id is set in this test, so the
    // publisher is someone else, which leaves sharing open but not publishing.
    store->upsertCommunityItem(1, theirs, 812, 77, "Landesmuseum", 0, false, 900, 0);
    Dialog* dialog = show(Dialog::kModeManageShared, Dialog::kUserKind);
    struct Case {
        const char* title;
        bool publish;
        bool sms;
    };
    const Case cases[] = {
        {"Personal", false, false},  // categories 1-3 stay on the device, however full
        {"Empty", false, false},
        {"Mine", true, true},
        {"Theirs", false, true},  // only its publisher publishes it again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(entries(*dialog, c.title), std::make_pair(c.publish, c.sms));
    }
    // Other modes offer neither.
    Dialog* manage = show(Dialog::kModeManage, Dialog::kUserKind);
    manage->selectRow(rowOf(*manage, "Mine"));
    // Counting the whole menu shows that the two entries are absent here and not merely disabled,
    // which the helper above could not tell apart.
    EXPECT_EQ(manage->categoryMenu().size(), 4u);
}

TEST_F(FavouritesCommunityTest, APublishedCategoryIsSharedAtOnceAnUnpublishedOneAsksFirst) {
    const int32_t theirs = addCategory("Burgen & Ruinen");
    addFavourite("Burg", theirs);
    store->upsertCommunityItem(1, theirs, 812, 77, "Landesmuseum", 0, false, 900, 0);
    addFavourite("Rotes Haus", addCategory("Mine"));
    Dialog* dialog = show(Dialog::kModeManageShared, Dialog::kUserKind);

    dialog->selectRow(rowOf(*dialog, "Burgen & Ruinen"));
    // This category already has a server id, so the request reaches the host without a question
    // and the dialog stays on top. The last number is the expiry, 0 for a share without an end.
    dialog->itemChosen(Dialog::kCommandShare);
    // The name goes as it is: the message escapes what it needs.
    EXPECT_EQ(host.shared, std::vector<std::string>{"812 Burgen & Ruinen 0"});
    EXPECT_EQ(topName(), "FavouritesCategoriesDialog");

    dialog->selectRow(rowOf(*dialog, "Mine"));
    dialog->itemChosen(Dialog::kCommandShare);
    EXPECT_EQ(dialog->pendingQuestion(), Dialog::kShareQuestion);
    // The temporary tie is made before the user has answered, so each way out of the question has
    // to drop it again. The answer No is checked here, a refused publication in the next test.
    EXPECT_NE(dialog->temporaryCategory(), 0);
    // No: nothing is published and the temporary tie is dropped.
    answer(false);
    EXPECT_EQ(dialog->temporaryCategory(), 0);
    EXPECT_EQ(dialog->pendingQuestion(), Dialog::kNoQuestion);
    // The one entry is the share of the first category; the declined question added none.
    EXPECT_EQ(host.shared.size(), 1u);
}

TEST_F(FavouritesCommunityTest, WithoutAServiceAPublicationCannotStartAndSaysSo) {
    addFavourite("Rotes Haus", addCategory("Mine"));
    Dialog* dialog = show(Dialog::kModeManageShared, Dialog::kUserKind);
    dialog->selectRow(rowOf(*dialog, "Mine"));
    dialog->itemChosen(Dialog::kCommandShare);
    // Yes starts the publication, and the client refuses it on the spot. The option pane expected
    // next is therefore the error notice, not the question that was just answered.
    answer(true);
    // The client refuses without a service address: text 301, nothing kept.
    ASSERT_EQ(topName(), "OptionPane");
    EXPECT_EQ(dialog->temporaryCategory(), 0);
    EXPECT_EQ(dialog->pendingQuestion(), Dialog::kNoQuestion);

    // Publishing without an account asks for the registration first.
    key(ENKey_Soft1);
    dialog->itemChosen(Dialog::kCommandPublish);
    EXPECT_EQ(dialog->pendingQuestion(), Dialog::kRegistrationQuestion);
}

TEST_F(FavouritesCommunityTest, ASharedCategoryThatCannotBeFetchedSaysSoAfterTheFirstLoad) {
    auto* dialog = Dialog::createForSharedCategory({favourites, screen}, 901);
    // Creating the dialog only notes the download. It is tried on the first tick after the dialog
    // is shown, so the flag must still be set here and be cleared after the tick.
    EXPECT_TRUE(dialog->downloadPending());
    screen.show(dialog);
    screen.tick();
    EXPECT_FALSE(dialog->downloadPending());
    // Without a service address the download is refused: text 331.
    EXPECT_EQ(topName(), "OptionPane");
}

// The second line tells what the community knows of a category: shared for
// a time (by whom, until when), published by the user or by someone else.
TEST_F(FavouritesCommunityTest, RowsTellTheCommunityDetailsOfTheirCategory) {
    // The account id decides between "you" and a name: rows whose publisher is 4711 count as the
    // user's own, those of 77 as someone else's.
    client->account().setAccountId(4711);
    constexpr uint32_t kFuture = 4102444800;  // 2100-01-01
    constexpr uint32_t kPast = 1000;
    struct Case {
        const char* title;
        uint32_t publisher;
        const char* publisherName;
        uint32_t lastUpdate;
        uint32_t expiry;
        // The expiry is matched loosely because the time printed can depend on the time zone: the
        // first moment of 2100 still falls in 2099 further west, and "2[01]" accepts both.
        const char* line;  // a regular expression
    };
    // A share that has not run out shows only its end, with "shared for a time" added if the user
    // is the publisher. Once it has run out, as in "Gone", the line is plain again. Without an
    // expiry the publisher is named, by four question marks if the name is empty. The user's own
    // publication adds its date unless the last update is 0, as in "Undated".
    const Case cases[] = {
        {"Plain", 0, "", 0, 0, "^2 favourites$"},
        {"Theirs", 77, "Landesmuseum", 900, 0, "^2 favourites, by Landesmuseum$"},
        {"Nameless", 77, "", 900, 0, "^2 favourites, by \\?\\?\\?\\?$"},
        {"Mine", 4711, "Rheinfahrer", 1765670400, 0, "^2 favourites, published by you, on 2025-12-14$"},
        {"Undated", 4711, "Rheinfahrer", 0, 0, "^2 favourites, published by you$"},
        {"Lent", 4711, "", 900, kFuture,
         "^2 favourites \\( shared for a time, until 2[01][0-9][0-9]-[01][0-9]-[0-3][0-9] @ [0-2][0-9]:[0-5][0-9] "
         "\\)$"},
        {"Borrowed", 77, "", 900, kFuture, "^2 favourites \\( until 2[01][0-9][0-9]-[01][0-9]-[0-3][0-9] @ [^)]+ \\)$"},
        {"Gone", 4711, "", 900, kPast, "^2 favourites$"},
    };
    uint32_t serverId = 800;
    for (const Case& c : cases) {
        const int32_t category = addCategory(c.title);
        addFavourite("A", category);
        addFavourite("B", category);
        // "Plain" has neither publisher nor expiry and gets no community entry at all. The others
        // get server ids of their own from 801 up, so that no two categories share one.
        if (c.publisher != 0 || c.expiry != 0) {
            store->upsertCommunityItem(1, category, ++serverId, c.publisher, c.publisherName, 0, false, c.lastUpdate,
                                       c.expiry);
        }
    }
    Dialog* dialog = show(Dialog::kModeManageShared, Dialog::kUserKind);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const int row = rowOf(*dialog, c.title);
        // Stops before the index is cast to size_t if the row is absent.
        ASSERT_GE(row, 0);
        // The expression has to match the whole line, so a stray addition at either end fails too.
        EXPECT_THAT(dialog->row(size_t(row)).extraText, ::testing::MatchesRegex(c.line));
    }
}

// A failed or aborted connection ends the wait a transfer had asked for;
// other messages and an idle list leave the indicator to its owner.
TEST_F(FavouritesCategoriesTest, TheEndOfAConnectionSwitchesTheWaitIndicatorOff) {
    Dialog* dialog = show(Dialog::kModeManage, Dialog::kUserKind);
    for (int event : {kEventConnectionError, kEventAbortConnection}) {
        SCOPED_TRACE(event);
        screen.showWaitIndicator();
        // An event that reports arriving data must leave the indicator on. Sending it first shows
        // that the event after it, and not just any message, switches the indicator off.
        dialog->onConnectionEvent(kEventFirstData);
        EXPECT_TRUE(screen.waitIndicatorShown());
        dialog->onConnectionEvent(event);
        EXPECT_FALSE(screen.waitIndicatorShown());
        EXPECT_FALSE(dialog->busyWanted());
    }
    screen.showWaitIndicator();
    // A second dialog takes the top from the first, and that alone removes the indicator, without
    // any connection event.
    show(Dialog::kModeManage, Dialog::kItineraryKind);
    EXPECT_FALSE(screen.waitIndicatorShown()) << "leaving the top takes the indicator along";
}

TEST_F(FavouritesCategoriesTest, ListsTheUserGroupsCategoriesWithTheirCounts) {
    addFavourite("Museum", addCategory("Museums"));
    addCategory("Ruggell - Balzers", "itinerary");
    Dialog* dialog = show(Dialog::kModeManage, Dialog::kUserKind);
    // Three default categories and "Museums". The itinerary added above belongs to another group
    // and must not be counted.
    ASSERT_EQ(dialog->rowCount(), 4u);
    EXPECT_EQ(dialog->row(0).text, "Personal");
    EXPECT_EQ(dialog->row(3).text, "Museums");
    EXPECT_EQ(dialog->row(3).extraText, "1 favourite");

    Dialog* itineraries = show(Dialog::kModeNavigate, Dialog::kItineraryKind);
    ASSERT_EQ(itineraries->rowCount(), 1u);
    // The other kind lists only its own group, so neither the default categories nor "Museums"
    // turn up here.
    EXPECT_EQ(itineraries->row(0).text, "Ruggell - Balzers");
}

TEST_F(FavouritesCategoriesTest, AReadOnlyCategoryIsEmptiedAndKeepsItsRow) {
    // The last argument makes the category read-only, which is what turns its deletion into an
    // emptying.
    const int32_t fixed = addCategory("Fixed", "user", true);
    addFavourite("Kept?", fixed);
    Dialog* dialog = show(Dialog::kModeManage, Dialog::kUserKind);
    dialog->selectRow(rowOf(*dialog, "Fixed"));
    dialog->itemChosen(Dialog::kCommandDelete);
    answer(true);
    EXPECT_EQ(store->countFavouritesInCategory(fixed), 0);
    // The store is already empty of its favourites once the question is answered; the tick gives
    // the dialog the chance to load its rows again before they are compared.
    screen.tick();
    const int row = rowOf(*dialog, "Fixed");
    ASSERT_GE(row, 0);
    EXPECT_EQ(dialog->row(size_t(row)).extraText, "0 favourites");
}

TEST_F(FavouritesCategoriesTest, DeletingPersonalClearsHomeAndNoKeepsEverything) {
    addFavourite("Home", FavouritesDB::kPersonal);
    const int32_t museums = addCategory("Museums");
    Dialog* dialog = show(Dialog::kModeManage, Dialog::kUserKind);
    dialog->selectRow(rowOf(*dialog, "Museums"));
    dialog->itemChosen(Dialog::kCommandDelete);
    // No must also clear the pending deletion, or a later answer could be taken for a Yes to this
    // one.
    answer(false);
    EXPECT_TRUE(store->getCategory(museums) != nullptr);
    EXPECT_FALSE(dialog->deletePending());

    // The row is still selected after the No, so the command can be repeated without choosing it
    // again.
    dialog->itemChosen(Dialog::kCommandDelete);
    answer(true);
    screen.tick();
    EXPECT_EQ(store->getCategory(museums), nullptr);
    EXPECT_EQ(rowOf(*dialog, "Museums"), -1);
    // Deleting any other category leaves the home alone, so the count of 1 further down comes from
    // "Personal" only.
    EXPECT_EQ(favourites.homesForgotten, 0);

    dialog->selectRow(rowOf(*dialog, "Personal"));
    dialog->itemChosen(Dialog::kCommandDelete);
    answer(true);
    EXPECT_EQ(favourites.homesForgotten, 1);
    EXPECT_GT(favourites.redraws, 0);
}

TEST_F(FavouritesCategoriesTest, TheOkOfTheDeleteNoticeOpensNoMenuTheNextMenuKeyDoes) {
    addCategory("Fixed", "user", true);
    Dialog* dialog = show(Dialog::kModeManage, Dialog::kUserKind);
    // A read-only category that is already empty leaves nothing to delete, so the pane is a notice
    // with an OK and not a question.
    dialog->selectRow(rowOf(*dialog, "Fixed"));
    dialog->itemChosen(Dialog::kCommandDelete);
    ASSERT_EQ(topName(), "OptionPane");
    // The left key is Yes in a question and OK in a notice. Here it must neither count as a Yes,
    // which would leave a deletion pending, nor reach the dialog beneath and open its menu.
    key(ENKey_Soft1);  // OK
    EXPECT_EQ(screen.top(), dialog);
    EXPECT_FALSE(dialog->deletePending());
    // The next key is the dialog's own again: had closing the notice left a key to be swallowed,
    // no menu would open here.
    dialog->handleCommand(ENKey_Ok);
    EXPECT_EQ(topName(), "PopupMenu");
}

TEST_F(FavouritesCategoriesTest, TabsSortByIdNameAndTypeAndTheCurrentItineraryStaysFirst) {
    addCategory("Zoo");
    addCategory("Alps");
    CategoryRecord shared;
    shared.name = "Shared Walks";
    shared.groupId = store->groupIdByName("user");
    shared.categoryServerId = 77;
    // Saving has to come before the insert below, which needs the local id that the category gets
    // here.
    store->saveCategory(shared, true, true);
    // A community's category by its bookkeeping row (the table the
    // community client makes).
    ASSERT_EQ(SqlStatement(db, "CREATE TABLE IF NOT EXISTS communities_items_info (id INT, local_id INT, type INT);")
                  .execute(),
              0);
    // Ties server id 77 to the local category, which is how the list recognises it as a
    // community's. The table is made by hand because this fixture has no community client.
    ASSERT_EQ(SqlStatement(db, "INSERT INTO communities_items_info (id, local_id, type) VALUES (77, ?, 1);",
                           {shared.categoryId})
                  .execute(),
              0);
    Dialog* dialog = show(Dialog::kModeManage, Dialog::kUserKind);
    // Reads the rows anew on each call, since changing the tab rearranges them.
    auto titles = [dialog] {
        std::vector<std::string> out;
        for (size_t i = 0; i < dialog->rowCount(); ++i) out.push_back(dialog->row(i).text);
        return out;
    };
    // By id: the three default categories, then the others in the order they were saved, so "Zoo"
    // comes before "Alps".
    EXPECT_EQ(titles(), (std::vector<std::string>{"Personal", "Friends", "Work", "Zoo", "Alps", "Shared Walks"}));
    // Moving the tab bar's index does not sort by itself; the key sent after it makes the dialog
    // notice the new tab and load its rows in that order.
    dialog->tabBar.selectedIndex = 1;
    dialog->handleCommand(ENKey_Right);
    EXPECT_EQ(dialog->sortKey(), "name");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Alps", "Friends", "Personal", "Shared Walks", "Work", "Zoo"}));
    dialog->tabBar.selectedIndex = 2;
    dialog->handleCommand(ENKey_Right);
    // By type the community's category moves ahead of the user's own, although it was last by id
    // and fourth by name.
    EXPECT_EQ(titles().front(), "Shared Walks");

    screen.destroyAll();
    addCategory("Current", "itinerary", true);
    addCategory("Balzers Tour", "itinerary");
    Dialog* itineraries = show(Dialog::kModeNavigate, Dialog::kItineraryKind);
    itineraries->tabBar.selectedIndex = 1;
    itineraries->handleCommand(ENKey_Right);
    std::vector<std::string> order;
    for (size_t i = 0; i < itineraries->rowCount(); ++i) order.push_back(itineraries->row(i).text);
    // By name alone "Balzers Tour" would come first, so this order shows that the current
    // itinerary is placed ahead of the sorting.
    EXPECT_EQ(order, (std::vector<std::string>{"Current", "Balzers Tour"}));
}

TEST_F(FavouritesCategoriesTest, ExportRunsThroughItsProgressPaneAndWritesTheFile) {
    const int32_t museums = addCategory("Museums");
    addFavourite("Kunstmuseum", museums);
    Dialog* dialog = show(Dialog::kModeManage, Dialog::kUserKind);
    // "Work" has no favourites, so the export ends in a notice and no progress pane is opened.
    dialog->selectRow(rowOf(*dialog, "Work"));
    dialog->itemChosen(Dialog::kCommandExport);
    EXPECT_EQ(topName(), "OptionPane");  // no favourites to export
    key(ENKey_Soft1);
    dialog->selectRow(rowOf(*dialog, "Museums"));
    dialog->itemChosen(Dialog::kCommandExport);
    ASSERT_EQ(topName(), "JobProgressPane");
    auto* pane = static_cast<JobProgressPane*>(screen.top());
    // The job has already finished when the pane is looked at, but the pane learns of it only on
    // its tick. The job's flag and the pane's own are therefore checked separately, one before the
    // tick and one after.
    EXPECT_TRUE(pane->job().done.load());
    pane->onTick();
    EXPECT_TRUE(pane->done());
    // The file name is the category's name in lower case, in a "favourites" folder below the data
    // folder.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "favourites" / "museums.kml")) << pane->job().filePath;
}

TEST_F(FavouritesCategoriesTest, CancelOfTheProgressPaneCancelsTheJob) {
    // The job is shared with the pane, so the test can still read its cancel flag after the key,
    // whatever becomes of the pane.
    auto job = std::make_shared<ProgressJob>("x");
    auto* pane = new JobProgressPane(screen, nullptr, "Working", job);
    screen.show(pane);
    key(ENKey_Soft1);
    EXPECT_TRUE(job->cancel.load());
}

TEST_F(FavouritesCategoriesTest, TheMenuOpensTheEditorForANewCategoryAndSelectsItAfter) {
    Dialog* dialog = show(Dialog::kModeManage, Dialog::kUserKind);
    ASSERT_EQ(dialog->dialogMenu().front().command, Dialog::kCommandNewCategory);
    dialog->itemChosen(Dialog::kCommandNewCategory);
    ASSERT_EQ(topName(), "FavouriteCategoryEditorDialog");
    // Stands in for the editor's own save: the category goes straight into the store while the
    // editor is open. The dialog therefore has to find the new category by itself once the editor
    // closes.
    CategoryRecord added;
    added.name = "Bridges";
    added.groupId = store->groupIdByName("user");
    store->saveCategory(added, true, true);
    screen.close(screen.top(), false);
    ASSERT_EQ(screen.top(), dialog);
    // The list held only the default categories before, so the selection can have moved to
    // "Bridges" only through a reload.
    EXPECT_EQ(dialog->selectedCategory()->name, "Bridges");
}

TEST_F(FavouritesCategoriesTest, IconFilesOutsideTheDataFolderShowTheDefaultIcon) {
    CategoryRecord outside;
    outside.name = "Outside";
    outside.groupId = store->groupIdByName("user");
    // A relative path that climbs out of the data folder. It must not be turned into an image
    // path, so the row keeps the default icon and a tag of 0.
    outside.icon = "../../etc/passwd";
    store->saveCategory(outside, true, true);
    CategoryRecord inside;
    inside.name = "Inside";
    inside.groupId = store->groupIdByName("user");
    inside.icon = "images_favorites/bridge.png";
    store->saveCategory(inside, true, true);
    Dialog* dialog = show(Dialog::kModeManage, Dialog::kUserKind);
    const FavouriteRowItem& out = dialog->row(size_t(rowOf(*dialog, "Outside")));
    EXPECT_EQ(out.iconName, "default");
    EXPECT_EQ(out.tag, 0);
    const FavouriteRowItem& in = dialog->row(size_t(rowOf(*dialog, "Inside")));
    EXPECT_EQ(in.iconName, "default");
    // Both rows name the default icon; the difference is the image path, which here is the stored
    // relative path joined to the data folder. The picture itself is not written by this test, so
    // only the path is compared.
    EXPECT_EQ(in.imagePath, (dir.path() / "images_favorites" / "bridge.png").string());
}

}  // namespace
}  // namespace korvel
