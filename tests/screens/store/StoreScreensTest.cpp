// The store list and the update screen against a real HTTP server on this
// machine: the catalogue's rows, the typed filter, a product's install list,
// the download question and the run that installs the file, the voice list's
// checks; and offline, the lists that say so and go.
#include "content/OnlineContent.h"
#include "core/events/AppEvents.h"
#include "core/text/Base64.h"
#include "fakes/FakeStoreHost.h"
#include "fakes/FakeUpdateHost.h"
#include "screens/content/StoreItems.h"
#include "screens/store/NetVoiceListDialog.h"
#include "screens/store/StoreListDialog.h"
#include "screens/store/StoreProductDialog.h"
#include "screens/store/UpdateDialog.h"
#include "support/HttpTestServer.h"
#include "ui/KeyCodes.h"
#include "ui/TestScreen.h"
#include "ui/UiFixtures.h"
#include "ui/panes/OptionPane.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace korvel {
namespace {

// Runs the store dialogs on a test screen against a small HTTP server whose handler answers by
// path with fixed XML, files or a 404. A test builds the online content with the server's address,
// shows a dialog, and ticks the screen until the answers have come in, then presses keys through
// handleCommand and looks at which dialog is on top. The handler notes the voice and flag requests
// under a lock, since it answers while the test goes on, and tests read them as copies. Members
// are declared in the order their lifetimes need: the handler's data before the server, the server
// before the content, the content before the screen.
class StoreScreens : public test::UiTest {
protected:
    StoreScreens()
        : server_([this](const test::HttpTestRequest& request) {
              test::HttpTestResponse response;
              if (request.path == "/otastore/category/") {
                  // One category and one product: the tests wait for two rows and take the product
                  // as the second.
                  response.body =
                      "<basket><category id='4'><![CDATA[Maps]]></category>"
                      "<product id='12' icon_id='alps'><![CDATA[Alps voice]]></product></basket>";
              } else if (request.path == "/otastore/product/12") {
                  // Keeps the request open while the flag is set, looking again every 5 ms. A test
                  // that sets the flag has to clear it, or the answer does not come.
                  while (holdProduct_.load()) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  }
                  response.body =
                      "<basket><product-detail id='12'><product id='12' icon_id='alps'><product-name>"
                      "<![CDATA[Alps voice]]></product-name><![CDATA[Spoken guidance in the Alps.]]></product>"
                      "</product-detail></basket>";
              } else if (request.path == "/otastore/icon/alps") {
                  // Not a real picture; the bytes are compared with the icon file the page has
                  // stored.
                  response.body = "picture";
              } else if (request.path == "/updates/" && request.query.find("skip_base") == std::string::npos) {
                  // The program update, asked for without skip_base, gets a file that belongs to
                  // no product. The server's address is read here, while answering, because this
                  // handler is itself an argument of the server's constructor.
                  const std::string base = server_.url("/get");
                  response.body = "<updates baseurl='" + base64Encode(base.data(), base.size()) +
                                  "'><file srvpath='/alps' size='5'>%r/voices/alps.txt</file></updates>";
              } else if (request.path == "/updates/product/" || request.path == "/updates/") {
                  // "/updates/" gets here just when its query has skip_base, since the branch
                  // above took the rest. Base address and srvpath join to "/get/alps", whose body
                  // "hello" has the 5 bytes announced; %r becomes the data folder, so the file
                  // lands in Korvel/voices.
                  const std::string base = server_.url("/get");
                  response.body = "<products baseurl='" + base64Encode(base.data(), base.size()) +
                                  "'><file srvpath='/alps' size='5' product_id='12' product_name='Alps voice'>"
                                  "%r/voices/alps.txt</file></products>";
              } else if (request.path == "/updates/voices/") {
                  {
                      // Noted before the answer goes out, so a test that sees the list loaded
                      // finds its query here.
                      std::lock_guard<std::mutex> lock(queriesLock_);
                      voiceQueries_.push_back(request.query);
                  }
                  const std::string base = server_.url("/get");
                  const std::string flags = server_.url("/flags/");
                  // The voices are out of title order on purpose of the checks: the list sorts
                  // them to Deutsch, English, Français. The German flag is in capitals, which the
                  // match with the locale "de" has to ignore.
                  response.body = "<basket><voices baseurl='" + base64Encode(base.data(), base.size()) +
                                  "' flagsurl='" + base64Encode(flags.data(), flags.size()) +
                                  "'/><voice version='1' size='2048' name='English (Kate)' srvpath='/kate' "
                                  "flag='en.png'>%r/voices/kate.zbi</voice><voice version='1' size='4096' "
                                  "name='Deutsch (Anna)' srvpath='/anna' flag='DE.png'>%r/voices/anna.zbi</voice>"
                                  "<voice version='1' size='1024' name='Français (Léa)' srvpath='/lea' "
                                  "flag='fr.png'>%r/voices/lea.zbi</voice></basket>";
              } else if (request.path.rfind("/flags/", 0) == 0) {
                  {
                      // Noted whether or not the flag exists, so the French one counts as asked
                      // for too.
                      std::lock_guard<std::mutex> lock(queriesLock_);
                      flagQueries_.push_back(request.path);
                  }
                  // The service has no French flag.
                  response.body = request.path.find("fr.png") == std::string::npos ? "flag" : "";
                  response.status = response.body.empty() ? 404 : 200;
              } else if (request.path == "/get/alps") {
                  response.body = "hello";
              } else {
                  response.status = 404;
              }
              return response;
          }) {}

