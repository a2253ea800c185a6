// The online search screens against a real HTTP service: the provider the
// settings name (else the default one), one query once the typed text has
// rested 1.5 s (fake clock), the places found as rows, the provider chosen
// from the list kept in both settings and named in the header, and the
// screen that says so when the program is offline.
#include "content/SearchProviderClient.h"
#include "core/config/AppEnvironment.h"
#include "fakes/FakePoiHost.h"
#include "fakes/FakeSearchHost.h"
#include "screens/poi/OnlineSearchListDialog.h"
#include "screens/poi/OnlineSearchProvidersListDialog.h"
#include "screens/poi/PoiHost.h"
#include "screens/search/SearchHost.h"
#include "screens/search/SearchService.h"
#include "support/FakeClock.h"
#include "support/HttpTestServer.h"
#include "support/hosts/TestHosts.h"
#include "ui/KeyCodes.h"
#include "ui/TestScreen.h"
#include "ui/UiFixtures.h"
#include "ui/panes/OptionPane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace korvel {
namespace {

// Drives the online search dialogs against an in-process HTTP server with canned XML answers and
// checks what was asked, what is listed and which provider stays chosen. The fixture points the
// client at the server and hands client and worker to a host object, through which the dialogs
// reach them and in which a chosen provider is kept. The typing pause follows a fake clock that a
// test moves by hand, while replies arrive in real time. A test therefore advances the clock first
// and then polls, ticking the dialog until its rows appear.
bool waitUntil(const std::function<bool()>& done) {
    // Counts sleeps, not elapsed time: 10000 / 5 allows 2000 rounds, so it gives up after ten
    // seconds or somewhat more.
    for (int waited = 0; waited < 10000 && !done(); waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asks once more, so a condition met during the last sleep still counts. On success the
    // predicate has run at least twice and must stay true when repeated.
    return done();
}

class Service {
public:
    // Hands out a copy made under the lock, so a test can inspect it while the server may still
    // append.
    std::vector<std::string> requests() {
        std::lock_guard guard(mutex_);
        return requests_;
    }

    test::HttpTestServer server{[this](const test::HttpTestRequest& request) {
        {
            std::lock_guard guard(mutex_);
            // Path and body are joined by one space; a test that includes the space in its prefix
            // matches the whole path.
            requests_.push_back(request.path + " " + request.body);
        }
        test::HttpTestResponse response;
        // Every path but the provider list gets the same place, so a reply does not show which
        // path was asked; the recorded requests do.
        response.body = request.path == "/rovu/search/providers"
                            ? "<search_providers><search_provider codename='castles'><name><![CDATA[Castle guide]]>"
                              "</name></search_provider></search_providers>"
                            : "<results><result><title><![CDATA[Schloss Vaduz]]></title><latitude><![CDATA[47.1399]]>"
                              "</latitude><longitude><![CDATA[9.524]]></longitude></result></results>";
        return response;
    }};

private:
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

struct Hosts : test::FakeSearchHost, test::FakePoiHost {
    SearchService* worker() override { return searchWorker; }
    SearchProviderClient* onlineSearch() override { return client; }
    MapPoint poiReference() override { return {5714400, 28283940}; }
    OnlineProviderChoice chosenProvider() override { return chosen; }
    void chooseProvider(const OnlineProviderChoice& provider) override { chosen = provider; }

    SearchService* searchWorker = nullptr;
    SearchProviderClient* client = nullptr;
    OnlineProviderChoice chosen;
};

struct OnlineSearchTest : test::UiTest {
    void SetUp() override {
        test::UiTest::SetUp();
        loadTexts({{18, "Find"}, {590, "The online services are not available."}});
        worker.setEngines(&engines);
        hosts.searchWorker = &worker;
        hosts.client = &client;
        setSearchWorker(&worker);
        screen.show(new test::ProbeDialog("MapDialog"));
    }
    // The dialogs go first, while the worker and client they were given still exist; the worker
    // stops before the members it uses are destroyed.
    void TearDown() override {
        screen.destroyAll();
        setSearchWorker(nullptr);
        worker.stop();
        test::UiTest::TearDown();
    }
    // Ticks the screen on top until it lists a row.
    bool rowsArrive(AddressSearchDialog& dialog) {
        return waitUntil([&] {
            dialog.onTick();
            return !dialog.entries().empty();
        });
    }

    test::FakeClock clock;
    Service service;
    RequestParameters request{"PNA", "d", "Oem", "Korvel", "10.1.15"};
    // Needs the server's URL and keeps to the declaration order: service and request must stand
    // above it, as registry and worker must above engines.
    SearchProviderClient client{service.server.url(""), &request};
    Hosts hosts;
    test::FakeFavouritesHost favourites;
    AppEnvironment environment;
    MapRegistry registry{environment};
    SearchService worker;
    SearchEngines engines{registry, worker.abortFlag()};
    test::TestScreen screen{800, 480};
};

TEST_F(OnlineSearchTest, OneQueryToTheDefaultProviderOnceTheTextRests) {
    auto* dialog =
        new OnlineSearchListDialog({hosts, screen}, {hosts, favourites, screen}, AddressSearchDialog::kShowMode);
    screen.show(dialog);
    EXPECT_EQ(client.providerCode(), "default");
    EXPECT_EQ(dialog->editBox.field.hint, "") << "no provider name without the settings";
    for (char letter : std::string("Vaduz")) {
        dialog->handleEvent(kEventKindKeyDown, letter);
        dialog->handleEvent(kEventKindKeyUp, letter);
        clock.advance(300);
        dialog->onTick();
    }
    // The last letter is already 300 ms old, so this makes 1499 ms of rest and the next step
    // exactly 1500. Measured from the first letter the pause would long be over, so each letter
    // must restart it.
    clock.advance(1199);
    dialog->onTick();
    EXPECT_TRUE(dialog->queryPending());
    EXPECT_TRUE(service.requests().empty());
    clock.advance(1);
    dialog->onTick();
    ASSERT_TRUE(rowsArrive(*dialog));
    const std::vector<std::string> requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    // rfind with position 0 tests for a prefix.
    EXPECT_EQ(requests[0].rfind("/rovu/search/provider/default/query ", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("query=Vaduz"), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("latitude=47.1"), std::string::npos) << requests[0];
    ASSERT_EQ(dialog->results().size(), 1u);
    EXPECT_EQ(dialog->entries()[0].name, "Schloss Vaduz");
}

TEST_F(OnlineSearchTest, AChosenProviderIsKeptAndNamesTheHeader) {
    auto* results =
        new OnlineSearchListDialog({hosts, screen}, {hosts, favourites, screen}, AddressSearchDialog::kShowMode);
    screen.show(results);
    results->handleCommand(ENKey_Soft4);
    auto* providers = dynamic_cast<OnlineSearchProvidersListDialog*>(screen.top());
    ASSERT_NE(providers, nullptr);
    ASSERT_TRUE(rowsArrive(*providers));
    // Takes the selected row, the only provider the service lists, and returns to the same results
    // dialog.
    providers->handleCommand(ENKey_Soft2);
    EXPECT_EQ(screen.top(), results);
    EXPECT_EQ(hosts.chosen.codeName, "castles");
    EXPECT_EQ(hosts.chosen.name, "Castle guide");
    EXPECT_EQ(client.providerCode(), "castles");
    EXPECT_EQ(results->editBox.field.hint, "< Castle guide >");
}

TEST_F(OnlineSearchTest, OfflineTheScreenSaysSoAndGoes) {
    // Must happen before the dialog is shown: a null client from the host is what offline means
    // here.
    hosts.client = nullptr;
    auto* dialog =
        new OnlineSearchListDialog({hosts, screen}, {hosts, favourites, screen}, AddressSearchDialog::kNavigateMode);
    screen.show(dialog);
    auto* pane = dynamic_cast<OptionPane*>(screen.top());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->messageText(), "The online services are not available.");
    pane->handleCommand(ENKey_Soft1);
    // Closed dialogs leave the stack only here; the probe from SetUp on top then proves that the
    // search screen went together with its message.
    screen.purgePending();
    EXPECT_STREQ(screen.top()->getClassName(), "MapDialog");
}

}  // namespace
}  // namespace korvel
