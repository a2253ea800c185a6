/*
 * Runs HttpClient against a small server in the same process and checks what requesters hear, what
 * lands in files or memory and which application events are posted. TestServer picks an answer by
 * request path and notes what it was sent, Recorder turns the callbacks into one outcome text that
 * the test thread can wait for, and EventLog collects the events. Answers and reports may run on
 * other threads than the test, so the state they share with it is kept behind mutexes. Some
 * answers stall until release() is called, which lets a test act in the middle of a transfer.
 */
#include "net/HttpClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/threading/Thread.h"
#include "net/DataConnection.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

using namespace std::chrono_literals;

// The letters step by 7 through the alphabet (a, h, o, v, c) and repeat after 26 bytes. A resumed
// file joined at a wrong offset therefore differs from this text, unless it is off by a multiple
// of 26.
std::string fileBody() {
    std::string body;
    for (int i = 0; i < 10000; ++i) {
        body.push_back(static_cast<char>('a' + (i * 7) % 26));
    }
    return body;
}

// A file that is missing or cannot be opened reads as an empty string, so comparing with a text
// that is not empty also proves that the file exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The test server's pages, with what it saw of the requests.
class TestServer {
public:
    TestServer() : server_([this](const test::HttpTestRequest& request) { return answer(request); }) {}
    // Releases stalled answers before the members are destroyed; otherwise stopping the server
    // could have to wait until a stalled answer gives up by itself.
    ~TestServer() { release(); }
    bool running() const { return server_.running(); }
    std::string url(const std::string& path) const { return server_.url(path); }
    // Lets stalled answers go on.
    void release() {
        std::lock_guard guard(mutex_);
        released_ = true;
    }
    bool isReleased() {
        std::lock_guard guard(mutex_);
        return released_;
    }
    std::vector<std::string> paths() {
        std::lock_guard guard(mutex_);
        return paths_;
    }
    // Where "/away" redirects to.
    void setAwayUrl(const std::string& url) {
        // Set while the server is already running, because the address of the second server is
        // known only once that one has started.
        std::lock_guard guard(mutex_);
        away_ = url;
    }
    std::string awayUrl() {
        std::lock_guard guard(mutex_);
        return away_;
    }
    std::string lastRange() {
        std::lock_guard guard(mutex_);
        return range_;
    }
    std::string lastBody() {
        std::lock_guard guard(mutex_);
        return body_;
    }

private:
    using Response = test::HttpTestResponse;

    static Response page(unsigned status, std::string body, const char* header = nullptr, std::string value = "") {
        Response response;
        response.status = status;
        response.body = std::move(body);
        if (header != nullptr) response.headers.emplace_back(header, std::move(value));
        return response;
    }

    // Streams the text in pieces of at most 100 bytes; a stalled stream
    // sends up to `stallAt` bytes and then nothing until released.
    Response stream(std::string text, uint64_t announced, bool stall, bool failAtEnd, size_t stallAt = 0) {
        // The announced size need not match the text: "/absurd" announces 900000000000 bytes and
        // sends 4.
        Response response;
        response.announcedSize = announced;
        // The text is captured by value because the callback runs after this function has
        // returned, and the lambda is mutable because it clears its own stall flag.
        response.stream = [this, text, stall, failAtEnd, stallAt](uint64_t position, char* buffer,
                                                                  size_t max) mutable -> long {
            // For "/slow" with stallAt 10, position 0 sends 10 of the 20 bytes and position 10
            // waits here; after the release the other 10 follow. For "/stall" the wait comes
            // before the first byte.
            if (stall && position >= stallAt) {
                // Polls for at most 1000 * 10 ms, so a test that never releases cannot hang the
                // server for good.
                for (int i = 0; i < 1000 && !isReleased(); ++i) std::this_thread::sleep_for(10ms);
                // Cleared so that the cut to stallAt below no longer applies. At position 10 it
                // would leave a piece of 0 bytes, and beyond that the unsigned subtraction would
                // wrap.
                stall = false;
            }
            if (position >= text.size()) return failAtEnd ? Response::kStreamError : Response::kStreamEnd;
            size_t n = std::min<size_t>({max, 100, text.size() - position});
            if (stall) n = std::min<size_t>(n, stallAt - position);
            std::memcpy(buffer, text.data() + position, n);
            return static_cast<long>(n);
        };
        return response;
    }

    // A body without end and without a length, in large pieces.
    static Response endless() {
        Response response;
        // Never returns the end mark, so the transfer can end only from the client's side.
        response.stream = [](uint64_t, char* buffer, size_t max) -> long {
            const size_t n = std::min<size_t>(max, 64 * 1024);
            std::memset(buffer, 'x', n);
            return static_cast<long>(n);
        };
        return response;
    }

