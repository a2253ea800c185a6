// The content store against a real HTTP server: catalogue answers cut into
// records while they arrive in small pieces, the incomplete-answer notice,
// the product list read into install rows, and the rows' check marks and
// space rules.
#include "content/FinishedObserver.h"
#include "content/StoreClient.h"
#include "content/StoreIcons.h"
#include "content/StoreInstallRows.h"
#include "content/UpdateManager.h"
#include "core/text/Base64.h"
#include "fakes/FakeUpdateHost.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvel {
namespace {

// Stands in for the event poster and records the codes it is given. The list is handed out as a
// copy made under the lock, so a test can compare it while further events may arrive.
class EventLog : public AppEventPoster {
public:
    EventLog() : AppEventPoster(nullptr) {}
    int notify(int code, intptr_t) override {
        std::lock_guard guard(mutex_);
        codes_.push_back(code);
        return 1;
    }
    std::vector<int> codes() {
        std::lock_guard guard(mutex_);
        return codes_;
    }

private:
    std::mutex mutex_;
    std::vector<int> codes_;
};

// Answers in pieces of `piece` bytes, so elements span the pieces.
test::HttpTestResponse pieces(std::string body, size_t piece) {
    test::HttpTestResponse response;
    response.stream = [body, piece](uint64_t position, char* buffer, size_t max) -> long {
        if (position >= body.size()) {
            return test::HttpTestResponse::kStreamEnd;
        }
        // The smallest of the piece, the room in the buffer and the rest of the body. With pieces
        // of 5, a body of 12 bytes goes out as 5, 5 and 2, and the next call reports the end.
        const size_t count = std::min({piece, max, body.size() - static_cast<size_t>(position)});
        body.copy(buffer, count, static_cast<size_t>(position));
        return static_cast<long>(count);
    };
    return response;
}

class StoreRun : public ::testing::Test {
protected:
    StoreRun()
        : server_([this](const test::HttpTestRequest& request) {
              std::lock_guard guard(mutex_);
              // A path without a prepared answer gives an empty body. Pieces of 5 bytes are
              // shorter than the tags, so the reader has to join them.
              return pieces(answers_[request.path], 5);
          }) {
        manager_.setFolders((dir_.path() / "Korvel").string(), dir_.path().string());
        client_.setServiceAddresses(server_.url("/otastore"), server_.url("/updates"), "");
        client_.setObserver(&collector_);
    }

    void answer(const std::string& path, const std::string& body) {
        std::lock_guard guard(mutex_);
        answers_[path] = body;
    }