    // Kept by the fixture: the dialogs still on the screen go first.
    OnlineContent* content(bool online) {
        OnlineContentSetup setup;
        // An empty address makes the content offline, which the offline test asserts before it
        // goes on.
        setup.base = readServiceBase(online ? server_.url("") : std::string());
        setup.request = {"PNA", "device", "Oem", "Korvel", "10.1.15"};
        setup.dataFolder = dir.file("Korvel");
        setup.userFolder = dir.path().string();
        setup.iconFolder = dir.path().string();
        std::filesystem::create_directories(setup.dataFolder);
        // A second call destroys the content made before, and a dialog still showing would be left
        // with a dead pointer. Tests that already have a list on the screen therefore pass
        // content_.get() to the next one.
        content_ = std::make_unique<OnlineContent>(std::move(setup), std::make_unique<test::FakeUpdateHost>(), nullptr);
        return content_.get();
    }

    // Ticks the screen until the condition holds (at most ten seconds).
    bool tickUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1000; ++i) {
            // Ticks before it checks, so a condition that already holds still gets one tick. The
            // pause gives the server time to answer.
            screen_.tick();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Uses the fixture's plain store host; tests that watch for the program's end build a context
    // with their own host instead.
    StoreContext context() { return {store_, screen_}; }

    // Gives an empty name when no dialog is left, so a failed comparison can be printed without a
    // null check.
    std::string topName() { return screen_.top() != nullptr ? screen_.top()->getClassName() : ""; }

    // An online store list over a root screen.
    StoreListDialog* showOverRoot(uint32_t id, int mode) {
        // Remembered so that a test can check that closing the lists comes back to this very
        // dialog.
        root_ = new test::ProbeDialog("Root");
        screen_.show(root_);
        auto* list = new StoreListDialog(context(), content(true), id, mode);
        screen_.show(list);
        return list;
    }

    // Returns a copy made under the lock, as the server may add a query while the caller still
    // reads.
    std::vector<std::string> voiceQueries() {
        std::lock_guard<std::mutex> lock(queriesLock_);
        return voiceQueries_;
    }

    // A copy for the same reason; tests call it again and again while they wait for the flags.
    std::vector<std::string> flagQueries() {
        std::lock_guard<std::mutex> lock(queriesLock_);
        return flagQueries_;
    }

    // The lock, the lists and the flag stand before the server because its handler uses them: they
    // exist before it starts and outlast it.
    std::mutex queriesLock_;
    std::vector<std::string> voiceQueries_;
    std::vector<std::string> flagQueries_;
    // While set, the product's details are held back.
    std::atomic<bool> holdProduct_{false};
    test::HttpTestServer server_;
    std::unique_ptr<OnlineContent> content_;
    test::TestScreen screen_{800, 480};
    test::FakeStoreHost store_;
    UIDialog* root_ = nullptr;
};