    Response answer(const test::HttpTestRequest& request) {
        const std::string& path = request.path;
        {
            // The lock is held for the notes alone: awayUrl(), called further down, takes the same
            // mutex, which cannot be locked twice by one thread.
            std::lock_guard guard(mutex_);
            paths_.push_back(path);
            // A POST leaves the noted range as it was, and the other methods leave the noted body,
            // so each getter speaks of the last request of its sort.
            if (request.method == "POST") {
                body_ = request.body;
            } else {
                range_ = request.header("Range");
            }
        }
        if (request.method == "POST") return page(200, "ok");
        // The path is compared in its unescaped form, although the client reports this address as
        // "/hello%20world%23x".
        if (path == "/hello" || path == "/hello world#x") return page(200, "Hello, world");
        if (path == "/missing") return page(404, "no such page");
        if (path == "/redirect") return page(302, "moved", "Location", "/hello");
        if (path.rfind("/chain/", 0) == 0) {
            // Skips the 7 characters of "/chain/". The number is the count of redirects still to
            // come: "/chain/2" leads to 1, then 0, and 0 answers with the page.
            const int left = std::atoi(path.c_str() + 7);
            return left > 0 ? page(302, "moved", "Location", "/chain/" + std::to_string(left - 1))
                            : page(200, "Hello, world");
        }
        if (path == "/away") return page(302, "moved", "Location", awayUrl());
        if (path == "/chunked") return stream("pieces without a length", Response::kUnknownSize, false, false);
        if (path == "/slow") return stream(std::string(20, 's'), 20, true, false, 10);
        if (path == "/stall") return stream("late", 4, true, false, 0);
        if (path == "/absurd") return stream("tiny", 900000000000ULL, false, true);
        if (path == "/endless") return endless();
        if (path == "/file") {
            const std::string body = fileBody();
            const std::string range = request.header("Range");
            size_t from = 0;
            // "bytes=4000-" gives status 206 with bytes 4000-9999/10000. Without a range, or with
            // one that starts at or past the end, the whole file goes out with status 200.
            if (std::sscanf(range.c_str(), "bytes=%zu-", &from) == 1 && from < body.size()) {
                return page(206, body.substr(from), "Content-Range",
                            "bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
                                std::to_string(body.size()));
            }
            return page(200, body);
        }
        return page(404, "");
    }

    std::mutex mutex_;
    bool released_ = false;
    std::vector<std::string> paths_;
    std::string range_;
    std::string body_;
    std::string away_;
    // Last, so that it stops before the state its answers read goes.
    test::HttpTestServer server_;
};

// Keeps the application events as pairs of code and parameter and drops other messages, though
// those are accepted too.
class EventLog : public platform::MessageSink {
public:
    bool postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        std::lock_guard guard(mutex_);
        if (message == platform::kAppEventMessage) {
            events_.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
        }
        return true;
    }
    // Tells whether the event came at any time since the log was made; the list is never emptied,
    // so an earlier transfer of the same test can be what it finds.
    bool has(int code, int param) {
        std::lock_guard guard(mutex_);
        return std::find(events_.begin(), events_.end(), std::make_pair(code, param)) != events_.end();
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<int, int>> events_;
};

// Records what a requester hears; a shared journal keeps the order across requesters.
class Recorder : public HttpListener {
public:
    // A journal needs its mutex as well, since note() locks it whenever a journal is given.
    explicit Recorder(std::vector<std::string>* journal = nullptr, std::mutex* journalMutex = nullptr)
        : journal_(journal), journalMutex_(journalMutex) {}

    void onTransferStarted(const std::string& url) override { note("started " + url.substr(url.rfind('/'))); }
    // A piece holds size * count bytes, so both factors are needed for its length.
    void onStreamData(const char* data, size_t size, size_t count) override {
        std::lock_guard guard(mutex_);
        data_.append(data, size * count);
    }
    void onStreamCompleted() override { finish("completed"); }
    void onFileCompleted() override { finish("file completed"); }
    void onFileSaved(const std::string& path, uint32_t checksum) override {
        finish("saved " + path.substr(path.rfind('/') + 1) + " " + std::to_string(checksum));
    }
    void onContentLength(const std::string&, int64_t length) override { finish("length " + std::to_string(length)); }
    void onTransferFailed(int code) override { finish("failed " + std::to_string(code)); }
    void onNetworkError(int code) override { finish("network " + std::to_string(code)); }
    void onStreamConnectFailed(int code) override { finish("connect " + std::to_string(code)); }
    void onRequestFailed(int code) override { finish("request failed " + std::to_string(code)); }
    void onBufferCompleted() override { finish("buffer completed"); }
    void onPostCompleted() override { finish("post completed"); }
    // Leaves the flag untouched, so this listener does not ask to be unregistered and can count
    // further reports.
    void onQueueDrained(bool*) override {
        std::lock_guard guard(mutex_);
        ++drained_;
    }
    // Adds up the checked lengths instead of computing a real checksum. The final value then says
    // how many bytes went through the check: 10000 for the whole test file, also when its first
    // 4000 bytes came from an earlier download.
    void onFileCheckpoint(const std::string&, int64_t fullSize, int64_t checkedUpTo, uint32_t* length,
                          uint32_t* checksum, std::atomic<bool>*) override {
        std::lock_guard guard(mutex_);
        checkpoints_.push_back(checkedUpTo);
        fullSize_ = fullSize;
        *checksum += *length;
    }

