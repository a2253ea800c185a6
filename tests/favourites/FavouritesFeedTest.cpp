/*
 * Follows dynamic feeds from the request over the download to the import, against a local HTTP
 * server that records what it is asked. The store gets a synchronous HttpClient and a postJob that
 * merely queues, so a test walks the stages by hand: requestDynamicFeed fetches the file,
 * onFileDownloaded posts the import, and runPosted carries it out in place of the boot thread.
 * Between the stages the tests look at feedPending, the temporary file and the favourites table.
 * One feed can be pending at a time, so a test finishes one before it asks for the next.
 */
#include <atomic>
#include <filesystem>
#include <mutex>

#include "StoreFixture.h"
#include "core/threading/ProgressJob.h"
#include "storage/SqlStatement.h"
#include "support/HttpTestServer.h"

namespace korvel::test {
namespace {

// A feed server on 127.0.0.1: every request is recorded with its query and
// answered with the scripted body.
class FeedServer {
public:
    std::string url(const std::string& path) const { return server_.url(path); }
    // Body, request list and handler share one mutex, because the server may call the handler from
    // a thread of its own.
    void answer(std::string body) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
    }
    // Returns a copy made under the lock, so a caller can look through it while further requests
    // arrive.
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    HttpTestResponse handle(const HttpTestRequest& request) {
        std::lock_guard lock(mutex_);
        requests_.push_back(request.path + request.query);
        HttpTestResponse response;
        response.body = body_;
        return response;
    }

    std::mutex mutex_;
    std::string body_;
    std::vector<std::string> requests_;
    // Declared last on purpose: members are destroyed in reverse order, so the server goes before
    // the mutex, the body and the list that its handler uses.
    HttpTestServer server_{[this](const HttpTestRequest& request) { return handle(request); }};
};

class FavouritesFeeds : public StoreTest {
protected:
    void SetUp() override {
        // The base must run first, as makeSetup and the database come from it. The store it made
        // is replaced at the end by one with the feed settings.
        StoreTest::SetUp();
        FavouritesSetup setup = makeSetup();
        auto http = std::make_unique<HttpClient>();
        // With a synchronous client the download is complete when requestDynamicFeed returns, so
        // the tests can call onFileDownloaded right after it.
        http->setSynchronous(true);
        setup.http = std::move(http);
        setup.portugalServer = server.url("/pt");
        setup.brazilServer = server.url("/br-feed");
        setup.trafficServerPattern = server.url("/traffic-%s");
        setup.voiceLanguage = [] { return std::string("pt"); };
        setup.countryCode = [](int id) { return std::string(id == 31 ? "BRA" : id == 172 ? "PRT" : "???"); };
        // The boot thread: jobs wait until the test runs them.
        setup.postJob = [this](BootJob job) { posted.push_back(std::move(job)); };
        // Reads the member at the time of the call, so a test may set trafficView long after the
        // store was built.
        setup.trafficImportView = [this] { return trafficView; };
        store = std::make_unique<FavouritesDB>(db, std::move(setup));
    }
    using BootJob = std::function<void(const std::atomic<bool>& stop)>;
    // `quitting`: the boot thread was asked to stop.
    void runPosted(bool quitting = false) {
        std::vector<BootJob> jobs;
        // Swapping first empties the queue: a job that posts another one does not alter the vector
        // being walked, and the new job waits for the next call.
        jobs.swap(posted);
        const std::atomic<bool> stop{quitting};
        for (auto& job : jobs) job(stop);
    }