// Follows a purchase through the real dialogs: filter, product page, install list, question, run,
// file on the card. The install list is opened by hand after the page is closed; the way from the
// page to the list has its own test.
TEST_F(StoreScreens, CatalogueProductInstallListAndTheRunThatInstalls) {
    OnlineContent* online = content(true);
    auto* catalogue = new StoreListDialog(context(), online, 0, StoreListDialog::kModeCatalogue);
    screen_.show(catalogue);
    ASSERT_TRUE(tickUntil([&] { return catalogue->loaded() && catalogue->resultItems.size() == 2; }));

    // Taken with two rows showing. The filter "alp" drops "Maps", and that row's two labels must
    // leave the receivers with it, or ticks would go on to labels that are gone.
    const size_t receivers = catalogue->tickReceivers().size();
    catalogue->startSearch("alp");
    ASSERT_EQ(catalogue->resultItems.size(), 1u) << "the typed words filter the rows";
    EXPECT_EQ(catalogue->tickReceivers().size(), receivers - 2) << "a row that goes takes its two labels along";
    catalogue->resultPane.container().setSelectedItem(0);
    catalogue->handleCommand(ENKey_Enter);
    ASSERT_NE(dynamic_cast<StoreProductDialog*>(screen_.top()), nullptr) << "a product opens its page";
    screen_.close(screen_.top(), false);
    ASSERT_EQ(screen_.top(), catalogue);
    auto* install = new StoreListDialog(context(), online, 12, StoreListDialog::kModeProductInstall);
    screen_.show(install);
    ASSERT_TRUE(tickUntil([&] { return install->loaded() && install->resultItems.size() == 1; }));

    install->handleCommand(ENKey_Soft2);
    ASSERT_EQ(topName(), "OptionPane") << "the download question";
    screen_.top()->handleCommand(ENKey_Soft1);
    ASSERT_EQ(topName(), "UpdateDialog");
    // A finished run closes both itself and the install list, which brings the catalogue back on
    // top.
    ASSERT_TRUE(tickUntil([&] { return screen_.top() == catalogue; })) << topName();
    // The update log is printed on failure, as it tells where the run stopped.
    EXPECT_EQ(test::fileBytes(dir.file("Korvel/voices/alps.txt")), "hello")
        << test::fileBytes(dir.file("updates/update.log"));
}