    // Waits for the outcome; empty when none came.
    std::string outcome(std::chrono::milliseconds limit = 10s) {
        // The outcome is never cleared, so a recorder used for a second transfer would return the
        // first result at once. The tests therefore take one recorder per transfer.
        std::unique_lock guard(mutex_);
        changed_.wait_for(guard, limit, [this] { return !outcome_.empty(); });
        return outcome_;
    }
    std::string data() {
        std::lock_guard guard(mutex_);
        return data_;
    }
    int drained() {
        std::lock_guard guard(mutex_);
        return drained_;
    }
    std::vector<int64_t> checkpoints() {
        std::lock_guard guard(mutex_);
        return checkpoints_;
    }
    int64_t fullSize() {
        std::lock_guard guard(mutex_);
        return fullSize_;
    }
    // Set by note(), and so by an outcome as well as by the start: false means that the requester
    // heard neither.
    bool started() {
        std::lock_guard guard(mutex_);
        return started_;
    }

private:
    // The recorder's own mutex is released before the journal's is taken. The two are never held
    // together, so recorders that share a journal cannot block each other.
    void note(const std::string& text) {
        {
            std::lock_guard guard(mutex_);
            started_ = true;
        }
        if (journal_ != nullptr) {
            std::lock_guard guard(*journalMutex_);
            journal_->push_back(text);
        }
    }
    // The journal line is written before the outcome is published, so a test that has seen the
    // outcome also finds the line in the journal.
    void finish(const std::string& text) {
        note(text);
        std::lock_guard guard(mutex_);
        outcome_ = text;
        changed_.notify_all();
    }

    std::vector<std::string>* journal_;
    std::mutex* journalMutex_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string outcome_;
    std::string data_;
    int drained_ = 0;
    bool started_ = false;
    std::vector<int64_t> checkpoints_;
    int64_t fullSize_ = 0;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.running()); }

    TestServer server_;
    EventLog events_;
    test::TempDir dir_;
};

TEST_F(HttpClientTest, QueuedRequestsRunInOrderAndEveryOutcomeIsReported) {
    // The listeners outlive the client: its worker may still report the drained queue while the test ends.
    std::vector<std::string> journal;
    std::mutex journalMutex;
    Recorder drained;
    Recorder hello(&journal, &journalMutex), chunked(&journal, &journalMutex), missing(&journal, &journalMutex),
        refused(&journal, &journalMutex), escaped(&journal, &journalMutex), redirected(&journal, &journalMutex),
        unfollowed(&journal, &journalMutex);
    HttpClient client(&events_);
    client.setQueueDrainedListener(&drained);
    ASSERT_EQ(client.requestUrl(server_.url("/hello").c_str(), &hello, false), 0);
    ASSERT_EQ(client.requestUrl(server_.url("/chunked").c_str(), &chunked, false), 0);
    ASSERT_EQ(client.requestUrl(server_.url("/missing").c_str(), &missing, false), 0);
    // Nothing is expected to listen on port 1, so the connection itself is refused; this comes
    // back through the connect report and not as a failed transfer.
    ASSERT_EQ(client.requestUrl("http://127.0.0.1:1/closed", &refused, false), 0);
    ASSERT_EQ(client.requestUrl(server_.url("/hello world#x").c_str(), &escaped, false), 0);
    ASSERT_EQ(client.requestUrl(server_.url("/redirect").c_str(), &redirected, true), 0);
    ASSERT_EQ(client.requestUrl(server_.url("/redirect").c_str(), &unfollowed, false), 0);
    // Refused in the call itself and never queued: the journal compared below holds no further
    // line for this listener.
    EXPECT_EQ(client.requestUrl(nullptr, &hello, false), -1);

    EXPECT_EQ(hello.outcome(), "completed");
    EXPECT_EQ(hello.data(), "Hello, world");
    EXPECT_EQ(chunked.outcome(), "completed");
    EXPECT_EQ(chunked.data(), "pieces without a length");
    // A status outside 2xx is a failure, and its error page is not delivered.
    EXPECT_EQ(missing.outcome(), "failed -22000");
    EXPECT_EQ(missing.data(), "");
    EXPECT_EQ(refused.outcome(), "connect -126");
    EXPECT_EQ(escaped.outcome(), "completed");
    EXPECT_EQ(redirected.outcome(), "completed");
    EXPECT_EQ(redirected.data(), "Hello, world");
    // The same address as before but without following: the 302 then counts as a status outside
    // 2xx.
    EXPECT_EQ(unfollowed.outcome(), "failed -22000");

    // The started lines carry the escaped address, and a followed redirect starts only once. Since
    // one worker's order is compared as a whole, an overlap of two requests would show.
    const std::vector<std::string> order = {"started /hello",    "completed",         "started /chunked",
                                            "completed",         "started /missing",  "failed -22000",
                                            "started /closed",   "connect -126",      "started /hello%20world%23x",
                                            "completed",         "started /redirect", "completed",
                                            "started /redirect", "failed -22000"};
    std::lock_guard guard(journalMutex);
    EXPECT_EQ(journal, order);
    EXPECT_TRUE(events_.has(kEventConnectionResult, 0));
    const std::vector<std::string> paths = server_.paths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/hello world#x"), paths.end());
}

// An IPv4 address of this machine that is not a loopback address; empty
// when it has none.
std::string otherLocalAddress() {
    // Takes the first match and then stops. The list comes from the system and has to be given
    // back with freeifaddrs() whether or not an address was found.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    for (const ifaddrs* a = list; a != nullptr && found.empty(); a = a->ifa_next) {
        // An interface can be listed without an address, so the pointer is checked before its
        // family is read.
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
        char text[INET_ADDRSTRLEN];
        const auto* address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) found = text;
    }
    freeifaddrs(list);
    return found;
}

