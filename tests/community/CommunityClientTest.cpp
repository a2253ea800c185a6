/*
 * Runs the community client against the fixture's HTTP server and checks the requests it sends as
 * well as the callbacks it makes. A test puts the server's reply into answers under the name of
 * the request, starts a transfer with a recorder's callbacks, waits for the recorder and then
 * reads what the server received. The calls return 1 when a transfer was started and 0 when it was
 * refused, with the reason in the channel's error. Publications, icons and votes use the upload
 * channel, queries the download channel, and the tests check that a channel becomes free again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "community/CommunityFixture.h"
#include "storage/SqlStatement.h"

namespace korvel::test {
namespace {

using namespace std::chrono_literals;

// The category's id is known only after the category was added, so a placeholder keeps its
// position.
const char* kAccepted = "<sr><cs>1,1,0,0</cs><fs>1,1,0</fs><bc>%CAT%,812,900;</bc></sr>";

std::string acceptedFor(int32_t categoryId) {
    std::string answer = kAccepted;
    // 5 is the length of "%CAT%". The placeholder has to be present: replace throws when find
    // returns no position.
    answer.replace(answer.find("%CAT%"), 5, std::to_string(categoryId));
    return answer;
}

HttpTestResponse answer(const std::string& body, unsigned status = 200) {
    HttpTestResponse response;
    response.status = status;
    response.body = body;
    return response;
}

// The names hold characters that need escaping, and one even the end mark of a CDATA section.
// Escaped text is longer than the name, so a length counted from the raw names would not match the
// body the server received.
TEST_F(CommunityTest, PublicationAnnouncesExactlyTheBytesItStreams) {
    saveAccount(42, "anna", "secret");
    makeClient();
    const int32_t category =
        addCategory("Vaduz <Mitte> & \"Schloss\"", {"Rathaus", "Kunstmuseum", "Schloss ]]> Vaduz"});
    answers["publish"] = answer(acceptedFor(category));
    CommunityRecorder& heard = recorder();
    ASSERT_EQ(client->publishCategory(category, heard.callbacks(), false), 1);
    {
        std::unique_lock guard(heard.mutex);
        // The recorder is filled while the test waits, so its lists are read under its mutex. The
        // wait ends with the first completion or fails after 20 seconds.
        ASSERT_TRUE(heard.changed.wait_for(guard, 20s, [&] { return !heard.completions.empty(); }));
        EXPECT_TRUE(heard.errors.empty());
    }
    const std::vector<HttpTestRequest> sent = requests();
    ASSERT_EQ(sent.size(), 2u);
    const HttpTestRequest& publish = sent[0];
    EXPECT_EQ(publish.method, "POST");
    EXPECT_EQ(publish.path, "/community/publish/");
    EXPECT_EQ(publish.header("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(publish.header("expect"), "");
    EXPECT_EQ(publish.header("content-length"), std::to_string(publish.body.size()));
    // rfind with position 0 looks at the beginning only, which makes this a test for the prefix.
    EXPECT_EQ(publish.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=", 0), 0u);
    EXPECT_NE(publish.body.find("<pc><ua><id>42</id><nm>anna</nm>"), std::string::npos);
    EXPECT_NE(publish.body.find("Kunstmuseum"), std::string::npos);
    // The closing tags are 9 and 6 characters long, together 15, so nothing may follow them.
    EXPECT_EQ(publish.body.substr(publish.body.size() - 15), "</Folder></kml>");
    // The validation follows the accepted publication.
    EXPECT_EQ(sent[1].path, "/community/validate/");
    // The id 812 comes from the answer to the publication, so the validation can be built only
    // after that answer was read.
    EXPECT_NE(sent[1].body.find("<vc><id>812</id></vc>"), std::string::npos);
    EXPECT_EQ(heard.completions.front(), category);
    // Server id and date are taken from the answer's "812,900"; the publisher 42 is not in it and
    // comes from the saved account.
    EXPECT_EQ(count("SELECT count(1) FROM communities_items_info WHERE id = 812 AND type = 1 AND local_id = " +
                    std::to_string(category) + " AND last_update = 900 AND publisher_id = 42"),
              1);
}

TEST_F(CommunityTest, TemporaryPublicationWithoutAccountSendsAnEmptyWrapper) {
    makeClient();
    const int32_t category = addCategory("Balzers", {"Burg Gutenberg"});
    CommunityRecorder& heard = recorder();
    ASSERT_EQ(client->publishCategory(category, heard.callbacks(), true), 1);
    ASSERT_TRUE(heard.waitDone());
    std::this_thread::sleep_for(50ms);
    const HttpTestRequest publish = requests().at(0);
    // The opening and closing tags stand directly side by side, so the wrapper carries no user
    // element when there is no account.
    EXPECT_NE(publish.body.find("<cr><pc temp=\"1\"></pc></cr>"), std::string::npos);
    EXPECT_EQ(publish.header("content-length"), std::to_string(publish.body.size()));
}

// Goes through the refusals in turn and tells two reasons apart: not possible, when the account or
// the server id is missing, and cannot start, when the category is empty. None of them may leave
// the channel busy or reach the server.
TEST_F(CommunityTest, RefusedRequestsPostNothing) {
    makeClient();
    const int32_t empty = addCategory("Leer", {});
    const int32_t full = addCategory("Schaan", {"Rathaus Schaan"});
    CommunityRecorder& heard = recorder();
    // Without an account only a temporary publication may go out.
    EXPECT_EQ(client->publishCategory(full, heard.callbacks(), false), 0);
    EXPECT_EQ(client->uploadChannel().error(), kCommunityNotPossible);
    EXPECT_EQ(client->vote(heard.callbacks(), 812, 3), 0);
    EXPECT_EQ(client->uploadChannel().error(), kCommunityNotPossible);
    EXPECT_EQ(client->publishCategory(empty, heard.callbacks(), true), 0);
    EXPECT_EQ(client->uploadChannel().error(), kCommunityCannotStart);
    // No server id: the icon cannot belong to a publication.
    EXPECT_EQ(client->publishMedia(full, heard.callbacks(), true), 0);
    EXPECT_EQ(client->uploadChannel().error(), kCommunityNotPossible);
    EXPECT_FALSE(client->uploadChannel().busy());
    EXPECT_TRUE(requests().empty());
}

TEST_F(CommunityTest, IconDocumentAnnouncesItsBase64Length) {
    saveAccount(42, "anna", "secret");
    makeClient();
    const int32_t category = addCategory("Triesen", {"Kapelle"});
    // The row gives the category its server id 812. Without it publishMedia would be refused as
    // not possible before it looked for the icon file.
    ASSERT_TRUE(store->upsertCommunityItem(1, category, 812, 42, "anna", 0, false, 900, 0));
    CommunityRecorder& heard = recorder();
    // The icon file is missing: could not start.
    ASSERT_EQ(executeBound(db, "UPDATE categories SET categoryIcon = 'ten.png' WHERE categoryId = ?1;", {category}), 0);
    EXPECT_EQ(client->publishMedia(category, heard.callbacks(), false), 0);
    EXPECT_EQ(client->uploadChannel().error(), kCommunityCannotStart);

    dir.write("ten.png", "0123456789");
    ASSERT_EQ(client->publishMedia(category, heard.callbacks(), false), 1);
    ASSERT_TRUE(heard.waitDone());
    std::this_thread::sleep_for(50ms);
    const HttpTestRequest sent = requests().at(0);
    const std::string item = client->userElement() + "<pmi csid=\"812\" type=\"png\"/>";
    // 82 is the fixed text around the item: 38 characters for the XML declaration, 16 up to the
    // version's end, and 14 each before and after the data. The icon's ten bytes make four base64
    // groups of four characters, which is the 16.
    EXPECT_EQ(sent.header("content-length"), std::to_string(item.size() + 82 + 16));
    EXPECT_EQ(sent.body, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cr><pv>1.0</pv>" + item +
                             "<mic><![CDATA[MDEyMzQ1Njc4OQ==]]></mic></cr>");
}

TEST_F(CommunityTest, ShortAnswersStayInMemoryLongerOnesGoToTheFile) {
    makeClient();
    struct Case {
        std::string body;
        bool inMemory;
    };
    // The limit lies between the two bodies: five bytes are handed over as text, six are written
    // to the given path. The received count must be right both ways.
    for (const Case& c : {Case{"12345", true}, Case{"123456", false}}) {
        answers["get"] = answer(c.body);
        CommunityRecorder& heard = recorder();
        const std::string path = dir.file("download_response.tmp");
        ASSERT_EQ(client->getItem(heard.callbacks(), 812, 0, path), 1);
        ASSERT_TRUE(heard.waitDone());
        EXPECT_EQ(heard.hasText, c.inMemory) << c.body;
        EXPECT_EQ(heard.received, c.body.size());
        if (c.inMemory) {
            EXPECT_EQ(heard.text, c.body);
        } else {
            EXPECT_EQ(fileBytes(path), c.body);
        }
    }
}

TEST_F(CommunityTest, HttpFailureCodesReachTheErrorCallback) {
    saveAccount(42, "anna", "secret");
    makeClient();
    answers["vote"] = answer("no", 500);
    CommunityRecorder& heard = recorder();
    ASSERT_EQ(client->vote(heard.callbacks(), 812, 4), 1);
    ASSERT_TRUE(heard.waitDone());
    ASSERT_EQ(heard.errors.size(), 1u);
    // The callback gets a negative code for the status 500, and the channel must be free again
    // after the failure.
    EXPECT_LT(heard.errors[0], 0);
    EXPECT_FALSE(client->uploadChannel().busy());
}

TEST_F(CommunityTest, BusyUploadChannelRefusesUntilItsTransferIsCancelled) {
    saveAccount(42, "anna", "secret");
    makeClient();
    std::atomic<bool> release{false};
    HttpTestResponse slow;
    slow.announcedSize = 2;
    // Holds the reply back until the test releases it, which keeps the first vote's transfer open.
    // Then it delivers the two announced bytes at position 0 and ends the stream at the next call.
    slow.stream = [&release](uint64_t position, char* buffer, size_t) -> long {
        while (!release) {
            std::this_thread::sleep_for(5ms);
        }
        if (position > 0) {
            return HttpTestResponse::kStreamEnd;
        }
        buffer[0] = 'o';
        buffer[1] = 'k';
        return 2;
    };
    answers["vote"] = slow;
    CommunityRecorder& first = recorder();
    ASSERT_EQ(client->vote(first.callbacks(), 812, 4), 1);
    CommunityRecorder& second = recorder();
    // Refused at once and not queued; the first vote keeps the channel.
    EXPECT_EQ(client->vote(second.callbacks(), 812, 5), 0);
    EXPECT_EQ(client->uploadChannel().error(), kCommunityBusy);
    // Closing a dialog cancels its transfer; the next vote may go.
    std::thread releaser([&release] {
        // The server's reply is released from a second thread because this one is inside cancel
        // meanwhile. The delay lets the cancel begin while the transfer is still open.
        std::this_thread::sleep_for(100ms);
        release = true;
    });
    client->uploadChannel().cancel();
    // Joined before the checks, and before the flag the thread refers to goes out of scope.
    releaser.join();
    EXPECT_FALSE(client->uploadChannel().busy());
    {
        // The server's threads read the answers under this lock.
        std::lock_guard guard(serverMutex);
        // Takes the slow reply away, so that the third vote gets the server's usual answer.
        answers.erase("vote");
    }
    CommunityRecorder& third = recorder();
    EXPECT_EQ(client->vote(third.callbacks(), 812, 5), 1);
    ASSERT_TRUE(third.waitDone());
    std::lock_guard guard(first.mutex);
    // A cancelled transfer reports neither an answer nor an error, so a dialog that has closed is
    // not called back.
    EXPECT_FALSE(first.answered);
    EXPECT_TRUE(first.errors.empty());
}

TEST_F(CommunityTest, WithoutServiceAddressNothingIsSent) {
    // With an account saved, a refusal can come only from the address. The vote covers the upload
    // channel and the list the download channel.
    saveAccount(42, "anna", "secret");
    for (const char* address : {"", "http://example.org/", "ftp://x/"}) {
        makeClient(address);
        EXPECT_FALSE(client->available());
        EXPECT_FALSE(client->ready());
        CommunityRecorder& heard = recorder();
        EXPECT_EQ(client->vote(heard.callbacks(), 812, 3), 0);
        EXPECT_EQ(client->uploadChannel().error(), kCommunityNotPossible);
        EXPECT_EQ(client->listCategories(heard.callbacks(), "", "", "LIE", {}, dir.file("l.tmp")), 0);
        EXPECT_EQ(client->downloadChannel().error(), kCommunityNotPossible);
    }
    EXPECT_TRUE(requests().empty());
}

TEST(CommunityBaseUrl, HttpsOrLoopback) {
    struct Case {
        const char* address;
        const char* url;
    };
    // Plain http is accepted for the loopback hosts only, and the host must match as a whole:
    // "127.0.0.1.evil.example" merely begins like one. A missing slash at the end is added, so
    // both https forms give the same URL. An address without a host gives an empty one.
    const Case cases[] = {
        {"https://svc.example/", "https://svc.example/community/"},
        {"https://svc.example", "https://svc.example/community/"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/community/"},
        {"http://localhost/", "http://localhost/community/"},
        {"http://127.0.0.1.evil.example/", ""},
        {"http://svc.example/", ""},
        {"https://", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommunityClient::communityBaseUrl(c.address), c.url) << c.address;
    }
}

}  // namespace
}  // namespace korvel::test