    test::TempDir dir_;
    std::mutex mutex_;
    std::map<std::string, std::string> answers_;
    RequestParameters request_{"PNA", "device 1", "Oem", "Korvel", "10.1.15"};
    test::FakeUpdateHost host_;
    FileSystemFolders folders_;
    UpdateManager manager_{"", "list.xml", &request_, host_, folders_};
    EventLog events_;
    StoreClient client_{&manager_, &request_, &events_};
    test::FinishedObserver collector_;
    // Declared last and so destroyed first: the handler uses the lock and the answers, which must
    // still exist until the server has stopped.
    test::HttpTestServer server_;
};

TEST_F(StoreRun, RootCategoryArrivesInPiecesAndIsWhole) {
    answer("/otastore/category/",
           "<basket><category id='4' icon_id='m'><![CDATA[Maps]]></category>"
           "<category id='0'><![CDATA[No id]]></category>"
           "<product id='12' channel='web'><![CDATA[Alps]]></product></basket>");
    // Category 0 is the root and puts no number into the path, whereas category 7 is asked for as
    // "/category/7".
    ASSERT_EQ(client_.requestCategory(0, 3), 1);
    // The space in "device 1" is escaped as %20, and a channel that was not given is still sent,
    // with an empty value.
    EXPECT_EQ(client_.lastAddress(), server_.url("/otastore") +
                                         "/category/?model=PNA&device_id=device%201&lang=3"
                                         "&version=10.1.15&oem=Oem&appname=Korvel&channel=");
    ASSERT_TRUE(collector_.wait());
    client_.cancel();
    // The category with id 0 is kept too, as the middle record, so the product is found at index
    // 2.
    ASSERT_EQ(collector_.records.size(), 3u);
    EXPECT_EQ(collector_.records[0]->name, "Maps");
    EXPECT_EQ(collector_.records[2]->kind, StoreCategory::kProduct);
    EXPECT_EQ(collector_.records[2]->name, "Alps");
    EXPECT_TRUE(events_.codes().empty());
}

TEST_F(StoreRun, AnswerWithoutElementsOrEndIsIncomplete) {
    // The answer breaks off inside a tag, so there is neither a whole element nor an end. The
    // request must still finish, and the notice must come exactly once.
    answer("/otastore/category/7", "<basket><categ");
    ASSERT_EQ(client_.requestCategory(7, 0, "beta"), 1);
    EXPECT_NE(client_.lastAddress().find("/category/7?"), std::string::npos);
    EXPECT_NE(client_.lastAddress().find("&channel=beta"), std::string::npos);
    ASSERT_TRUE(collector_.wait());
    client_.cancel();
    EXPECT_EQ(events_.codes(), std::vector<int>{kEventStoreAnswerIncomplete});
}

// The job thread is shared with the update engine: a list that cancels
// after its own request ended must not stop the engine's job.
TEST_F(StoreRun, CancelAfterTheRequestLeavesAnotherOwnersJobRunning) {
    answer("/otastore/category/", "<basket><category id='4'><![CDATA[Maps]]></category></basket>");
    ASSERT_EQ(client_.requestCategory(0, 0), 1);
    ASSERT_TRUE(collector_.wait());
    WaitingThread& worker = manager_.jobThread();
    // The observer can hear of the end before the job has left the thread. Waiting until the
    // thread is idle makes sure that the job posted next is the one running or queued when cancel
    // is called.
    ASSERT_TRUE(worker.waitUntil([&] { return !worker.isPending(); }, 5000));

    struct Foreign {
        std::atomic<bool> release{false};
        std::atomic<bool> stopped{false};
    } foreign;
    worker.post(
        [](void* context, void*, const std::atomic<bool>* stop, uintptr_t) {
            auto& job = *static_cast<Foreign*>(context);
            // The job ends when the test releases it or when its stop flag is raised, and the
            // flag's state is noted on the way out. A cancel that reached this job would therefore
            // show as stopped.
            while (!job.release.load() && !stop->load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            job.stopped = stop->load();
        },
        nullptr, nullptr, &foreign, nullptr, 0);
    client_.cancel();
    foreign.release = true;
    // The job works on a local object, so the test waits for it to end before reading the result
    // and leaving.
    ASSERT_TRUE(worker.waitUntil([&] { return !worker.isPending(); }, 5000));
    EXPECT_FALSE(foreign.stopped.load());
}

TEST_F(StoreRun, ProductListBecomesOneRowPerProduct) {
    const std::string card = (dir_.path() / "Korvel").string();
    // Of the three files listed below, current.txt has its listed 5 bytes, old.txt has 2 bytes
    // where 1048576 are listed, and new.txt does not exist.
    std::filesystem::create_directories(card + "/voices");
    std::ofstream(card + "/voices/current.txt") << "12345";
    std::ofstream(card + "/voices/old.txt") << "12";
    const std::string base = server_.url("/get");
    // Only the first file names the product. The other two join its row through the same product
    // id, 9.
    answer("/updates/",
           "<products baseurl='" + base64Encode(base.data(), base.size()) +
               "'><file srvpath='/a' size='5' product_id='9' product_name='Voices'>%r/voices/current.txt</file>"
               "<file srvpath='/b' size='1048576' product_id='9'>%r/voices/old.txt</file>"
               "<file srvpath='/c' size='1048576' product_id='9'>%r/voices/new.txt</file>"
               "</products>");
    ASSERT_EQ(client_.requestProductList(0, 0), 1);
    EXPECT_NE(client_.lastAddress().find("/updates/?id=device%201&model=PNA"), std::string::npos);
    ASSERT_TRUE(collector_.wait());
    client_.cancel();
    ASSERT_EQ(collector_.entries.size(), 3u);
    std::vector<StoreInstallRow> rows = buildInstallRows(collector_.entries);
    ASSERT_EQ(rows.size(), 1u);
    const StoreInstallRow& row = rows[0];
    // One file is current and two are not, so the row is checked and marked as installed in part,
    // yet counts neither as installed nor as up to date.
    EXPECT_TRUE(row.checked);
    EXPECT_FALSE(row.installed);
    EXPECT_FALSE(row.upToDate);
    EXPECT_TRUE(row.installedMark);
    // The total covers all three files, the current one included: 5 + 2 * 1048576 = 2097157 bytes.
    EXPECT_EQ(row.total, 5u + 2 * 1048576);
    EXPECT_EQ(row.iconName, "information");

    // Unchecking deselects the missing file only; the outdated one stays.
    for (auto& entry : collector_.entries) {
        // Selects the outdated and the missing file, the state from which the row is then
        // unchecked.
        entry->selected = entry->needsDownload;
    }
    rows[0].checked = false;
    EXPECT_EQ(toggleInstallRow(collector_.entries, rows[0]), 1048576u);
    EXPECT_FALSE(collector_.entries[2]->selected);
    EXPECT_TRUE(collector_.entries[1]->selected);
}

TEST(StoreInstallRows, SizeTextsAndSpace) {
    StoreInstallRow row;
    // The second size is what is still missing: 2.00 MB less 0.50 MB gives the 1.50 MB in front.
    // With nothing missing, or with everything missing, only the total is shown.
    row.setSizes(2 * 1048576, 1048576 / 2, 0);
    EXPECT_EQ(row.sizeText, "1.50 MB / 2.00 MB");
    row.setSizes(2 * 1048576, 0, 0);
    EXPECT_EQ(row.sizeText, "2.00 MB");
    row.setSizes(700, 700, 0);
    EXPECT_EQ(row.sizeText, "700 bytes");

    const uint64_t mb = 1048576;
    // The first figure is 10 MB in both calls, so the fall of the second from 7 to 2 MB is what
    // makes 4 MB no longer fit.
    EXPECT_TRUE(installFits(4 * mb, {10 * mb, 7 * mb}));
    EXPECT_FALSE(installFits(4 * mb, {10 * mb, 2 * mb}));
    EXPECT_TRUE(installFits(0, {2 * mb, 7 * mb}));
    // The download must leave room to spare: 300 MB do not fit into 500 MB, but they fit into 700
    // MB.
    EXPECT_FALSE(voiceDownloadFits(500 * mb, 300 * mb));
    EXPECT_TRUE(voiceDownloadFits(700 * mb, 300 * mb));
    // The sizes are unsigned, so 100 MB less 300 MB would wrap to a huge remainder and pass if the
    // two were not compared first.
    EXPECT_FALSE(voiceDownloadFits(100 * mb, 300 * mb)) << "no wrap below the download";
}

// The icon id comes from the service: escaped in the address, a safe base
// name in the file, which never leaves the icon folder.
TEST(StoreIcons, IconFilesStayInTheirFolder) {
    struct Case {
        std::string iconId;
        std::string address;
        std::string file;
    };
    // A slash becomes %2F in the address and an underscore in the file name. An id that starts
    // with a dot gets an underscore in front, so "../../etc/x" turns into "_.._.._etc_x", a single
    // name without a separator.
    const std::vector<Case> cases{
        {"earth2", "http://s/otastore/icon/earth2?resolution=24", "/icons/1_3_earth2_24.png"},
        {"../../etc/x", "http://s/otastore/icon/..%2F..%2Fetc%2Fx?resolution=24", "/icons/1_3__.._.._etc_x_24.png"},
        {"/abs", "http://s/otastore/icon/%2Fabs?resolution=24", "/icons/1_3__abs_24.png"},
    };
    for (const Case& c : cases) {
        const IconRequest icon = catalogueIcon("http://s/otastore", "/icons", 1, 3, c.iconId, 24);
        EXPECT_EQ(icon.first, c.address) << c.iconId;
        EXPECT_EQ(icon.second, c.file) << c.iconId;
        EXPECT_EQ(std::filesystem::path(icon.second).parent_path(), "/icons") << c.iconId;
    }
    // Product icons begin with 2 where the catalogue icons above begin with 1, so the two kinds do
    // not overwrite each other's files. The product id fills both middle places.
    EXPECT_EQ(productIcon("http://s/otastore", "/icons", 12, 48),
              IconRequest("http://s/otastore/product/12/icon?resolution=48", "/icons/2_12_12_48.png"));
}

// A voice's flag takes the size where the list's pattern ends in "%hu", even
// when the service's address holds "%hu" itself; without both patterns the
// row has no flag.
TEST(StoreIcons, FlagPatternsTakeTheIconSize) {
    EXPECT_EQ(flagIcon("http://f/%hu/de.png", "/icons/%hu_de.png", 24),
              IconRequest("http://f/24/de.png", "/icons/24_de.png"));
    // Only the last "%hu" is filled, and the earlier one stays as part of the address. Using the
    // address as a printf format would fill the first and look for a second argument.
    EXPECT_EQ(flagIcon("http://f/%hu/x/%hu/de.png", "/icons/%hu_de.png", 48),
              IconRequest("http://f/%hu/x/48/de.png", "/icons/48_de.png"));
    EXPECT_EQ(flagIcon("", "/icons/%hu_de.png", 24), IconRequest());
    EXPECT_EQ(flagIcon("http://f/%hu/de.png", "", 24), IconRequest());
}

}  // namespace
}  // namespace korvel
