// The community screens against a scripted community service on this
// machine: the registration steps and their account requests, the browser's
// delayed list request, its rows of the user's own categories, the download
// question and the vote pane; and offline, screens that say so.
#include "community/CommunityClient.h"
#include "core/events/AppEvents.h"
#include "core/threading/WindowTimer.h"
#include "fakes/FakeCommunityHost.h"
#include "favourites/FavouritesDB.h"
#include "screens/community/CommunityDialog.h"
#include "screens/community/CommunityHost.h"
#include "screens/community/CommunityRegistrationDialog.h"
#include "screens/community/CommunityRegistrationInfoDialog.h"
#include "screens/community/CommunityVoteDialog.h"
#include "storage/DBManager.h"
#include "storage/SettingsStore.h"
#include "storage/UserSchema.h"
#include "support/FakeClock.h"
#include "support/HttpTestServer.h"
#include "support/TestMessageLoop.h"
#include "ui/KeyCodes.h"
#include "ui/PointerEvent.h"
#include "ui/TestScreen.h"
#include "ui/UiFixtures.h"
#include "ui/panes/OptionPane.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace korvel {
namespace {

// The same moment as lastUpdate in the scripted list answer, so a category stored with it matches
// the one the service lists.
constexpr uint32_t kPublished = 1700000000;

// The client and the store of the test; the country list is a probe
// screen, and the country with its code what the test sets.
class Host : public test::FakeCommunityHost {
public:
    CommunityClient* client() override { return client_; }
    uint16_t currentCountry() override { return country_; }
    // Only country 7 has a code. The starting country 5 gives an empty one, which lets a test tell
    // a request made before the choice from one made after it.
    std::string countryCode(uint16_t country) override { return country == 7 ? "AND" : ""; }
    UIDialog* createCountryChooser() override { return new test::ProbeDialog("Countries"); }
    FavouritesDB* favourites() override { return store_; }

    // Neither pointer is owned. The fixture sets them and must point client_ at the new client
    // whenever it makes one.
    CommunityClient* client_ = nullptr;
    FavouritesDB* store_ = nullptr;
    uint16_t country_ = 5;
};

// Runs the dialogs against a real client, database and local HTTP server, with a fake clock
// driving the timers. A test first calls makeClient, then shows a dialog, and uses until or after
// to let time pass. The server records each request and answers from a table that a test may
// change beforehand.
class CommunityScreens : public test::UiTest {
protected:
    void SetUp() override {
        test::UiTest::SetUp();
        loadTexts({{29, "Connection error"},
                   {302, "Download %s?"},
                   {314, "Refused"},
                   {315, "Passwords differ"},
                   {327, "No password"},
                   {328, "No nickname"},
                   {329, "Choose a nickname"},
                   {334, "Own category"},
                   {590, "Offline"}});
        bool created = false;
        // The user tables and the settings table have to exist before the favourites store and the
        // client are set up on this database.
        ASSERT_EQ(UserSchema(db).open(dir.file("KorvelDB"), created), 0);
        ASSERT_EQ(SettingsStore::createSettingsTable(&db), 0);
        FavouritesSetup setup;
        setup.dataFolder = dir.path().string() + "/";
        store = std::make_unique<FavouritesDB>(db, std::move(setup));
        ASSERT_TRUE(CommunityClient::prepareDatabase(db));
        community.store_ = store.get();
        setAppTimer(&timer);
        timer.start();
        // The defaults describe a nickname that is free, an account created with id 4712, and a
        // list of one category, 901, published by user 77. Tests override single entries.
        answers["check"] = "<sr><ck><pbxs>0</pbxs></ck></sr>";
        answers["create"] = "<sr><ct><pb>1,0,4712</pb></ct></sr>";
        answers["list"] =
            "<sr><Folder sid='901' lastUpdate='1700000000'><name>Museums</name>"
            "<Publisher><name>Anna</name><id>77</id></Publisher></Folder></sr>";
    }

    void TearDown() override {
        // Dialogs go first, since they reach the client through the host; the client goes before
        // the timer is taken away.
        screen.destroyAll();
        client.reset();
        setAppTimer(nullptr);
        test::UiTest::TearDown();
    }

    void makeClient(bool online) {
        CommunitySetup setup;
        // An empty service address is what makes the client offline.
        setup.serviceAddress = online ? server.url("") : std::string();
        setup.digestKey = "shared";
        setup.deviceId = "device";
        setup.dataFolder = dir.path().string();
        client = std::make_unique<CommunityClient>(&db, store.get(), std::move(setup));
        community.client_ = client.get();
    }