TEST_F(StoreScreens, ProductPageShowsTheDetailsAndLeadsToTheInstallList) {
    auto* catalogue = showOverRoot(0, StoreListDialog::kModeCatalogue);
    ASSERT_TRUE(tickUntil([&] { return catalogue->loaded() && catalogue->resultItems.size() == 2; }));
    catalogue->resultPane.container().setSelectedItem(1);
    // Set before Enter, because opening the page sends the request. Otherwise the answer could be
    // in before the wait indicator is seen.
    holdProduct_ = true;
    catalogue->handleCommand(ENKey_Enter);
    auto* page = dynamic_cast<StoreProductDialog*>(screen_.top());
    ASSERT_NE(page, nullptr);
    // The page gives the name of its base class, so topName() cannot tell it from other lists and
    // the tests cast instead.
    EXPECT_STREQ(page->getClassName(), "BaseListDialog");
    // While the details load the stack's wait indicator turns and the page
    // cannot be chosen yet; both end with the answer.
    ASSERT_TRUE(tickUntil([&] { return screen_.waitIndicatorShown(); }));
    EXPECT_FALSE(page->bottomBar.rightButton.hasFlag(kFlagEnabled));
    holdProduct_ = false;
    ASSERT_TRUE(tickUntil([&] { return !screen_.waitIndicatorShown(); }));
    EXPECT_TRUE(page->bottomBar.rightButton.hasFlag(kFlagEnabled));
    // Description and icon come with separate requests, in either order, so the wait covers both.
    // The row is looked up anew on each try and tested for null, since it may not be there yet.
    ASSERT_TRUE(tickUntil([&] {
        auto* row = page->listPane.container().itemCount() == 1 ? dynamic_cast<StoreProductItem*>(page->selectedItem())
                                                                : nullptr;
        return row != nullptr && row->description == "Spoken guidance in the Alps." && row->ownPicture == 1;
    })) << "the description and the icon arrive";
    EXPECT_EQ(test::fileBytes(page->listPane.container().itemCount() == 1
                                  ? static_cast<StoreProductItem*>(page->selectedItem())->imagePath
                                  : std::string()),
              "picture");

    // The same key asks the question in the page and says No in the pane, so the second round
    // needs Soft1 to go on.
    page->handleCommand(ENKey_Soft2);
    ASSERT_EQ(topName(), "OptionPane");
    screen_.top()->handleCommand(ENKey_Soft2);
    EXPECT_EQ(screen_.top(), page) << "No keeps the page";
    page->handleCommand(ENKey_Soft2);
    screen_.top()->handleCommand(ENKey_Soft1);
    auto* install = dynamic_cast<StoreListDialog*>(screen_.top());
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->mode(), StoreListDialog::kModeInstall);
    EXPECT_EQ(install->selectedTab(), "install");
    // No key is pressed here: in this mode the list puts its download question as soon as its rows
    // are in, unlike the product's install list, which waits for Soft2.
    ASSERT_TRUE(tickUntil([&] { return topName() == "OptionPane"; })) << "the install list asks by itself";
}

// A store whose answer is in before the request call returns.
class QuickStore : public StoreClient {
public:
    QuickStore() : StoreClient(nullptr, nullptr, nullptr) {}
    // Runs the page's whole sequence of started, record and finished inside the call, and then
    // returns a request number. A page that marked itself as waiting after the return would wait
    // for an answer that has already passed.
    int requestProduct(uint32_t id, uint16_t /*language*/, const char* /*channel*/) override {
        auto details = std::make_unique<StoreProduct>();
        details->id = id;
        details->name = "Alps voice";
        details->description = "Spoken guidance in the Alps.";
        // The observer takes the record as a category, so the product is moved into a pointer to
        // its base first.
        std::unique_ptr<StoreCategory> record = std::move(details);
        page->onStarted();
        page->onStoreRecord(record);
        page->onFinished();
        return 1;
    }
    // Has to be set before the first request, which calls it without a check; the page below does
    // so in its constructor.
    StoreObserver* page = nullptr;
};

// A product page that is its own store's observer. It owns the store and hands it out through
// client(), so its requests go there and not to the server; the content pointer can be null for
// that reason.
class QuickStorePage : public StoreProductDialog {
public:
    QuickStorePage(const StoreContext& context, const StoreCategory& record)
        : StoreProductDialog(context, nullptr, record) {
        store.page = this;
    }
    StoreClient* client() const override { return &store; }
    // Mutable because client() is const and yet has to give out a store that can be changed.
    mutable QuickStore store;
};

TEST_F(StoreScreens, AnAnswerInBeforeTheRequestReturnsLeavesThePageIdle) {
    screen_.show(new test::ProbeDialog("Root"));
    // Has no description, so the text found in the row later can come from the store's record
    // alone.
    StoreProduct product;
    product.id = 12;
    product.name = "Alps voice";
    auto* page = new QuickStorePage(context(), product);
    screen_.show(page);
    ASSERT_TRUE(tickUntil([&] {
        auto* row = page->listPane.container().itemCount() == 1 ? dynamic_cast<StoreProductItem*>(page->selectedItem())
                                                                : nullptr;
        return row != nullptr && row->description == "Spoken guidance in the Alps.";
    })) << "the page waits for an answer it has";
    EXPECT_FALSE(page->loading());
    EXPECT_FALSE(screen_.waitIndicatorShown());
    EXPECT_TRUE(page->bottomBar.rightButton.hasFlag(kFlagEnabled)) << "Get";
}