// Redirects are followed five deep at most, and lead only to https or to
// plain http on this machine: none takes a transfer off TLS to another host.
TEST_F(HttpClientTest, RedirectsAreLimitedAndStayOnTlsOrThisMachine) {
    Recorder five, six, direct, away;
    HttpClient client(&events_);
    // "/chain/5" reaches the page on its fifth redirect, just within the limit; "/chain/6" needs
    // one more and fails.
    ASSERT_EQ(client.requestUrl(server_.url("/chain/5").c_str(), &five, true), 0);
    ASSERT_EQ(client.requestUrl(server_.url("/chain/6").c_str(), &six, true), 0);
    EXPECT_EQ(five.outcome(), "completed");
    EXPECT_EQ(five.data(), "Hello, world");
    EXPECT_EQ(six.outcome(), "failed -47000");  // too many redirects

    const std::string address = otherLocalAddress();
    // Skipped only here, after the redirect limit was checked, so that part counts on a machine
    // with nothing but a loopback address too.
    if (address.empty()) GTEST_SKIP() << "this machine has no IPv4 address besides the loopback";
    test::HttpTestServer elsewhere(
        [](const test::HttpTestRequest&) {
            test::HttpTestResponse response;
            response.status = 200;
            response.body = "elsewhere";
            return response;
        },
        address);
    ASSERT_TRUE(elsewhere.running());
    server_.setAwayUrl(elsewhere.url("/page"));
    // Fetching the page directly shows that the second server can be reached. The failure of
    // "/away" then comes from the redirect rule and not from a dead host.
    ASSERT_EQ(client.requestUrl(elsewhere.url("/page").c_str(), &direct, false), 0);
    ASSERT_EQ(client.requestUrl(server_.url("/away").c_str(), &away, true), 0);
    EXPECT_EQ(direct.outcome(), "completed");   // the host itself answers
    EXPECT_EQ(away.outcome(), "failed -1000");  // refused before the request went out
    EXPECT_EQ(away.data(), "");
}

// A download that grows past the largest file of its kind fails there, and
// its file goes: queued (even one that would resume) and single.
TEST_F(HttpClientTest, ADownloadWithoutEndStopsAtItsKindsBoundAndLeavesNoFile) {
    HttpClient client(&events_);
    const std::string queuedPath = dir_.file("catalogue.png");
    Recorder queued;
    ASSERT_EQ(client.downloadFile(server_.url("/endless").c_str(), queuedPath.c_str(), &queued,
                                  {.resume = true, .kind = DownloadKind::Image}),
              0);
    // Waits longer than the usual 10 s, because the client has to take in data up to the bound for
    // images before it gives up.
    EXPECT_EQ(queued.outcome(60s), "failed " + std::to_string(kHttpFileTooLarge));
    EXPECT_FALSE(std::filesystem::exists(queuedPath));
    // The request asked for a resume, which keeps the part of an interrupted download, but a file
    // that grew too large must not be continued.
    EXPECT_FALSE(std::filesystem::exists(queuedPath + kPartialFileSuffix));
    // The queue's work is ended first, because the same client goes on with a single transfer,
    // which it refuses while busy.
    client.cancel(false, true);

    client.setSynchronous(true);
    const std::string singlePath = dir_.file("traffic_temp.tmp");
    ASSERT_EQ(
        client.fetchToFile(server_.url("/endless").c_str(), singlePath.c_str(), nullptr, false, DownloadKind::Feed), 0);
    // The call has returned after the transfer, so the event can be checked without waiting. The
    // parameter is -2 here, while a bad status gives -1.
    EXPECT_TRUE(events_.has(kEventFileFailed, -2));
    EXPECT_FALSE(std::filesystem::exists(singlePath));
}

TEST_F(HttpClientTest, DownloadsResumeAndCheckFromTheStartOfTheFile) {
    HttpClient client(&events_);
    const std::string body = fileBody();
    Recorder whole;
    const std::string wholePath = dir_.file("whole.bin");
    ASSERT_EQ(client.downloadFile(server_.url("/file").c_str(), wholePath.c_str(), &whole,
                                  {.reportPath = true, .checkpoints = true}),
              0);
    EXPECT_EQ(whole.outcome(), "saved whole.bin 10000");  // the listener's checksum sums the checked lengths
    EXPECT_EQ(readFile(wholePath), body);
    ASSERT_FALSE(whole.checkpoints().empty());
    EXPECT_EQ(whole.checkpoints().front(), 0);
    EXPECT_EQ(whole.fullSize(), 10000);

    // A partial file, kept under its partial name, continues where it ends.
    const std::string partPath = dir_.file("part.bin");
    // Puts the first 4000 bytes in place as an earlier, interrupted download would have left them.
    dir_.write("part.bin.part", body.substr(0, 4000));
    Recorder part;
    ASSERT_EQ(client.downloadFile(server_.url("/file").c_str(), partPath.c_str(), &part,
                                  {.resume = true, .reportPath = true, .checkpoints = true}),
              0);
    EXPECT_EQ(part.outcome(), "saved part.bin 10000");
    // Shows that only the missing 6000 bytes were asked for; the file is then complete under its
    // final name and the partial name is gone.
    EXPECT_EQ(server_.lastRange(), "bytes=4000-");
    EXPECT_EQ(readFile(partPath), body);
    EXPECT_FALSE(std::filesystem::exists(partPath + ".part"));
    ASSERT_FALSE(part.checkpoints().empty());
    // The checks start at byte 0 even though the transfer starts at 4000, so the bytes already on
    // disk are checked as well.
    EXPECT_EQ(part.checkpoints().front(), 0);
    // The size of the whole file, not the 6000 bytes that this answer carried.
    EXPECT_EQ(part.fullSize(), 10000);

    // Headers only: the length when announced, a failure when not.
    Recorder length, noLength, badFolder;
    // No path is needed, as nothing is stored: the outcome is the announced length.
    client.downloadFile(server_.url("/file").c_str(), nullptr, &length, {.headersOnly = true});
    client.downloadFile(server_.url("/chunked").c_str(), nullptr, &noLength, {.headersOnly = true});
    // The folder does not exist and the path ends in a slash, so no file can be opened there; this
    // is told through the listener.
    client.downloadFile(server_.url("/file").c_str(), dir_.file("no/such/folder/x.bin").append("/").c_str(), &badFolder,
                        {});
    EXPECT_EQ(length.outcome(), "length 10000");
    EXPECT_EQ(noLength.outcome(), "failed -128");
    EXPECT_EQ(badFolder.outcome(), "failed -124");
}