    // Moves the fake clock on in 10 ms steps, ticking timers and screen;
    // real time passes too, for the HTTP worker.
    bool until(const std::function<bool()>& done, int steps = 1000) {
        // The condition is tested before time moves, so one that already holds costs no time. The
        // default 1000 steps allow 10 seconds of fake time and at least 2 seconds of real time.
        for (int i = 0; i < steps; ++i) {
            if (done()) {
                return true;
            }
            clock.advance(10);
            timer.tick();
            screen.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    void after(int ms) {
        // Only timers are ticked here, with no real waiting. A test that wants to see whether a
        // request reached the server has to sleep or call until afterwards.
        for (int t = 0; t < ms; t += 10) {
            clock.advance(10);
            timer.tick();
        }
    }

    void type(UIDialog* dialog, const std::string& text) {
        for (char c : text) {
            dialog->handleEvent(kEventKindKeyDown, c);
            dialog->handleEvent(kEventKindKeyUp, c);
        }
    }

    std::vector<std::string> paths() {
        // The server's handler appends to the same list, so it is copied under the lock and
        // callers work on the copy.
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        for (const test::HttpTestRequest& r : seen) {
            out.push_back(r.path);
        }
        return out;
    }
    size_t count(const std::string& path) {
        const std::vector<std::string> all = paths();
        return size_t(std::count(all.begin(), all.end(), path));
    }

    CommunityContext context() { return {community, screen}; }

    std::string topName() { return screen.top() != nullptr ? screen.top()->getClassName() : ""; }
    std::string paneText() {
        // Returns an empty text when the top screen is no option pane, so comparing it with a
        // message checks both the kind of screen and its words.
        auto* pane = dynamic_cast<OptionPane*>(screen.top());
        return pane != nullptr ? pane->messageText() : "";
    }

    // A category of the user's own, published as server id 901, last
    // changed `changedAfter` seconds after its publication.
    void ownCategory(uint32_t changedAfter) {
        CategoryRecord category;
        category.name = "Museums";
        category.groupId = FavouritesDB::kUserGroup;
        // The category must be saved first, because the community record and the update below
        // refer to it by its id.
        ASSERT_TRUE(store->saveCategory(category, false, false));
        ASSERT_TRUE(store->upsertCommunityItem(1, category.categoryId, 901, 77, "Anna", 0, false, kPublished, 0));
        // Writes the change time directly, so that the test and not the moment of saving decides
        // how old the publication is.
        ASSERT_EQ(db.directQuery("UPDATE categories SET last_change = " + std::to_string(kPublished + changedAfter) +
                                 " WHERE categoryId = " + std::to_string(category.categoryId) + ";"),
                  0);
        // 77 is also the publisher id in the list answer, which makes the listed category the
        // user's own.
        client->account().setAccountId(77);
        client->account().setUserName("anna");
        client->account().setPassword("secret");
    }

    // The handler of the server uses the lock, the list and the answers, so they are declared
    // before it: members are destroyed in reverse order, and the server must go while these still
    // exist.
    std::mutex mutex;
    std::vector<test::HttpTestRequest> seen;
    std::map<std::string, std::string> answers;
    test::HttpTestServer server{[this](const test::HttpTestRequest& request) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(request);
        test::HttpTestResponse response;
        // The first word after the prefix selects the answer: "/community/list/" leaves "list/",
        // which is looked up as "list". A command without an entry gets an empty body.
        const std::string command = request.path.substr(std::string("/community/").size());
        const auto found = answers.find(command.substr(0, command.find('/')));
        response.body = found != answers.end() ? found->second : std::string();
        return response;
    }};
    DBManager db;
    std::unique_ptr<FavouritesDB> store;
    std::unique_ptr<CommunityClient> client;
    Host community;
    test::FakeClock clock;
    test::TestMessageLoop loop;
    WindowTimer timer{&loop};
    test::TestScreen screen{800, 480};
};

TEST_F(CommunityScreens, AnExistingNicknameLogsInANewOneCreatesAnAccount) {
    struct Case {
        const char* checkAnswer;
        const char* accountRequest;
        uint32_t accountId;
    };
    // Both flows begin with the same steps and differ in the last request: a known nickname ends
    // in a login check, a new one in the creation of an account. The id expected in the store
    // comes from the matching answer, 4711 from "check" and 4712 from "create".
    const Case cases[] = {
        // The service answers the login check at the same address.
        {"<sr><ck><pbxs>1</pbxs><ua>1,1,0,4711</ua></ck></sr>", "<ck><ua>", 4711},
        {"<sr><ck><pbxs>0</pbxs></ck></sr>", "<ct><pb>", 4712},
    };
    for (const Case& c : cases) {
        makeClient(true);
        answers["check"] = c.checkAnswer;
        auto* root = new test::ProbeDialog("Root");
        screen.show(root);
        auto* nickname =
            new CommunityRegistrationDialog(context(), 1, CommunityRegistrationDialog::kNickname, {}, root);
        screen.show(nickname);
        type(nickname, "anna");
        nickname->handleCommand(ENKey_Soft2);
        EXPECT_EQ(topName(), "OptionPane") << "the waiting pane";
        ASSERT_TRUE(until([&] { return topName() != "OptionPane" || nickname->answered(); }));
        // A nickname that exists brings up a question first, and Soft1 confirms it. A new one goes
        // on to the password without that pane.
        if (nickname->exists()) {
            ASSERT_TRUE(until([&] { return topName() == "OptionPane"; })) << "whether the nickname is the user's";
            screen.top()->handleCommand(ENKey_Soft1);
        }
        ASSERT_TRUE(until([&] {
            auto* top = dynamic_cast<CommunityRegistrationDialog*>(screen.top());
            return top != nullptr && top->step() == CommunityRegistrationDialog::kPassword;
        })) << topName();
        // The password is entered twice, once at its own step and once to confirm it. The top
        // screen is fetched anew each time because the confirmation is a different dialog.
        type(screen.top(), "secret");
        screen.top()->handleCommand(ENKey_Soft2);
        type(screen.top(), "secret");
        screen.top()->handleCommand(ENKey_Soft2);
        ASSERT_TRUE(until([&] {
            auto* info = dynamic_cast<CommunityRegistrationInfoDialog*>(screen.top());
            return info != nullptr && info->mode() == CommunityRegistrationInfoDialog::kModeResult;
        })) << topName();
        // Copied under the lock. Once the result screen shows, the last request seen is the one
        // that logged in or created the account.
        const test::HttpTestRequest last = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return seen.back();
        }();
        EXPECT_NE(last.body.find(c.accountRequest), std::string::npos) << last.body;
        // A separate account object loads from the database, so this checks what was stored and
        // not what the client holds in memory.
        CommunityAccount stored(&db);
        ASSERT_TRUE(stored.load());
        EXPECT_EQ(stored.accountId(), c.accountId);
        // The name was typed as "anna"; it is stored with a capital first letter.
        EXPECT_EQ(stored.userName(), "Anna");
        screen.top()->handleCommand(ENKey_Soft2);
        EXPECT_EQ(screen.top(), root) << "the end goes back to where the registration started";
        screen.destroyAll();
        client.reset();
    }
}

TEST_F(CommunityScreens, EmptyTextsAndADifferentConfirmationAreRefused) {
    makeClient(true);
    struct Case {
        int kind;
        int step;
        // Text handed over from the step before; at the confirmation step it is the password that
        // the typed text must equal.
        const char* first;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {1, CommunityRegistrationDialog::kNickname, "", "", "Choose a nickname"},
        {2, CommunityRegistrationDialog::kNicknameExisting, "", "", "No nickname"},
        {1, CommunityRegistrationDialog::kPassword, "", "", "No password"},
        {1, CommunityRegistrationDialog::kConfirmation, "Secret", "", "No password"},
        // Typed text is lower case: another letter case is another password.
        {1, CommunityRegistrationDialog::kConfirmation, "Secret", "secret", "Passwords differ"},
    };
    for (const Case& c : cases) {
        auto* dialog = new CommunityRegistrationDialog(context(), c.kind, c.step, c.first, nullptr);
        screen.show(dialog);
        type(dialog, c.typed);
        dialog->handleCommand(ENKey_Soft2);
        EXPECT_EQ(paneText(), c.message) << c.step << " " << c.typed;
        screen.destroyAll();
    }
    // The texts are checked on the device, so a refused entry never reaches the service.
    EXPECT_TRUE(paths().empty());
}

TEST_F(CommunityScreens, ARefusedLoginGoesBackToThePasswordStep) {
    makeClient(true);
    answers["check"] = "<sr><ck><ua>0,0,0,0</ua></ck></sr>";
    // The test starts at the password step, so the name that the nickname step would have supplied
    // is set by hand.
    client->account().setUserName("anna");
    auto* password = new CommunityRegistrationDialog(context(), 2, CommunityRegistrationDialog::kPassword, {}, nullptr);
    screen.show(password);
    type(password, "wrong");
    password->handleCommand(ENKey_Soft2);
    type(screen.top(), "wrong");
    screen.top()->handleCommand(ENKey_Soft2);
    ASSERT_TRUE(until([&] { return paneText() == "Refused"; })) << topName();
    screen.top()->handleCommand(ENKey_Soft1);
    // Closing the message also leaves the confirmation behind: the first password dialog, the same
    // object as before, is on top again.
    EXPECT_EQ(screen.top(), password);
    CommunityAccount stored(&db);
    // Either outcome is accepted: no stored account at all, or one whose id is still 0.
    EXPECT_FALSE(stored.load() && stored.accountId() != 0) << "nothing is stored after a refusal";
}

TEST_F(CommunityScreens, TypingQuicklySendsOneListRequestAfterTheLastKey) {
    makeClient(true);
    auto* dialog = new CommunityDialog(context());
    screen.show(dialog);
    ASSERT_TRUE(until([&] { return count("/community/list/") == 1; })) << "the first activation asks once";
    // Each text restarts the delay. After the loop 600 ms of fake time have passed since "m" but
    // only 200 ms since "mus", so no request may be out yet.
    for (const char* text : {"m", "mu", "mus"}) {
        dialog->startSearch(text);
        after(200);
    }
    // Real time, not fake: a request sent too early needs a moment to arrive before the count can
    // show it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(count("/community/list/"), 1u) << "nothing while the keys come";
    after(300);
    ASSERT_TRUE(until([&] { return count("/community/list/") == 2; }, 300));
    // Waits again so that a second, surplus request would have time to show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(count("/community/list/"), 2u);
}

// The right soft key opens the program's country list; once it goes, the
// list is asked for the country picked there.
TEST_F(CommunityScreens, TheCountryKeyOpensTheCountryListAndThePickedCountryIsListed) {
    makeClient(true);
    auto* dialog = new CommunityDialog(context());
    screen.show(dialog);
    ASSERT_TRUE(until([&] { return count("/community/list/") == 1; }));
    dialog->handleCommand(ENKey_Soft2);
    ASSERT_EQ(topName(), "Countries");
    // The country is changed before the list closes, because the browser asks for its new list
    // when that screen goes.
    community.country_ = 7;
    screen.close(screen.top(), false);
    ASSERT_TRUE(until([&] { return count("/community/list/") == 2; }));
    // Held to the end of the test, since the recorded requests are read in place here and not
    // through a copy.
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(seen.front().body.find("<ctry>AND</ctry>"), std::string::npos) << seen.front().body;
    EXPECT_NE(seen.back().body.find("<ctry>AND</ctry>"), std::string::npos) << seen.back().body;
}

TEST_F(CommunityScreens, AFailedOrAbortedConnectionEndsTheWaitAndTheDelayedRequest) {
    makeClient(true);
    auto* dialog = new CommunityDialog(context());
    screen.show(dialog);
    ASSERT_TRUE(until([&] { return count("/community/list/") == 1; }));
    for (int event : {kEventConnectionError, kEventAbortConnection}) {
        SCOPED_TRACE(event);
        // A new search puts the delayed request back in place for each event, so both kinds of
        // failure are tested on a request that is still waiting.
        dialog->startSearch("mu");
        ASSERT_TRUE(dialog->listPending());
        dialog->onConnectionEvent(event);
        EXPECT_FALSE(dialog->listPending());
        EXPECT_TRUE(dialog->searchFinished());
    }
    // By now the delay would have run out, had the request still been waiting; the sleep then
    // gives it time to reach the server.
    after(600);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(count("/community/list/"), 1u) << "the delayed request never went";
}

TEST_F(CommunityScreens, TheUsersOwnCategoryIsUpToDateWithinTwoMinutesOfItsPublication) {
    // The two values lie on either side of the limit of 120 seconds: 100 counts as up to date, 200
    // does not.
    for (uint32_t changedAfter : {100u, 200u}) {
        makeClient(true);
        ownCategory(changedAfter);
        auto* dialog = new CommunityDialog(context());
        screen.show(dialog);
        ASSERT_TRUE(until([&] { return dialog->resultItems.size() == 1; }));
        const CommunityDialog::Entry entry = dialog->entries().at(0);
        EXPECT_TRUE(entry.mine);
        EXPECT_TRUE(entry.localAndMine);
        EXPECT_EQ(entry.upToDate, changedAfter <= 120) << changedAfter;

        // Enter acts on the selected row, so one has to be selected first.
        dialog->resultPane.container().setSelectedItem(0);
        dialog->handleCommand(ENKey_Enter);
        ASSERT_EQ(topName(), "PopupMenu") << "a category on the device offers its actions";
        screen.top()->itemChosen(CommunityDialog::kActionVote);
        EXPECT_EQ(paneText(), "Own category");
        // The vote is refused on the device with a message, and the service is not asked.
        EXPECT_EQ(count("/community/vote/"), 0u);
        screen.destroyAll();
        client.reset();
        // The next round saves the same name under the same server id, so both records are removed
        // to let it start from an empty store.
        ASSERT_EQ(db.directQuery("DELETE FROM categories WHERE categoryName = 'Museums';"), 0);
        ASSERT_EQ(db.directQuery("DELETE FROM communities_items_info;"), 0);
    }
}

TEST_F(CommunityScreens, NoToTheDownloadQuestionSendsNothing) {
    makeClient(true);
    auto* dialog = new CommunityDialog(context());
    screen.show(dialog);
    ASSERT_TRUE(until([&] { return dialog->resultItems.size() == 1; }));
    dialog->resultPane.container().setSelectedItem(0);
    // Nothing is stored on the device in this test, so Enter leads to the download question and
    // not to the menu of actions. The name in the question comes from the list answer.
    dialog->handleCommand(ENKey_Enter);
    EXPECT_EQ(paneText(), "Download Museums?");
    EXPECT_EQ(dialog->state(), CommunityDialog::kDownloadRequested);
    // Soft2 is the "no" of the pane; it must also bring the browser back to idle, not just close
    // the question.
    screen.top()->handleCommand(ENKey_Soft2);
    EXPECT_EQ(screen.top(), dialog);
    EXPECT_EQ(dialog->state(), CommunityDialog::kIdle);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(count("/community/get/"), 0u);
}

TEST_F(CommunityScreens, VoteStarsByPointerAndKeysStayWithinOneToFive) {
    struct Case {
        int initial;
        std::vector<int> keys;
        int star;  // touched after the keys, 0 for none
        int expected;
    };
    // A starting rating of 0 is raised to 1, and keys stop at the ends: Right at 5 stays 5, Left
    // at 1 stays 1. From 2, two presses of Right give 4. A touch sets the rating directly.
    const Case cases[] = {
        {0, {}, 0, 1}, {5, {ENKey_Right}, 0, 5}, {1, {ENKey_Left}, 0, 1}, {2, {ENKey_Right, ENKey_Right}, 0, 4},
        {1, {}, 4, 4},
    };
    for (const Case& c : cases) {
        auto* root = new test::ProbeDialog("Root");
        screen.show(root);
        uint32_t handed = 0;
        auto* pane = new CommunityVoteDialog(
            screen, 901, [&](UIDialog*, uint32_t, uint32_t rating) { handed = rating; }, c.initial);
        screen.show(pane);
        for (int key : c.keys) {
            pane->handleCommand(key);
        }
        if (c.star != 0) {
            // Stars are indexed from 0, so the fourth star is star(3); the press lands in the
            // middle of its box.
            const Rect& star = pane->star(c.star - 1);
            PointerEvent press{};
            press.x = (star.left + star.right) / 2;
            press.y = (star.top + star.bottom) / 2;
            pane->handlePointer(kPointerPress, press);
        }
        EXPECT_EQ(pane->rating(), c.expected);
        // Soft1 both hands over the rating and closes the pane, which is why the root is on top
        // afterwards.
        pane->handleCommand(ENKey_Soft1);
        EXPECT_EQ(handed, uint32_t(c.expected)) << "the rating goes to the screen beneath";
        EXPECT_EQ(screen.top(), root);
        screen.destroyAll();
    }
}

TEST_F(CommunityScreens, OfflineTheScreensSaySoAndSendNothing) {
    makeClient(false);
    auto* dialog = new CommunityDialog(context());
    screen.show(dialog);
    EXPECT_EQ(paneText(), "Offline");
    screen.top()->handleCommand(ENKey_Soft1);
    EXPECT_EQ(screen.top(), nullptr) << "the browser goes with the message";

    auto* intro = CommunityRegistrationInfoDialog::create(context());
    screen.show(intro);
    // The introduction itself opens offline; the message comes only when the user tries to go on.
    intro->handleCommand(ENKey_Soft2);
    EXPECT_EQ(paneText(), "Offline");
    EXPECT_TRUE(paths().empty());
}

}  // namespace
}  // namespace korvel