// Right and Left open a new list for the other tab, so each step has to fetch the top dialog
// again. The list opened first showed category 4, but going back leads to the root catalogue.
TEST_F(StoreScreens, TabsSwitchBetweenCatalogueAndInstallList) {
    auto* category = showOverRoot(4, StoreListDialog::kModeCatalogue);
    EXPECT_TRUE(category->tabBar.isVisible());
    EXPECT_EQ(category->selectedTab(), "store");
    category->handleCommand(ENKey_Right);
    auto* install = dynamic_cast<StoreListDialog*>(screen_.top());
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->mode(), StoreListDialog::kModeInstall);
    install->handleCommand(ENKey_Left);
    auto* catalogue = dynamic_cast<StoreListDialog*>(screen_.top());
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->mode(), StoreListDialog::kModeCatalogue);
    ASSERT_TRUE(tickUntil([&] { return catalogue->loaded() && catalogue->resultItems.size() == 2; }))
        << "back at the root, not at the category shown before";
    screen_.tick();
    EXPECT_EQ(screen_.top(), catalogue);
    // One step back reaches the root, so the lists left by switching tabs are not still stacked
    // beneath.
    catalogue->handleCommand(ENKey_Soft1);
    EXPECT_EQ(screen_.top(), root_);
}

// A failed connection (30) and an incomplete answer (89) are told once;
// their OK closes every store list on top, down to the screen beneath.
TEST_F(StoreScreens, ConnectionFailureAndIncompleteAnswerCloseTheStoreLists) {
    showOverRoot(0, StoreListDialog::kModeCatalogue);
    for (const bool incomplete : {false, true}) {
        // In the first round this list stands on the one opened above, and a single OK has to
        // close both. In the second round it stands on the root alone.
        auto* category = new StoreListDialog(context(), content_.get(), 4, StoreListDialog::kModeCatalogue);
        screen_.show(category);
        if (incomplete) {
            // Called directly on the dialog, which gives the failure without having to break the
            // server's answers.
            category->onStoreEvent(0);
        } else {
            category->onConnectionEvent(kEventConnectionError);
        }
        ASSERT_EQ(topName(), "OptionPane");
        screen_.top()->handleCommand(ENKey_Enter);
        EXPECT_EQ(screen_.top(), root_) << (incomplete ? "incomplete answer" : "connection failure");
        screen_.tick();
    }
}

// Without the connection the voice list and a store run end.
TEST_F(StoreScreens, ConnectionLossEndsTheVoiceListAndTheStoreRun) {
    // Gives the voice list something to fall back to, and makes the content that both later
    // dialogs share.
    showOverRoot(0, StoreListDialog::kModeCatalogue);
    auto* voices = new NetVoiceListDialog(context(), content_.get());
    screen_.show(voices);
    voices->onConnectionEvent(kEventConnectionError);
    EXPECT_NE(screen_.top(), voices);
    // Kept before the run opens, so that the last check can tell that the run closed and took
    // nothing else with it.
    UIDialog* below = screen_.top();
    UIDialog* run = UpdateDialog::openStoreDownload(context(), content_.get());
    screen_.show(run);
    run->onConnectionEvent(kEventAbortConnection);
    EXPECT_EQ(screen_.top(), below);
}

// The counterpart of the installing test: the same list and question, but No returns to the list
// and leaves the data folder without the file.
TEST_F(StoreScreens, AnsweringNoToTheDownloadQuestionInstallsNothing) {
    OnlineContent* online = content(true);
    auto* install = new StoreListDialog(context(), online, 12, StoreListDialog::kModeProductInstall);
    screen_.show(install);
    ASSERT_TRUE(tickUntil([&] { return install->loaded() && install->resultItems.size() == 1; }));
    install->handleCommand(ENKey_Soft2);
    ASSERT_EQ(topName(), "OptionPane");
    screen_.top()->handleCommand(ENKey_Soft2);
    EXPECT_EQ(screen_.top(), install);
    EXPECT_FALSE(std::filesystem::exists(dir.file("Korvel/voices/alps.txt")));
}

