// Online search providers against a real HTTP server: the provider list and
// a query's results read while they arrive, one request at a time, and a
// failed transfer that ends the request instead of leaving the caller waiting;
// the search engine's requests, with hostile answers and an aborted request.
#include "content/SearchProviderClient.h"
#include "geometry/WorldUnits.h"
#include "search/MapSearchEngine.h"
#include "support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvel {
namespace {

// Keeps copies of what the client hands over. The lock covers the adding only, so the tests read
// the vectors once the request has returned.
class Sink : public OnlineSearchSink {
public:
    bool addResult(std::unique_ptr<OnlineSearchResult>& result) override {
        std::lock_guard guard(mutex);
        results.push_back(*result);
        return true;
    }
    bool addProvider(std::unique_ptr<OnlineSearchProvider>& provider) override {
        std::lock_guard guard(mutex);
        providers.push_back(*provider);
        return true;
    }
    std::mutex mutex;
    std::vector<OnlineSearchResult> results;
    std::vector<OnlineSearchProvider> providers;
};

// The badge's own name comes before the provider's, so a reader that took the first name it met
// would call the first provider "Badge" and not "Map search".
const std::string kProviders =
    "<search_providers><search_provider codename='maps'><badge codename='x'><name><![CDATA[Badge]]></name></badge>"
    "<name><![CDATA[Map search]]></name></search_provider>"
    "<search_provider codename='web'><name><![CDATA[Web search]]></name></search_provider></search_providers>";

// Sends at most 16 bytes every 20 ms, which keeps a request running long enough to act on it. The
// 266 bytes of kProviders need 17 pieces and so at least 340 ms.
test::HttpTestResponse slowly(const std::string& body) {
    test::HttpTestResponse response;
    response.stream = [body](uint64_t position, char* buffer, size_t) -> long {
        if (position >= body.size()) {
            return test::HttpTestResponse::kStreamEnd;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const size_t count = std::min<size_t>(16, body.size() - position);
        body.copy(buffer, count, position);
        return static_cast<long>(count);
    };
    return response;
}

TEST(SearchProviderClient, ProvidersAndResults) {
    std::mutex mutex;
    std::string form;
    std::string queryPath;
    test::HttpTestServer server([&](const test::HttpTestRequest& request) {
        if (request.path == "/rovu/search/providers") {
            return slowly(kProviders);
        }
        // The handler runs on the server's side while the test waits, so the form and the path are
        // shared under this lock.
        std::lock_guard guard(mutex);
        form = request.body;
        queryPath = request.path;
        test::HttpTestResponse response;
        response.body =
            "<results><result><title><![CDATA[Castle]]></title><latitude><![CDATA[47.14]]></latitude>"
            "<longitude><![CDATA[9.52]]></longitude><url><![CDATA[http://castle]]></url></result>"
            "<result><title>Plain</title><description>text</description>"
            "<latitude><![CDATA[47.2]]></latitude></result></results>";
        return response;
    });
    RequestParameters request{"PNA", "d", "Oem", "Korvel", "10.1.15"};
    SearchProviderClient client(server.url(""), &request);
    Sink sink;
    client.setSink(&sink);

    std::future<bool> listed = std::async(std::launch::async, [&] { return client.listProviders(nullptr); });
    // After 60 ms the list is still arriving, so the query meets a busy client. Its give-up flag
    // is already set, so that a query let through by mistake would not hold the test for long.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const std::atomic<bool> giveUp{true};
    EXPECT_FALSE(client.query("castle", 0, 0, &giveUp)) << "one request at a time";
    ASSERT_EQ(listed.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(listed.get());
    ASSERT_EQ(sink.providers.size(), 2u);
    EXPECT_EQ(sink.providers[0].codeName, "maps");
    EXPECT_EQ(sink.providers[0].name, "Map search");
    EXPECT_EQ(sink.providers[1].codeName, "web");

    // The code name goes into the path of the next query, and the display name is what each result
    // carries as its provider.
    client.setProvider("maps", "Map search");
    // The position is given as longitude, then latitude. In the form the space becomes %20 and the
    // ampersand %26, since a bare ampersand would end the query field early.
    EXPECT_TRUE(client.query("castle & co", degreesToUnits(9.5f), degreesToUnits(47.1f), nullptr));
    {
        std::lock_guard guard(mutex);
        EXPECT_EQ(queryPath, "/rovu/search/provider/maps/query");
        EXPECT_NE(form.find("query=castle%20%26%20co"), std::string::npos) << form;
        // Only the start of the number is compared, because further digits may follow after the
        // conversion from map units.
        EXPECT_NE(form.find("longitude=9.5"), std::string::npos) << form;
    }
    ASSERT_EQ(sink.results.size(), 2u);
    EXPECT_EQ(sink.results[0].title, "Castle");
    EXPECT_EQ(sink.results[0].address, "http://castle");
    EXPECT_EQ(sink.results[0].provider, "Map search");
    EXPECT_EQ(sink.results[0].icon, "online_poi_marker");
    // Compared exactly, as the expected value takes the same conversion from degrees.
    EXPECT_EQ(sink.results[0].y, degreesToUnits(47.14f));
    EXPECT_EQ(sink.results[1].title, "") << "plain text is not a value";
    // The second result has no longitude. It is kept all the same, with the marker value in x and
    // its latitude in y.
    EXPECT_EQ(sink.results[1].x, OnlineSearchResult::kNoCoordinate);
    EXPECT_EQ(sink.results[1].y, degreesToUnits(47.2f));
}

TEST(SearchProviderClient, FailedTransferReleasesTheCaller) {
    std::string address;
    {
        // The address is taken while the server lives. The server is gone at the closing brace, so
        // the client then connects to a port where it no longer listens.
        test::HttpTestServer gone([](const test::HttpTestRequest&) { return test::HttpTestResponse(); });
        address = gone.url("");
    }
    RequestParameters request{"PNA", "d", "Oem", "Korvel", "10.1.15"};
    // The sink outlives the client, whose request may end as it goes.
    Sink sink;
    SearchProviderClient client(address, &request);
    client.setSink(&sink);
    // A caller still held once the wait is over is let go, so that the
    // failure ends the test at once.
    std::atomic<bool> giveUp{false};
    std::future<bool> listed = std::async(std::launch::async, [&] { return client.listProviders(&giveUp); });
    const bool ended = listed.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Raised before the assertion can leave the test: the future of std::async blocks in its
    // destructor until the call has returned, so a caller still waiting would hang the test there.
    giveUp = true;
    ASSERT_TRUE(ended) << "the failed transfer left the caller waiting";
    // True although the transfer failed: the return value does not tell whether a list arrived.
    // The empty provider list shows that none did.
    EXPECT_TRUE(listed.get());
    EXPECT_TRUE(sink.providers.empty());
}

// The search engine's sink: the records as the search screens get them.
class EngineSink : public SearchResultSink {
public:
    void begin(int32_t, int32_t) override { ++begun; }
    void finish(int32_t) override { ++finished; }
    // Takes over the record, where the other sink copies. Both counters are atomic and need no
    // lock.
    bool add(std::unique_ptr<SearchRecord> record) override {
        std::lock_guard guard(mutex);
        records.push_back(std::move(record));
        return true;
    }
    std::mutex mutex;
    std::atomic<int> begun{0};
    std::atomic<int> finished{0};
    std::vector<std::unique_ptr<SearchRecord>> records;
};

TEST(SearchProviderClient, EngineRequestsRefuseHostileInput) {
    std::atomic<int> queries{0};
    // Longer than the client's limit for a text, so the name must come back cut to exactly
    // kLongestText characters.
    const std::string longName(400, 'n');
    test::HttpTestServer server([&](const test::HttpTestRequest& request) {
        test::HttpTestResponse response;
        if (request.path == "/rovu/search/providers") {
            // Of the three providers only "local_1" may come through. "../admin" would climb out
            // of the provider path, and the code name of 33 letters is dropped as well.
            response.body =
                "<search_providers><search_provider codename='../admin'><name><![CDATA[Path]]></name>"
                "</search_provider><search_provider codename='" +
                std::string(33, 'a') + "'/><search_provider codename='local_1'><name><![CDATA[" + longName +
                "]]></name></search_provider></search_providers>";
            return response;
        }
        // Counts what arrives apart from the provider list, so a query refused inside the client
        // leaves it unchanged.
        ++queries;
        if (request.body.find("query=slow") != std::string::npos) {
            return slowly(std::string(4000, ' ') + "<results></results>");
        }
        response.body =
            "<results><result><title><![CDATA[Far]]></title><latitude><![CDATA[95]]></latitude>"
            "<longitude><![CDATA[-200]]></longitude></result></results>";
        return response;
    });
    RequestParameters request{"PNA", "d", "Oem", "Korvel", "10.1.15"};
    SearchProviderClient client(server.url(""), &request);
    OnlineSearchClient& engineSide = client;
    EngineSink sink;

    ASSERT_TRUE(engineSide.listProviders(sink, nullptr));
    ASSERT_EQ(sink.records.size(), 1u) << "code names that cannot go into a path are dropped";
    const auto* provider = dynamic_cast<const OnlineSearchProvider*>(sink.records[0].get());
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->type, kResultProvider);
    EXPECT_EQ(provider->codeName, "local_1");
    EXPECT_EQ(provider->name.size(), SearchProviderClient::kLongestText);
    EXPECT_EQ(sink.begun.load(), 1);
    // The start is announced exactly once, while the end may be reported more than once.
    EXPECT_GE(sink.finished.load(), 1);

    const int32_t x = degreesToUnits(9.52f);
    const int32_t y = degreesToUnits(47.14f);
    // Each of these would change the address if put into the path: a parent step, a space, an
    // empty segment, a query string. The client keeps an empty code instead, and the query is
    // refused before anything is sent.
    for (const char* hostile : {"../admin", "a b", "", "x?y=1"}) {
        client.setProvider(hostile, "Hostile");
        EXPECT_EQ(client.providerCode(), "") << hostile;
        EXPECT_FALSE(engineSide.query("castle", x, y, sink, nullptr)) << hostile;
    }
    client.setProvider("local_1", "Local");
    // The provider is valid here, so the unset position alone causes the refusal.
    EXPECT_FALSE(engineSide.query("castle", MapSearchEngine::kUnsetPoint, MapSearchEngine::kUnsetPoint, sink, nullptr))
        << "no position, no query";
    EXPECT_EQ(queries.load(), 0);

    // This destroys the provider record, so the pointer taken from it above must not be used from
    // here on.
    sink.records.clear();
    ASSERT_TRUE(engineSide.query("castle", x, y, sink, nullptr));
    ASSERT_EQ(sink.records.size(), 1u);
    const auto* result = dynamic_cast<const OnlineSearchResult*>(sink.records[0].get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->type, kResultOnline);
    EXPECT_EQ(result->provider, "Local");
    // Latitudes end at 90 and longitudes at -180, so 95 and -200 are both dropped. The result
    // itself still reaches the sink.
    EXPECT_EQ(result->x, OnlineSearchResult::kNoCoordinate) << "a longitude outside the world";
    EXPECT_EQ(result->y, OnlineSearchResult::kNoCoordinate) << "a latitude outside the world";

    // An aborted request is settled before the call returns: the next one runs.
    std::atomic<bool> abort{false};
    // The slow answer has 4019 bytes, which is 252 pieces or about five seconds. A flag raised
    // after 200 ms therefore falls into the running transfer.
    std::thread raise([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        abort = true;
    });
    // An aborted query returns true as well, so the caller learns of the abort from its own flag.
    EXPECT_TRUE(engineSide.query("slow", x, y, sink, &abort));
    raise.join();
    EXPECT_TRUE(engineSide.query("castle", x, y, sink, nullptr));
    // One for the first "castle", one for "slow" and one for the last "castle". The refused
    // queries never reached the server.
    EXPECT_EQ(queries.load(), 3);
}

}  // namespace
}  // namespace korvel