    FeedServer server;
    std::vector<BootJob> posted;
    std::shared_ptr<ProgressJob> trafficView;
};

const char* const kFeed =
    "<?xml version=\"1.0\"?><KVFavorits><Group name=\"pharmacies\"><Category name=\"Open now\">"
    "<Favorit id=\"7\" name=\"Farmácia Central\" lat=\"38.7223\" lon=\"-9.1393\"/></Category></Group></KVFavorits>";

TEST_F(FavouritesFeeds, RequestsFormTheirAddressPerCountryAndGroup) {
    struct Case {
        const char* group;
        int country;
        const char* city;
        double lon, lat;
        uint16_t radius;
        const char* request;
    };
    // Country 172 gets the query form, with the group as given. Country 31 gets a path with group
    // and city folded, "Farmácias" to "farmacias" and "São Paulo" to "sao paulo". The group
    // traffic, in either case of letters, goes to the traffic server, where %s becomes the country
    // code: 31 gives /traffic-BRA. That third case also carries the radius of 50000 in place of
    // the position.
    const Case cases[] = {
        {"pharmacies & more", 172, "", 0, 0, 0, "/pt/?map=PTX&group=pharmacies & more&charset=utf-8&lang=pt&tz=utc"},
        {"Farmácias", 31, "São Paulo", -46.63, -23.55, 0,
         "/br-feed/farmacias/br/?city=sao paulo&lang=pt&lat=-23.55000000&lon=-46.63000000"},
        {"traffic", 31, "", -46.63, 0, 50000, "/traffic-BRA/traffic/br/?lang=pt&radius=50000"},
        {"TRAFFIC", 172, "", 0, 0, 0, "/traffic-PRT/?map=PTX&group=TRAFFIC&charset=utf-8&lang=pt&tz=utc"},
    };
    for (const Case& c : cases) {
        server.answer("<?xml version=\"1.0\"?><KVFavorits></KVFavorits>");
        ASSERT_TRUE(store->requestDynamicFeed(c.group, c.country, c.city, c.lon, c.lat, c.radius, nullptr)) << c.group;
        // A pending feed would block the request of the next case, so each one is taken through to
        // its import.
        store->onFileDownloaded();
        runPosted();
        EXPECT_FALSE(store->feedPending());
        ASSERT_FALSE(server.requests().empty());
        EXPECT_EQ(server.requests().back(), c.request) << store->feedUrl();
    }
    // The escaped form on the wire.
    ASSERT_TRUE(store->requestDynamicFeed("a&b=c", 172, "", 0, 0, 0, nullptr));
    EXPECT_NE(store->feedUrl().find("group=a%26b%3Dc&"), std::string::npos) << store->feedUrl();
    store->onFileDownloaded();
    EXPECT_FALSE(store->requestDynamicFeed("weather", 40, "", 0, 0, 0, nullptr));
}

// A feed asked for with a progress view shows its import there and imports
// on the boot thread; the traffic feed reports into the record of its view.
TEST_F(FavouritesFeeds, ImportsOffTheInterfaceThreadReportTheirProgress) {
    server.answer(kFeed);
    std::shared_ptr<ProgressJob> shown;
    ASSERT_TRUE(store->requestDynamicFeed("pharmacies", 172, "", 0, 0, 0,
                                          [&shown](std::shared_ptr<ProgressJob> job) { shown = std::move(job); }));
    store->onFileDownloaded();
    // The view must exist as soon as the import is posted, while the table is still empty; the
    // work itself begins with runPosted.
    ASSERT_NE(shown, nullptr) << "the import's progress was not shown";
    EXPECT_FALSE(shown->done);
    EXPECT_EQ(count("SELECT count(1) FROM favourites;"), 0) << "imported on the interface thread";
    EXPECT_TRUE(store->feedPending());
    runPosted();
    EXPECT_TRUE(shown->done);
    EXPECT_EQ(shown->progress.load(), 100.0f);
    EXPECT_EQ(count("SELECT count(1) FROM favourites;"), 1);
    EXPECT_FALSE(store->feedPending());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pharmacies_temp.tmp"));

    trafficView = std::make_shared<ProgressJob>();
    server.answer("<?xml version=\"1.0\"?><KVFavorits></KVFavorits>");
    // No callback is passed for traffic. Its progress goes into the record that trafficImportView
    // hands out, and an empty feed must mark that record done too.
    ASSERT_TRUE(store->requestDynamicFeed("traffic", 172, "", 0, 0, 0, nullptr));
    store->onFileDownloaded();
    EXPECT_FALSE(trafficView->done);
    EXPECT_TRUE(store->trafficFeedPending());
    runPosted();
    EXPECT_TRUE(trafficView->done) << "the traffic column would keep its gauge";
    EXPECT_FALSE(store->feedPending());
}

// A quit while the traffic feed waits for the boot thread ends its import:
// the route finder's events stay as they were, the feed goes, and the next
// feed is imported.
TEST_F(FavouritesFeeds, TrafficImportEndsAtAQuit) {
    // Event 501 is what the route finder holds beforehand and the feed brings event 31, so the id
    // of the one event left tells whether the import went through.
    traffic.events = {{501, 4, 100, 200, "Closed", "Works", 10, 4000000000u}};
    server.answer("<?xml version=\"1.0\"?><KVFavorits><Group id=\"" + std::to_string(store->groupIdByName("traffic")) +
                  "\" name=\"traffic\"><Category name=\"Traffic\"><Favorit id=\"31\" name=\"A13 jam\" "
                  "lat=\"47.2\" lon=\"9.5\" image=\"traffic_2\"/></Category></Group></KVFavorits>");
    // Runs one traffic feed from request to import and returns the id held afterwards. feedPending
    // must be false even after the quit, or the second call's request would be refused.
    auto imported = [&](bool quitting) {
        EXPECT_TRUE(store->requestDynamicFeed("traffic", 172, "", 0, 0, 0, nullptr));
        store->onFileDownloaded();
        runPosted(quitting);
        EXPECT_FALSE(store->feedPending());
        EXPECT_EQ(traffic.events.size(), 1u);
        // An EXPECT does not stop the lambda, so the empty list is handled here before its first
        // element is read.
        return traffic.events.empty() ? 0u : traffic.events[0].id;
    };
    EXPECT_EQ(imported(true), 501u);
    EXPECT_EQ(imported(false), 31u);
}

TEST_F(FavouritesFeeds, SecondRequestWhilePendingIsRefused) {
    server.answer(kFeed);
    ASSERT_TRUE(store->requestDynamicFeed("pharmacies", 172, "", 0, 0, 0, nullptr));
    EXPECT_TRUE(store->feedPending());
    const std::string first = store->feedUrl();
    EXPECT_FALSE(store->requestDynamicFeed("weather", 172, "", 0, 0, 0, nullptr));
    // The refused request must leave no trace: the address is still that of the first feed and the
    // server has seen a single request.
    EXPECT_EQ(store->feedUrl(), first);
    EXPECT_EQ(server.requests().size(), 1u);
    store->onFileDownloaded();
    runPosted();
    EXPECT_TRUE(store->requestDynamicFeed("weather", 172, "", 0, 0, 0, nullptr));
}

TEST_F(FavouritesFeeds, DownloadedFeedIsImportedAndItsFileRemoved) {
    server.answer(kFeed);
    ASSERT_TRUE(store->requestDynamicFeed("pharmacies", 172, "", 0, 0, 0, nullptr));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "pharmacies_temp.tmp"));
    store->onFileDownloaded();
    runPosted();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pharmacies_temp.tmp"));
    SqlStatement row(db, "SELECT name, type, itemServerId, timeEnd - timeStart FROM favourites;");
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.text(0), "Farmácia Central");
    EXPECT_EQ(row.integer(1), 11);
    EXPECT_EQ(row.integer(2), 7);
    // The feed gives no dates, so the import sets an end 180 days after the start: 180 * 86400 =
    // 15552000 seconds.
    EXPECT_EQ(row.integer(3), 180 * 86400);
}

TEST_F(FavouritesFeeds, CancelledOrFailedFeedLeavesNothing) {
    server.answer("not xml at all");
    // The group name goes into the name of the temporary file, so one with ".." in it must not
    // lead out of the data folder.
    ASSERT_TRUE(store->requestDynamicFeed("../../pharmacies", 172, "", 0, 0, 0, nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "pharmacies_temp.tmp"));
    store->onFileDownloaded();
    runPosted();
    EXPECT_EQ(count("SELECT count(1) FROM favourites;"), 0);
    EXPECT_FALSE(store->feedPending());

    ASSERT_TRUE(store->requestDynamicFeed("events", 172, "", 0, 0, 0, nullptr));
    // Called directly, the import runs at once on the calling thread; nothing is posted, and the
    // feed is finished on return.
    store->importDownloadedFeed();
    EXPECT_FALSE(store->feedPending());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "events_temp.tmp"));
    // A failure reported when no feed is pending must change nothing.
    store->onDownloadFailed();
    EXPECT_FALSE(store->feedPending());
}

}  // namespace
}  // namespace korvel::test