TEST_F(StoreScreens, VoiceListChecksAVoiceAndAsksBeforeTheDownload) {
    OnlineContent* online = content(true);
    auto* list = new NetVoiceListDialog(context(), online);
    screen_.show(list);
    ASSERT_TRUE(tickUntil([&] { return list->loaded() && list->resultItems.size() == 3; }));
    auto* first = static_cast<StoreRowItem*>(list->resultItems[0]);
    EXPECT_EQ(first->chosen, 0) << "a voice that is neither on the card nor essential starts unchecked";
    // Soft2 is the key that asks the download question further down; with no row checked it must
    // leave the list on top.
    list->handleCommand(ENKey_Soft2);
    EXPECT_EQ(screen_.top(), list) << "nothing chosen, nothing to ask";

    list->resultPane.container().setSelectedItem(0);
    // Enter on a voice row switches its check mark instead of opening a page, as it does for a
    // product in the catalogue.
    list->handleCommand(ENKey_Enter);
    EXPECT_EQ(static_cast<StoreRowItem*>(list->resultItems[0])->chosen, 1);
    list->handleCommand(ENKey_Soft2);
    ASSERT_EQ(topName(), "OptionPane") << "the download question";
    screen_.top()->handleCommand(ENKey_Soft2);
    EXPECT_EQ(screen_.top(), list);
}