TEST_F(HttpClientTest, StalledTransfersTimeOut) {
    HttpClient client(&events_);
    // Nothing is released in this test and "/stall" holds back even its first byte, so the outcome
    // has to come from the client's own timeout.
    client.setTimeouts(2, 1);
    Recorder slow;
    ASSERT_EQ(client.requestUrl(server_.url("/stall").c_str(), &slow, false), 0);
    EXPECT_EQ(slow.outcome(), "network -125");
}

TEST_F(HttpClientTest, CancelStopsTheTransferAndDropsTheWaitingRequests) {
    HttpClient client(&events_);
    Recorder slow, waiting;
    ASSERT_EQ(client.requestUrl(server_.url("/slow").c_str(), &slow, false), 0);
    ASSERT_EQ(client.requestUrl(server_.url("/hello").c_str(), &waiting, false), 0);
    // Waits until the first bytes are in, so that the cancel hits a transfer that is really
    // running and not one still in the queue.
    for (int i = 0; i < 500 && slow.data().empty(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(slow.data().empty());
    EXPECT_EQ(client.cancel(true, true), 1);
    EXPECT_EQ(client.state(), 0);
    EXPECT_TRUE(events_.has(kEventCancelled, 0));
    // A cancelled transfer tells its requester nothing; the cancel event is the only sign. The
    // short wait gives a late report the chance to show up.
    EXPECT_EQ(slow.outcome(100ms), "");
    EXPECT_FALSE(waiting.started());
    server_.release();

    // The client serves new requests afterwards.
    Recorder again;
    ASSERT_EQ(client.requestUrl(server_.url("/hello").c_str(), &again, false), 0);
    EXPECT_EQ(again.outcome(), "completed");
    // Checked again after a later request has run: the waiting request was dropped by the cancel,
    // not merely put off.
    EXPECT_FALSE(waiting.started());
}

TEST_F(HttpClientTest, SingleTransfersIntoMemoryAndFiles) {
    HttpClient client(&events_);
    struct Case {
        const char* path;
        const char* outcome;
        const char* answer;
    };
    const Case cases[] = {
        {"/hello", "buffer completed", "Hello, world"},
        {"/chunked", "request failed -4", ""},  // no length announced
        {"/absurd", "request failed -4", ""},   // announced length refused before any allocation
        {"/missing", "request failed -3", ""},  // its length came, then the status failed it
    };
    for (const Case& c : cases) {
        Recorder recorder;
        // The old text is there to be replaced; it is compared again only for the transfer that
        // succeeds.
        std::string answer = "old";
        ASSERT_EQ(client.fetchToMemory(server_.url(c.path).c_str(), &answer, &recorder), 0) << c.path;
        EXPECT_EQ(recorder.outcome(), c.outcome) << c.path;
        // The outcome is reported before the client is idle again, and a busy client refuses the
        // next fetch, so the loop waits up to a second for state 0.
        for (int i = 0; i < 200 && client.state() != 0; ++i) {
            std::this_thread::sleep_for(5ms);
        }
        if (std::strcmp(c.outcome, "buffer completed") == 0) {
            EXPECT_EQ(answer, c.answer);
        }
    }

    // A piece that does not fit the caller's buffer is dropped whole.
    char small[8] = "xxxxxxx";
    Recorder buffer;
    // The 12 characters of the page do not fit into 8 bytes. The transfer still completes, and the
    // buffer ends as an empty string instead of a cut "Hello, ".
    ASSERT_EQ(client.fetchToBuffer(server_.url("/hello").c_str(), small, sizeof small, &buffer), 0);
    EXPECT_EQ(buffer.outcome(), "buffer completed");
    EXPECT_STREQ(small, "");
    for (int i = 0; i < 200 && client.state() != 0; ++i) {
        std::this_thread::sleep_for(5ms);
    }

    // Synchronous: the call returns after the transfer; without a listener events tell.
    client.setSynchronous(true);
    const std::string path = dir_.file("page.html");
    ASSERT_EQ(client.fetchToFile(server_.url("/redirect").c_str(), path.c_str(), nullptr, true, DownloadKind::List), 0);
    EXPECT_EQ(readFile(path), "Hello, world");
    EXPECT_TRUE(events_.has(kEventFileDone, 0));
    // The call returns 0 although the page is missing: the return value does not tell how the
    // transfer ended, the events do.
    ASSERT_EQ(client.fetchToFile(server_.url("/missing").c_str(), path.c_str(), nullptr, false, DownloadKind::List), 0);
    EXPECT_TRUE(events_.has(kEventConnectionError, 0));
    EXPECT_TRUE(events_.has(kEventFileFailed, -1));
}

// The worker wakes for a step of its own while the caller runs a synchronous
// download (here: its resume after a suspension; a start left over from a
// transfer it ran does the same): the download stays the caller's, the
// worker touches none of its fields. The worker is suspended from its last
// transfer's report and resumed once the server has the caller's request,
// which reaches the server over the socket alone: nothing else orders the
// caller's preparation before the worker's step.
TEST_F(HttpClientTest, WorkerWokenDuringASynchronousDownloadLeavesItToTheCaller) {
    class Suspender : public Recorder {
    public:
        void onBufferCompleted() override {
            // Suspends before the outcome is published, so the suspension is already in force when
            // the test thread goes on from outcome().
            suspendThreads(true);
            Recorder::onBufferCompleted();
        }
    };
    HttpClient client(&events_);
    Suspender first;
    std::string answer;
    ASSERT_EQ(client.fetchToMemory(server_.url("/hello").c_str(), &answer, &first), 0);
    ASSERT_EQ(first.outcome(), "buffer completed");

    client.setSynchronous(true);
    const std::string path = dir_.file("slow.txt");
    // The synchronous call blocks until the stalled answer is released, so it needs a thread of
    // its own while the test steers the worker and the server.
    std::thread caller(
        [&] { client.fetchToFile(server_.url("/slow").c_str(), path.c_str(), nullptr, false, DownloadKind::List); });
    auto asked = [&] {
        const std::vector<std::string> paths = server_.paths();
        return std::find(paths.begin(), paths.end(), "/slow") != paths.end();
    };
    // Once the server has noted "/slow", the caller is past its preparation and inside the
    // transfer; the loop gives up after about 5 s.
    for (int i = 0; i < 1000 && !asked(); ++i) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(asked());
    // The worker is resumed before the answer is released, so that its step can fall into the time
    // when the caller's download is still open.
    suspendThreads(false);
    server_.release();
    caller.join();
    // The 20 bytes arrive in two halves around the stall, so a transfer disturbed in between would
    // leave a shorter file. Joining first makes sure that the caller has finished.
    EXPECT_EQ(readFile(path), std::string(20, 's'));
    EXPECT_TRUE(events_.has(kEventFileDone, 0));
    EXPECT_FALSE(events_.has(kEventFileFailed, -1));
}

TEST_F(HttpClientTest, BusyClientRefusesAndTellsTheRequester) {
    HttpClient client(&events_);
    Recorder slow, second, queued;
    std::string answer;
    // "/slow" stays open until the release below, which keeps the client busy for the checks in
    // between.
    ASSERT_EQ(client.fetchToMemory(server_.url("/slow").c_str(), &answer, &slow), 0);
    // The refusal is told three times over: by the return value, to the requester and as an event.
    // The running transfer must not suffer from it and completes below.
    EXPECT_EQ(client.fetchToMemory(server_.url("/hello").c_str(), &answer, &second), -1);
    EXPECT_EQ(second.outcome(1s), "request failed -1");
    EXPECT_TRUE(events_.has(kEventMemoryFailed, -1));
    EXPECT_EQ(client.setQueueMode(1), 0);
    server_.release();
    EXPECT_EQ(slow.outcome(), "buffer completed");
}

TEST_F(HttpClientTest, FormPostEscapesFieldsAndCollectsTheAnswer) {
    HttpClient client(&events_);
    client.setSynchronous(true);
    const std::vector<std::pair<std::string, std::string>> fields = {{"name", "a b&c=d"}, {"city", "Schaan"}};
    Recorder recorder;
    EXPECT_EQ(client.postForm(server_.url("/form").c_str(), &fields, &recorder), 1);
    EXPECT_EQ(recorder.outcome(), "post completed");
    // Names and values are escaped one by one, so the & and = inside a value become %26 and %3D
    // and cannot be mistaken for the separators between fields.
    EXPECT_EQ(server_.lastBody(), "name=a%20b%26c%3Dd&city=Schaan");
    EXPECT_EQ(client.answer(), "ok");
    // One more than the text's own length: 3 for the two characters of "ok".
    EXPECT_EQ(client.answerLength(), 3u);

    Recorder missing;
    // Without an address the post returns 0, where a post that was carried out returned 1, and the
    // requester still hears of it.
    EXPECT_EQ(client.post(nullptr, nullptr, nullptr, nullptr, 0, &missing, nullptr, false), 0);
    EXPECT_EQ(missing.outcome(), "request failed -2");
}

// Requesters that implement only the interface of their kind.
class StreamOnly : public HttpStreamListener {
public:
    void onStreamData(const char* data, size_t size, size_t count) override { text_.append(data, size * count); }
    // A promise can be fulfilled only once, so each object serves a single request; a second
    // completion would throw.
    void onStreamCompleted() override { done_.set_value(text_); }
    std::future<std::string> done() { return done_.get_future(); }

private:
    std::string text_;
    std::promise<std::string> done_;
};

class DrainedOnce : public HttpQueueDrainedListener {
public:
    // Asks to be unregistered on its first report, so a count above 1 means that the request was
    // ignored. The counter is atomic because the test reads it while the client may be reporting.
    void onQueueDrained(bool* unregister) override {
        ++reports;
        *unregister = true;
    }
    std::atomic<int> reports{0};
};

TEST_F(HttpClientTest, RequestersHearOnlyTheirOwnKind) {
    // Declared ahead of the client so that it outlives it: a report may still arrive while the
    // client shuts down.
    DrainedOnce drained;
    HttpClient client(&events_);
    client.setQueueDrainedListener(&drained);
    StreamOnly first, second;
    std::future<std::string> firstDone = first.done(), secondDone = second.done();
    ASSERT_EQ(client.requestUrl(server_.url("/hello").c_str(), &first, false), 0);
    ASSERT_EQ(firstDone.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(firstDone.get(), "Hello, world");
    // The first drain report has to come before the second request is made. Otherwise one report
    // could cover both requests and the unregistering would go untested.
    for (int i = 0; i < 500 && drained.reports == 0; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(client.requestUrl(server_.url("/chunked").c_str(), &second, false), 0);
    ASSERT_EQ(secondDone.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(secondDone.get(), "pieces without a length");
    // A second report would come shortly after the second request, so it is given time to arrive
    // before the count is read.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(drained.reports, 1);  // it unregistered on its first report
}

// Fetches a page, then posts onward from the report of the fetch.
class Relay : public HttpBufferListener, public HttpPostListener {
public:
    Relay(HttpClient& client, std::string url) : client_(client), url_(std::move(url)) {}
    // Starts the post from within the report, before the fetch has returned to its caller. The 5
    // is the length of body_, which readBody() hands out.
    void onBufferCompleted() override {
        started_ = client_.post(url_.c_str(), &Relay::readBody, nullptr, this, 5, this, nullptr, true);
    }
    void onPostCompleted() override { ++posted_; }
    void onRequestFailed(int code) override { failures_.push_back(code); }

    int started_ = 0;
    int posted_ = 0;
    std::vector<int> failures_;

private:
    // Static, so the object comes in through the pointer given to post(). Each call hands over at
    // most the room offered and moves sent_ on; once the 5 bytes are out it returns 0.
    static size_t readBody(void* self, char* out, size_t maximum) {
        auto* relay = static_cast<Relay*>(self);
        const size_t bytes = std::min(maximum, relay->body_.size() - relay->sent_);
        std::memcpy(out, relay->body_.data() + relay->sent_, bytes);
        relay->sent_ += bytes;
        return bytes;
    }

    HttpClient& client_;
    std::string url_;
    std::string body_ = "hello";
    size_t sent_ = 0;
};

TEST_F(HttpClientTest, PostStartedFromAFetchReportKeepsTheFetchedAnswer) {
    HttpClient client(&events_);
    client.setSynchronous(true);
    Relay relay(client, server_.url("/onward"));
    std::string answer;
    // The post is made inside this call, so by the time it returns both transfers are over and the
    // counters can be read directly.
    ASSERT_EQ(client.fetchToMemory(server_.url("/hello").c_str(), &answer, &relay), 0);
    EXPECT_EQ(relay.started_, 1);
    EXPECT_EQ(relay.posted_, 1);
    EXPECT_TRUE(relay.failures_.empty());
    EXPECT_EQ(server_.lastBody(), "hello");
    // The post was answered with "ok", which must not end up in the string that the fetch was
    // given.
    EXPECT_EQ(answer, "Hello, world");
    EXPECT_EQ(client.state(), 0);
}

// Refuses the bytes at its first checkpoint, as a requester does whose
// checksum does not match.
class RefusingRecorder : public Recorder {
public:
    void onFileCheckpoint(const std::string& path, int64_t fullSize, int64_t checkedUpTo, uint32_t* length,
                          uint32_t* checksum, std::atomic<bool>* abort) override {
        // The base class notes the checkpoint first, so the test can prove that the refusal came
        // from a check that really ran.
        Recorder::onFileCheckpoint(path, fullSize, checkedUpTo, length, checksum, abort);
        *abort = true;
    }
};

// A download whose checksum fails is reported as failed, leaves no file
// behind (not even for a resume, its bytes are bad), keeps the file it was
// to replace, and ends that download only: the queue goes on.
TEST_F(HttpClientTest, ARefusedChecksumFailsTheDownloadAndLeavesNoFile) {
    // Both settings must give the same result: a resume normally keeps the part, but refused bytes
    // would spoil each later attempt.
    for (const bool resume : {false, true}) {
        HttpClient client(&events_);
        // An older file already stands at the target. It can survive because the new bytes are
        // gathered under the partial name and replace it only on success.
        const std::string path = dir_.write("refused.bin", "the older whole file");
        RefusingRecorder refused;
        Recorder next;
        ASSERT_EQ(client.downloadFile(server_.url("/file").c_str(), path.c_str(), &refused,
                                      {.resume = resume, .reportPath = true, .checkpoints = true}),
                  0);
        // Queued behind the refused download, to show that the abort ends one request and not the
        // queue.
        ASSERT_EQ(client.requestUrl(server_.url("/hello").c_str(), &next, false), 0);
        EXPECT_EQ(refused.outcome(), "failed -129") << resume;
        EXPECT_FALSE(refused.checkpoints().empty()) << resume;
        EXPECT_EQ(next.outcome(), "completed") << resume;
        EXPECT_EQ(readFile(path), "the older whole file") << resume;
        EXPECT_FALSE(std::filesystem::exists(path + ".part")) << resume;
    }
}

// A download cut short by the server is reported as failed; it never lands
// where a reader takes it as whole. Its partial file stays, under the
// partial name, only when the request means to resume it.
TEST_F(HttpClientTest, AnInterruptedDownloadKeepsItsPartOnlyForAResume) {
    for (const bool resume : {false, true}) {
        HttpClient client(&events_);
        const std::string path = dir_.file(resume ? "resumed.bin" : "dropped.bin");
        Recorder cut;
        // The server announces far more than it sends and breaks off after the 4 bytes of "tiny",
        // so the client can tell that the file is not whole.
        ASSERT_EQ(client.downloadFile(server_.url("/absurd").c_str(), path.c_str(), &cut, {.resume = resume}), 0);
        // Checks the kind of report and leaves its code open.
        EXPECT_EQ(cut.outcome().rfind("failed ", 0), 0u) << cut.outcome();
        EXPECT_FALSE(std::filesystem::exists(path)) << resume;
        EXPECT_EQ(std::filesystem::exists(path + ".part"), resume);
        if (resume) {
            EXPECT_EQ(readFile(path + ".part"), "tiny");
        }
    }
}

// The data connection comes first: while it cannot be made nothing reaches
// the server and each requester hears the failure; once it is up the
// transfers go on. Without a connection client they go on and event 29
// (with 0) says so.
TEST_F(HttpClientTest, TransfersWaitForTheDataConnection) {
    std::mutex gateMutex;
    std::vector<std::string> asked;
    bool up = false;
    // Taken away whatever happens: the gate reads this test's variables.
    struct GateRemoval {
        // Declared after the variables that the gate uses and before the clients, so on leaving
        // the test the clients go first, then the gate, then the variables.
        ~GateRemoval() { setDataConnection(nullptr); }
    } removal;
    // Called from the clients' transfers, possibly on another thread, so the list and the flag are
    // touched under the mutex.
    setDataConnection([&](const std::string& url) {
        std::lock_guard guard(gateMutex);
        asked.push_back(url);
        return up;
    });
    Recorder queued, single, later, ungated;
    HttpClient queue(&events_);
    ASSERT_EQ(queue.requestUrl(server_.url("/hello").c_str(), &queued, false), 0);
    EXPECT_EQ(queued.outcome(), "failed -126");
    HttpClient client(&events_);
    // A transfer reports before its client is idle, and the next fetch on a busy client would be
    // refused.
    const auto waitIdle = [&client] {
        for (int i = 0; i < 200 && client.state() != 0; ++i) std::this_thread::sleep_for(5ms);
    };
    std::string answer;
    ASSERT_EQ(client.fetchToMemory(server_.url("/hello").c_str(), &answer, &single), 0);
    EXPECT_EQ(single.outcome(), "request failed -4");
    waitIdle();
    // Both attempts ended at the gate: the server saw no path, and no connection result was posted
    // either.
    EXPECT_TRUE(server_.paths().empty());
    EXPECT_FALSE(events_.has(kEventConnectionResult, 0));
    {
        std::lock_guard guard(gateMutex);
        // One question for each of the two transfers, so a refused connection was not asked for
        // again.
        EXPECT_EQ(asked.size(), 2u);
        up = true;
    }
    ASSERT_EQ(client.fetchToMemory(server_.url("/hello").c_str(), &answer, &later), 0);
    EXPECT_EQ(later.outcome(), "buffer completed");
    waitIdle();
    setDataConnection(nullptr);
    ASSERT_EQ(client.fetchToMemory(server_.url("/hello").c_str(), &answer, &ungated), 0);
    EXPECT_EQ(ungated.outcome(), "buffer completed");
    EXPECT_TRUE(events_.has(kEventConnectionResult, 0));
    waitIdle();
}

TEST(HttpClientEscapeTest, EscapesQueryValuesAndAveragesSpeed) {
    // The é is two bytes in UTF-8 and becomes %C3%A9. A slash is escaped too, as this is a value
    // and not a path, while ~ stays as it is.
    EXPECT_EQ(HttpClient::escape("a b&c/é~"), "a%20b%26c%2F%C3%A9~");
    SpeedAverage speed(3);
    for (uint32_t sample : {3u, 6u, 9u}) {
        speed.add(sample);
    }
    EXPECT_EQ(speed.average(), 6u);
    // The window holds three samples: (3 + 6 + 9) / 3 = 6 before, and now 12 pushes out the
    // oldest, giving (6 + 9 + 12) / 3 = 9.
    speed.add(12);
    EXPECT_EQ(speed.average(), 9u);
}

}  // namespace
}  // namespace korvel