// Each row shows the flag of its language, fetched once into the icon folder
// as "<size>_<flag>"; a flag the service lacks leaves its row without one.
// The flags go with the list.
TEST_F(StoreScreens, VoiceRowsShowTheirFlagsWhileTheListShows) {
    OnlineContent* online = content(true);
    auto* list = new NetVoiceListDialog(context(), online);
    screen_.show(list);
    // Reads the row's path afresh on each call, since the flags arrive while the test waits.
    auto picture = [&](size_t row) { return static_cast<StoreRowItem*>(list->resultItems[row])->imagePath; };
    // The third flag is asked for too, though the service has none; that
    // request may come after the other two rows show their flags.
    ASSERT_TRUE(tickUntil([&] {
        return list->loaded() && list->resultItems.size() == 3 && !picture(0).empty() && !picture(1).empty() &&
               flagQueries().size() >= 3;
    }));
    // The wait above ends at three or more requests; this count must be exactly three, which also
    // shows that no flag was asked for twice.
    const std::vector<std::string> asked = flagQueries();
    ASSERT_EQ(asked.size(), 3u);
    // Takes the size out of the path, so the test does not fix it: "/flags/" is 7 characters long,
    // and for "/flags/32/DE.png" the next slash is at 9, which leaves the two characters "32".
    const std::string size = asked[0].substr(7, asked[0].find('/', 7) - 7);
    EXPECT_EQ(asked, (std::vector<std::string>{"/flags/" + size + "/DE.png", "/flags/" + size + "/en.png",
                                               "/flags/" + size + "/fr.png"}));
    EXPECT_EQ(picture(0), dir.file(size + "_DE.png"));
    EXPECT_EQ(picture(1), dir.file(size + "_en.png"));
    EXPECT_EQ(picture(2), "") << "no flag from the service";
    // Filtering down to one row and back brings the other rows in again, and these must use the
    // flags already fetched.
    list->startSearch("Deutsch");
    list->startSearch("");
    screen_.tick();
    EXPECT_EQ(flagQueries().size(), 3u) << "a flag is fetched once";
    // The files stay as long as the list shows, so it has to be destroyed before their absence is
    // checked.
    screen_.destroyAll();
    EXPECT_FALSE(std::filesystem::exists(dir.file(size + "_DE.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.file(size + "_en.png")));
}

// A host that records the program's end and its restart message.
struct EndingHost : test::FakeStoreHost {
    // Counts instead of setting a flag, so a test that ends the program twice can check both
    // times.
    void closeProgram() override { ++closed; }
    void showRestartMessage(const std::string& reason) override { restartReason = reason; }
    int closed = 0;
    std::string restartReason;
};

// The first start asks before it connects, then for the English texts and
// the voices of the locale: the voice whose flag names it (letter case
// aside) is picked, its language offered, and one new voice may be picked
// beside it. Declining to connect or confirming the cancel ends the program.
TEST_F(StoreScreens, FirstStartAsksToConnectPicksTheLocalesVoiceAndOneMore) {
    // Local to the test, while the screen belongs to the fixture and lives longer. The dialogs
    // hold on to this host, which is why destroyAll() comes before the test returns.
    EndingHost ending;
    OnlineContent* online = content(true);
    auto* list =
        new NetVoiceListDialog(StoreContext{ending, screen_}, online, NetVoiceListDialog::kModeFirstStart, "de");
    screen_.show(list);
    ASSERT_EQ(topName(), "OptionPane") << "the connect question";
    EXPECT_EQ(list->pendingQuestion(), NetVoiceListDialog::kConnectQuestion);
    EXPECT_TRUE(voiceQueries().empty()) << "nothing is asked before Yes";
    screen_.top()->handleCommand(ENKey_Soft1);
    // The connect question was an OptionPane too, so the pane's name alone would not show that the
    // answer is in; the list must also be loaded.
    ASSERT_TRUE(tickUntil([&] { return topName() == "OptionPane" && list->loaded(); })) << "the language question";
    // One request carries both the language of the texts, which is English whatever the locale,
    // and the locale whose voice is wanted.
    ASSERT_EQ(voiceQueries().size(), 1u);
    EXPECT_NE(voiceQueries()[0].find("lang=en"), std::string::npos) << voiceQueries()[0];
    EXPECT_NE(voiceQueries()[0].find("locale=de"), std::string::npos) << voiceQueries()[0];
    EXPECT_EQ(list->pendingQuestion(), NetVoiceListDialog::kLanguageQuestion);
    auto* pane = dynamic_cast<OptionPane*>(screen_.top());
    ASSERT_NE(pane, nullptr);
    EXPECT_NE(pane->messageText().find("Deutsch"), std::string::npos) << pane->messageText();
    EXPECT_TRUE(flagQueries().empty()) << "the flags wait for the answer";

    // No keeps the list, with the matched voice unchecked: the user picks.
    screen_.top()->handleCommand(ENKey_Soft2);
    ASSERT_EQ(screen_.top(), list);
    ASSERT_TRUE(tickUntil([&] { return flagQueries().size() == 3; }));
    // Writes the rows as one string, "+" after a checked title and "-" after an unchecked one, so
    // order and choice are compared together.
    auto chosen = [&] {
        std::string rows;
        for (ListItem* item : list->resultItems) {
            auto* row = static_cast<StoreRowItem*>(item);
            rows += row->title.value_or("") + (row->chosen ? "+" : "-") + " ";
        }
        return rows;
    };
    EXPECT_EQ(chosen(), "Deutsch (Anna)- English (Kate)- Français (Léa)- ");
    // Checks the English voice and then the French one. The second choice takes the place of the
    // first, so just the French row ends with "+".
    for (int row : {1, 2}) {
        list->resultPane.container().setSelectedItem(row);
        list->handleCommand(ENKey_Enter);
    }
    EXPECT_EQ(chosen(), "Deutsch (Anna)- English (Kate)- Français (Léa)+ ") << "a second new voice unchecks the first";

    // Cancel asks first; No stays, Yes ends the program.
    list->handleCommand(ENKey_Soft1);
    // The question is read from the list, since its panes share one class name and cannot be told
    // apart by topName().
    ASSERT_EQ(list->pendingQuestion(), NetVoiceListDialog::kCancelQuestion);
    screen_.top()->handleCommand(ENKey_Soft2);
    EXPECT_EQ(ending.closed, 0);
    list->handleCommand(ENKey_Soft1);
    screen_.top()->handleCommand(ENKey_Soft1);
    EXPECT_EQ(ending.closed, 1);

    // A lost connection at the first start asks for a restart.
    list->onConnectionEvent(kEventConnectionError);
    EXPECT_EQ(ending.restartReason, "Please configure your internet connection!<br>");
    screen_.destroyAll();
}

// Soft2 is No at the connect question. It must end the program at once, without a request having
// gone out.
TEST_F(StoreScreens, DecliningTheFirstStartsConnectionEndsTheProgram) {
    EndingHost ending;
    auto* list =
        new NetVoiceListDialog(StoreContext{ending, screen_}, content(true), NetVoiceListDialog::kModeFirstStart, "de");
    screen_.show(list);
    ASSERT_EQ(topName(), "OptionPane");
    screen_.top()->handleCommand(ENKey_Soft2);
    EXPECT_EQ(ending.closed, 1);
    EXPECT_TRUE(voiceQueries().empty());
    screen_.destroyAll();
}

// The program update asks before it connects and before it downloads; No
// to either ends the program. A download declined leaves the "reinstall"
// mark in the update list once the engine goes, for the next start.
TEST_F(StoreScreens, ProgramUpdateEndsTheProgramOnNoAndMarksADeclinedDownload) {
    EndingHost ending;
    OnlineContent* online = content(true);
    // Asked for now because the manager goes with the content, and the file is read after that.
    const std::string list = online->updateManager()->listFile();
    screen_.show(UpdateDialog::openProgramUpdate(StoreContext{ending, screen_}, online));
    ASSERT_EQ(topName(), "OptionPane") << "the connect question";
    screen_.top()->handleCommand(ENKey_Soft2);
    EXPECT_EQ(ending.closed, 1);
    // Clears the first dialog away so that the second attempt starts from an empty screen; the
    // content and the host's count carry over.
    screen_.destroyAll();

    screen_.show(UpdateDialog::openProgramUpdate(StoreContext{ending, screen_}, online));
    screen_.top()->handleCommand(ENKey_Soft1);
    ASSERT_TRUE(tickUntil([&] { return topName() == "OptionPane"; })) << "the download question";
    auto* pane = dynamic_cast<OptionPane*>(screen_.top());
    ASSERT_NE(pane, nullptr);
    // The 5 comes from the size in the server's update list, not from a file already fetched.
    EXPECT_EQ(pane->messageText(), "You are about to download 5 bytes!<br><br>Are you sure?");
    screen_.top()->handleCommand(ENKey_Soft2);
    EXPECT_EQ(ending.closed, 2);
    screen_.destroyAll();
    // The dialogs are destroyed first because they use the content. The mark is written as the
    // content goes, so reading the file before this line would be too early.
    content_.reset();
    EXPECT_EQ(test::fileBytes(list), "reinstall");
    EXPECT_FALSE(std::filesystem::exists(dir.file("Korvel/voices/alps.txt")));
}

TEST_F(StoreScreens, OfflineTheListsSayThatAndGo) {
    OnlineContent* offline = content(false);
    ASSERT_FALSE(offline->online());
    auto* root = new test::ProbeDialog("Root");
    screen_.show(root);
    // Both lists are built before the first one is shown. The casts give them one common type,
    // which the braced list needs.
    for (UIDialog* list :
         {static_cast<UIDialog*>(new StoreListDialog(context(), offline, 0, StoreListDialog::kModeCatalogue)),
          static_cast<UIDialog*>(new NetVoiceListDialog(context(), offline))}) {
        screen_.show(list);
        // The message comes up on showing the list, without a tick, since there is no answer to
        // wait for.
        ASSERT_EQ(topName(), "OptionPane");
        screen_.top()->handleCommand(ENKey_Enter);
        EXPECT_EQ(screen_.top(), root) << "the message's OK closes the list";
    }
}

}  // namespace
}  // namespace korvel
