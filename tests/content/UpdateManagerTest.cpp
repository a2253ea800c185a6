// Update runs against a real HTTP server on 127.0.0.1 that serves the demo
// card's real files: an older card is brought up to date, a damaged archive
// is given up after its attempts, and lists that name paths outside the data
// folder, refuse the run or do not fit are handled as the dialog expects.
#include "content/UpdateManager.h"
#include "core/text/Base64.h"
#include "datafile/ZbiArchive.h"
#include "fakes/FakeUpdateHost.h"
#include "mapdata/MapFile.h"
#include "storage/DBManager.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace korvel {
namespace {

namespace fs = std::filesystem;
// The demo card's folder comes in through a macro. Tests that need a changed card build one in a
// temporary folder, so the originals stay the reference that results are compared with.
const std::string kDemoCard = KORVEL_DEMO_CARD;

// Gives the eight-digit upper-case form that the "crc32" attributes and the checksum of an entry
// use, with leading zeros: 0x1A2B becomes "00001A2B". The buffer has room for the eight digits and
// the terminator.
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// Serves files by path, whole or from a "Range" start, and notes each request.
class FileService {
public:
    FileService() : server_([this](const test::HttpTestRequest& request) { return answer(request); }) {}

    // Adding a path a second time replaces its body. run() depends on this, since it puts a new
    // list under "/updates/" for each run on the same service.
    void serve(const std::string& path, std::string body) {
        std::lock_guard guard(mutex_);
        files_[path] = std::move(body);
    }
    std::string url(const std::string& path) const { return server_.url(path); }
    // Hands out a copy taken under the lock, so a test can go through it while the server might
    // still add requests.
    std::vector<std::string> requests() {
        std::lock_guard guard(mutex_);
        return requests_;
    }

private:
    // Called by the server for each request. The lock is held until the response is filled, so
    // serve() cannot replace a body between the lookup and the copy.
    test::HttpTestResponse answer(const test::HttpTestRequest& request) {
        std::lock_guard guard(mutex_);
        const std::string range = request.header("Range");
        // Noted before the lookup, so a request that ends in 404 is in the list too. A whole fetch
        // is noted as the bare path and a continued one with its range, as in "/mapfile
        // bytes=500-", which lets tests tell the two apart.
        requests_.push_back(request.path + (range.empty() ? "" : " " + range));
        test::HttpTestResponse response;
        auto file = files_.find(request.path);
        if (file == files_.end()) {
            response.status = 404;
            return response;
        }
        size_t from = 0;
        // For a body of 10 bytes, "bytes=4-" answers 206 with the last 6 bytes and "bytes 4-9/10".
        // A missing header, or a start at or behind the end such as "bytes=10-", falls through to
        // the whole body. An end given in the range is not looked at. An empty body never gets in
        // here, so the size minus one below cannot wrap.
        if (std::sscanf(range.c_str(), "bytes=%zu-", &from) == 1 && from < file->second.size()) {
            response.status = 206;
            response.body = file->second.substr(from);
            response.headers.push_back({"Content-Range", "bytes " + std::to_string(from) + "-" +
                                                             std::to_string(file->second.size() - 1) + "/" +
                                                             std::to_string(file->second.size())});
            return response;
        }
        response.body = file->second;
        return response;
    }

    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::vector<std::string> requests_;
    // Has to stay the last member. Members are built in the order of declaration, so the lock and
    // both containers exist before the handler can be called, and they are destroyed in reverse,
    // so the server goes before the data its handler uses.
    test::HttpTestServer server_;
};

// Follows a run as the update dialog does: parse once the list arrived, and
// wait for the end.
class RunObserver : public UpdateObserver {
public:
    explicit RunObserver(UpdateManager& manager) : manager_(manager) {}

    // A failed list ends the wait at once with -1, instead of leaving the test to run into the
    // time limit.
    void onListReady(const std::string&, bool failed) override {
        if (failed) {
            finish(-1);
        } else {
            // Hands control back to the manager, which reads the list it has fetched and works
            // through it. The end then comes in through onFinished().
            manager_.startListJob();
        }
    }
    void onFinished(int32_t code) override { finish(code); }

    // The run's code, or -999 when it did not end in time.
    int32_t wait() {
        // The condition is tested under the lock before any sleep, so a run that ended before
        // wait() was called is not missed, and a wake-up without a cause does not end the wait.
        std::unique_lock guard(mutex_);
        done_.wait_for(guard, std::chrono::seconds(60), [this] { return finished_; });
        return finished_ ? code_ : -999;
    }

private:
    // Notifies while the lock is held. The waiting thread cannot leave wait() until the lock is
    // free, so an observer on a test's stack is not destroyed while notify_all() is still at work
    // on it.
    void finish(int32_t code) {
        std::lock_guard guard(mutex_);
        code_ = code;
        finished_ = true;
        done_.notify_all();
    }

    UpdateManager& manager_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    int32_t code_ = 0;
};

// Answers the free space from a plain field, so a test sets the exact number of bytes instead of
// depending on the machine's disk. The start value is the largest 32-bit number, ample for the
// demo files.
class FixedSpace : public FileSystemFolders {
public:
    uint64_t freeSpace(std::string_view) override { return free; }
    uint64_t free = 4294967295ull;
};

// Gives each test a card folder and a work folder side by side in one temporary folder. A path
// that climbs out of the card, such as "%r/../escaped", would therefore land in the temporary
// folder, where a test can look for it.
class UpdateRun : public ::testing::Test {
protected:
    UpdateRun() {
        fs::create_directories(card());
        fs::create_directories(work());
    }

    std::string card() const { return (dir_.path() / "Korvel").string(); }
    std::string work() const { return (dir_.path() / "work").string(); }
    // The manager keeps its files in a folder "updates" below the work folder it is given, so the
    // log is found there and not in work() itself.
    std::string log() const { return test::fileBytes(work() + "/updates/update.log"); }

    // Lists the files on the service under "/files" and runs the update.
    int32_t run(const std::string& entries, UpdateManager** out = nullptr) {
        // The list carries the base address in Base64, and the server path of an entry is put
        // behind it: "/files" and "/VoxaDE.zbi" are requested as "/files/VoxaDE.zbi", the path
        // under which served() stores the body.
        const std::string base = service_.url("/files");
        service_.serve("/updates/",
                       "<updates baseurl='" + base64Encode(base.data(), base.size()) + "'>" + entries + "</updates>");
        // Each run gets a new manager, and the one before is destroyed by the assignment. What
        // carries over between two runs in one test is the card, the work folder and the service.
        manager_ =
            std::make_unique<UpdateManager>(service_.url("/updates/"), "updatebasket.xml", &request_, host_, folders_);
        // The folders have to be set before the list is asked for, because "%r" in the listed
        // paths stands for the card folder given here.
        manager_->setFolders(card(), work());
        RunObserver observer(*manager_);
        manager_->setObserver(&observer, false);
        if (out != nullptr) {
            *out = manager_.get();
        }
        // A run that could not be started gives -998, so it can be told from a failed list (-1)
        // and from a run that did not end in time (-999).
        if (!manager_->requestUpdateList()) {
            return -998;
        }
        const int32_t code = observer.wait();
        // Copied once the end was reported, so tests can read the counts and the error text after
        // the manager was stopped or replaced by the next run.
        status_ = manager_->status();
        manager_->stop();
        return code;
    }

    // Returns the body it has stored, so a test can take the listed size from it and compare the
    // card with the same bytes later.
    std::string served(const std::string& name, const std::string& body) {
        service_.serve("/files/" + name, body);
        return body;
    }

    // Members are destroyed in reverse order. The manager goes before the parameters, host,
    // folders and service it works with, and the temporary folder goes last, when nothing uses
    // files in it any more.
    test::TempDir dir_;
    FileService service_;
    RequestParameters request_{"PNA", "device 1", "Oem", "Korvel", "10.1.15"};
    test::FakeUpdateHost host_;
    FixedSpace folders_;
    std::unique_ptr<UpdateManager> manager_;
    UpdateStatus status_;
};

// The name is the path on the server, the listed text is the place on the card, and the two need
// not match. Nothing is escaped: the texts go into the XML as they are, so attributes must come as
// finished pairs such as "update_only='1'".
std::string fileEntry(const std::string& name, const std::string& listed, uint64_t size,
                      const std::string& attributes = std::string()) {
    return "<file srvpath='/" + name + "' size='" + std::to_string(size) + "' " + attributes + ">" + listed + "</file>";
}

// Runs one list over three states of an installed file: a map cut in half, a voice with other
// content, and a marker with the same bytes. The marker is listed without version and checksum and
// is expected in the log as updated, although its content does not change.
TEST_F(UpdateRun, BringsAnOlderDemoCardUpToDate) {
    const std::string map = served("LIE_OSM.map", test::fileBytes(kDemoCard + "/maps/LIE_OSM.map"));
    const std::string voice = served("VoxaDE.zbi", test::fileBytes(kDemoCard + "/voices/VoxaDE.zbi"));
    const std::string marker = served("setup.vn", "10.1.15");
    MapInfoHeader mapHeader;
    // An assertion rather than an expectation, because the list below is built from this header:
    // its version and checksum have to be those of the served file.
    ASSERT_TRUE(MapFile::readInfoHeader(kDemoCard + "/maps/LIE_OSM.map", mapHeader));
    ZbiArchive archive;
    ASSERT_TRUE(archive.open(kDemoCard + "/voices/VoxaDE.zbi"));
    std::unique_ptr<ArchiveInfo> info;
    archive.readInfo(info, false);
    ASSERT_TRUE(info);

    // The older card: half the map, another voice archive under the German
    // name, the same version marker.
    fs::create_directories(card() + "/maps");
    fs::create_directories(card() + "/voices");
    fs::create_directories(card() + "/setup");
    // The start of the map is kept, and with it the header that names the release. The binary mode
    // matters on platforms that would otherwise translate line ends and change the length.
    std::ofstream(card() + "/maps/LIE_OSM.map", std::ios::binary) << map.substr(0, map.size() / 2);
    fs::copy_file(kDemoCard + "/voices/VoxaEN.zbi", card() + "/voices/VoxaDE.zbi");
    std::ofstream(card() + "/setup/setup.vn") << marker;
    const std::string version = std::to_string(info->versionMajor) + "." + std::to_string(info->versionMinor);
    std::ostringstream list;
    // The alert folder is not on the card yet, so this element has to create it, and the log
    // reports it as created while the files are reported as updated.
    list << "<dir>%r/alerts_db/</dir>"
         << fileEntry("LIE_OSM.map", "%r/maps/LIE_OSM.map", map.size(),
                      "version='" + std::to_string(mapHeader.versionMajor) + "." +
                          std::to_string(mapHeader.versionMinor) + "' crc32='" + hex(mapHeader.checksum) + "'")
         << fileEntry("VoxaDE.zbi", "%r/voices/VoxaDE.zbi", voice.size(),
                      "version='" + version + "' crc32='" + hex(info->storedChecksum) + "'")
         << fileEntry("setup.vn", "%r/setup/setup.vn", marker.size());

    EXPECT_EQ(run(list.str()), kUpdateOk);
    EXPECT_EQ(status_.failures, 0u);
    // Compared inside EXPECT_TRUE so that a failure does not print two whole files, as EXPECT_EQ
    // would.
    EXPECT_TRUE(test::fileBytes(card() + "/maps/LIE_OSM.map") == map);
    EXPECT_TRUE(test::fileBytes(card() + "/voices/VoxaDE.zbi") == voice);
    EXPECT_EQ(test::fileBytes(card() + "/setup/setup.vn"), marker);
    // A download is collected under the listed name with ".new" behind it, so none may be left
    // once the file is in place.
    EXPECT_FALSE(fs::exists(card() + "/maps/LIE_OSM.map.new"));

    const std::string written = log();
    EXPECT_NE(written.find("*** UPDATED    : " + card() + "/maps/LIE_OSM.map"), std::string::npos) << written;
    EXPECT_NE(written.find("*** UPDATED    : " + card() + "/voices/VoxaDE.zbi"), std::string::npos) << written;
    EXPECT_NE(written.find("*** UPDATED    : " + card() + "/setup/setup.vn"), std::string::npos) << written;
    EXPECT_NE(written.find("*** CREATED    : " + card() + "/alerts_db/"), std::string::npos) << written;
}

// The content store's way in: a product list read by the manager, its
// selection queued and run. The shorter map of this release is verified,
// found short, and continued where it ends.
TEST_F(UpdateRun, StoreSelectionContinuesAShorterMap) {
    const std::string map = test::fileBytes(kDemoCard + "/maps/LIE_OSM.map");
    service_.serve("/mapfile", map);
    MapInfoHeader header;
    ASSERT_TRUE(MapFile::readInfoHeader(kDemoCard + "/maps/LIE_OSM.map", header));
    fs::create_directories(card() + "/maps");
    std::ofstream(card() + "/maps/LIE_OSM.map", std::ios::binary) << map.substr(0, map.size() / 2);

    // The manager is built here and not by run(), because a store selection takes its entries from
    // the product list and asks for no update list.
    manager_ =
        std::make_unique<UpdateManager>(service_.url("/updates/"), "updatebasket.xml", &request_, host_, folders_);
    manager_->setFolders(card(), work());
    const std::string base = service_.url("/mapfile");
    // The map element has no server path, so the base address is the address of the file itself.
    // Its text names just a folder, and the file name is made from the attributes: map "LIE" and
    // provider "OSM" give "LIE_OSM.map".
    const std::string products = "<products baseurl='" + base64Encode(base.data(), base.size()) +
                                 "'><map provider='OSM' map='LIE' region='EU' date='2026' version='" +
                                 std::to_string(header.versionMajor) + "." + std::to_string(header.versionMinor) +
                                 "' crc32='" + hex(header.checksum) + "' size='" + std::to_string(map.size()) +
                                 "' product_id='4' product_name='Liechtenstein'>%r/maps/</map></products>";
    std::vector<std::unique_ptr<UpdateEntry>> entries;
    // The entries are already checked against the card when the callback gets them, which is why
    // the resume flag and the remaining size can be tested before anything is queued. The callback
    // moves each entry out and owns it from then on.
    ASSERT_TRUE(manager_->readProductList(
        products,
        [&](std::unique_ptr<UpdateEntry>& entry) {
            entries.push_back(std::move(entry));
            return true;
        },
        nullptr));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->localPath, card() + "/maps/LIE_OSM.map");
    EXPECT_TRUE(entries[0]->resume);
    // Not simply half the size, because the division rounds down. With 1001 bytes, 500 are on the
    // card and 501 are still to be fetched.
    EXPECT_EQ(entries[0]->toDownload, map.size() - map.size() / 2);
    ASSERT_TRUE(manager_->queueStoreSelection(entries));
    // Queuing is enough to mark the maps as changed, so this holds before the run has fetched
    // anything.
    EXPECT_TRUE(manager_->mapsChanged());

    RunObserver observer(*manager_);
    // Set before the run starts, otherwise its end could be reported with nobody listening and
    // wait() would use up its time.
    manager_->setObserver(&observer, false);
    manager_->runStoreSelection();
    EXPECT_EQ(observer.wait(), kUpdateOk);
    EXPECT_EQ(manager_->status().failures, 0u);
    manager_->stop();
    EXPECT_TRUE(test::fileBytes(card() + "/maps/LIE_OSM.map") == map);
    const std::vector<std::string> requests = service_.requests();
    // The whole list is compared, so a second request, or one for an update list, would fail the
    // test as well. The start of the range equals the number of bytes already on the card.
    EXPECT_EQ(requests, std::vector<std::string>{"/mapfile bytes=" + std::to_string(map.size() / 2) + "-"})
        << "only the missing bytes are fetched";
    EXPECT_NE(log().find("*** UPDATED    : " + card() + "/maps/LIE_OSM.map"), std::string::npos) << log();
}

// Voices the store installs are kept with their products, the fetched one
// and the one already current alike, also when the run is cancelled
// afterwards (the dialog resets the manager before it applies the changes).
TEST_F(UpdateRun, StoreVoicesAreKeptWithTheirProducts) {
    // Writes down the products handed to the host, in the order of the calls, so the test can see
    // both when they are handed over and how often.
    struct ProductHost : test::FakeUpdateHost {
        void keepVoiceProduct(const VoiceProduct& product) override { kept.push_back(product); }
        std::vector<VoiceProduct> kept;
    } host;
    const VoiceProduct voices[] = {{"VoxaDE.zbi", 12, "German voice"}, {"VoxaEN.zbi", 13, "English voice"}};
    const std::string base = service_.url("/files");
    std::string list = "<products baseurl='" + base64Encode(base.data(), base.size()) + "'>";
    for (const VoiceProduct& voice : voices) {
        const std::string bytes = served(voice.fileName, test::fileBytes(kDemoCard + "/voices/" + voice.fileName));
        list += "<voice srvpath='/" + voice.fileName + "' size='" + std::to_string(bytes.size()) + "' product_id='" +
                std::to_string(voice.productId) + "' product_name='" + voice.productName + "'>%r/voices/" +
                voice.fileName + "</voice>";
    }
    // The English voice is on the card already.
    fs::create_directories(card() + "/voices");
    // The same bytes as the served ones, so this voice has nothing left to fetch. Its product has
    // to be kept all the same.
    fs::copy_file(kDemoCard + "/voices/VoxaEN.zbi", card() + "/voices/VoxaEN.zbi");
    list += "</products>";
    manager_ =
        std::make_unique<UpdateManager>(service_.url("/updates/"), "updatebasket.xml", &request_, host, folders_);
    manager_->setFolders(card(), work());
    std::vector<std::unique_ptr<UpdateEntry>> entries;
    ASSERT_TRUE(manager_->readProductList(
        list,
        [&](std::unique_ptr<UpdateEntry>& entry) {
            // Both voices are marked as selected, the one already on the card included, as both
            // are expected among the kept products.
            entry->selected = true;
            entries.push_back(std::move(entry));
            return true;
        },
        nullptr));
    ASSERT_TRUE(manager_->queueStoreSelection(entries));
    RunObserver observer(*manager_);
    manager_->setObserver(&observer, false);
    manager_->runStoreSelection();
    ASSERT_EQ(observer.wait(), kUpdateOk);
    manager_->stop();
    // Stop, reset, then apply is the order to keep here. The products must survive the reset and
    // must not reach the host before applyVoiceChanges() is called.
    manager_->reset(true, true);
    EXPECT_TRUE(host.kept.empty()) << "kept when the changes are applied";
    manager_->applyVoiceChanges();
    // The order in which the products arrive is not part of the expectation. Sorting by file name
    // brings them into the order of the table above, where "VoxaDE.zbi" comes before "VoxaEN.zbi".
    std::sort(host.kept.begin(), host.kept.end(),
              [](const VoiceProduct& a, const VoiceProduct& b) { return a.fileName < b.fileName; });
    EXPECT_EQ(host.kept, std::vector<VoiceProduct>(std::begin(voices), std::end(voices))) << log();
    host.kept.clear();
    // The first call has used up the kept products, so a repeated one must hand over nothing.
    manager_->applyVoiceChanges();
    EXPECT_TRUE(host.kept.empty()) << "each is kept once";
}

TEST(EntryCheck, AlertListWithAnotherCountIsFetched) {
    test::TempDir dir;
    const std::string path = dir.write("alerts.123", test::fileBytes(kDemoCard + "/alerts_db/alerts.123"));
    int count = 0;
    int created = 0;
    {
        // The block ends the life of this database object before checkEntry() opens the same file.
        DBManager db;
        ASSERT_EQ(db.openReadOnly(path), 0);
        db.queryInt(count, "SELECT COUNT(1) FROM alerts;");
        db.queryInt(created, "SELECT creation_date FROM info;");
    }
    UpdateEntry entry;
    entry.kind = UpdateKind::AlertList;
    entry.localPath = path;
    entry.size = fs::file_size(path);
    // Written out, unlike the count and the date, which are read from the file. A demo list with
    // another version would fail the first expectation below, so the two have to be changed
    // together.
    entry.version = "35";
    entry.creationDate = static_cast<uint32_t>(created);
    entry.recordCount = static_cast<uint32_t>(count);
    EXPECT_FALSE(checkEntry(entry, path, EntryCheckOptions{}));
    // One more than the file holds, while size, version and date still match. The count alone must
    // be enough to have the list fetched again.
    entry.recordCount = static_cast<uint32_t>(count + 1);
    EXPECT_TRUE(checkEntry(entry, path, EntryCheckOptions{}));
    // The listed version is a bound value, never part of the statement.
    entry.recordCount = static_cast<uint32_t>(count);
    // Pasted into the statement, this text would make its condition true for any row and the list
    // would pass as current. As a bound value it equals no version, so the file has to be fetched.
    entry.version = "35' OR '1'='1";
    EXPECT_TRUE(checkEntry(entry, path, EntryCheckOptions{}));
}

// One entry goes through all cases, so checkEntry() has to set its results anew each time. The
// second case leaves the resume flag set, and the third expects it cleared.
TEST(EntryCheck, ShorterMapResumesLongerOneIsFetchedAnew) {
    const std::string map = test::fileBytes(kDemoCard + "/maps/LIE_OSM.map");
    MapInfoHeader header;
    ASSERT_TRUE(MapFile::readInfoHeader(kDemoCard + "/maps/LIE_OSM.map", header));
    test::TempDir dir;
    UpdateEntry entry;
    entry.kind = UpdateKind::Map;
    entry.size = map.size();
    entry.checksum = hex(header.checksum);
    entry.version = std::to_string(header.versionMajor) + "." + std::to_string(header.versionMinor);
    struct Case {
        size_t length;
        bool needed;
        bool resume;
        uint64_t toDownload;
        uint64_t replaced;
    };
    const uint64_t size = map.size();
    // With a map of 1001 bytes the lengths are 1001, 500 and 1101. The first needs nothing, the
    // second continues with the missing 501 bytes, and the third is fetched whole, 1001 bytes,
    // with the 100 surplus bytes counted as replaced.
    const Case cases[] = {
        {map.size(), false, false, 0, 0},
        {map.size() / 2, true, true, size - map.size() / 2, 0},
        {map.size() + 100, true, false, size, 100},
    };
    for (const Case& c : cases) {
        std::string bytes = map.substr(0, std::min(c.length, map.size()));
        // Leaves the first two cases as they are and fills the longer one up with 'x'. All three
        // start with the real header, so the length is the one thing that differs.
        bytes.resize(c.length, 'x');
        const std::string path = dir.write("LIE_OSM.map", bytes);
        EXPECT_EQ(checkEntry(entry, path, EntryCheckOptions{}), c.needed) << c.length;
        EXPECT_EQ(entry.resume, c.resume) << c.length;
        EXPECT_EQ(entry.toDownload, c.toDownload) << c.length;
        EXPECT_EQ(entry.replaced, c.replaced) << c.length;
    }
    // Full verification reads the whole content: a changed byte is noticed.
    std::string damaged = map;
    // One bit in the last byte. Length and header stay right, so the quick check below still takes
    // the file as current.
    damaged[damaged.size() - 1] ^= 1;
    const std::string path = dir.write("LIE_OSM.map", damaged);
    EXPECT_FALSE(checkEntry(entry, path, EntryCheckOptions{}));
    EXPECT_TRUE(checkEntry(entry, path, EntryCheckOptions{.fullVerification = true}));
}

// The check keeps the release that an installed archive's or map's header
// names, also when the list names another; a missing file has none.
TEST(EntryCheck, RecordsTheReleaseOnTheCard) {
    const std::string voice = kDemoCard + "/voices/VoxaEN.zbi";
    const std::string map = kDemoCard + "/maps/LIE_OSM.map";
    ZbiArchive archive;
    ASSERT_TRUE(archive.open(voice));
    std::unique_ptr<ArchiveInfo> info;
    archive.readInfo(info, false);
    // Closed before the check opens the same file. The information read from the archive stays
    // valid, as the test owns it.
    archive.close();
    ASSERT_TRUE(info);
    MapInfoHeader header;
    ASSERT_TRUE(MapFile::readInfoHeader(map, header));
    struct Case {
        std::string path;
        UpdateKind kind;
        FileVersion onCard;
    };
    const Case cases[] = {
        {voice, UpdateKind::Voice, {info->versionMajor, info->versionMinor}},
        {map, UpdateKind::Map, {header.versionMajor, header.versionMinor}},
        {kDemoCard + "/voices/missing.zbi", UpdateKind::Voice, {}},
    };
    for (const Case& c : cases) {
        UpdateEntry entry;
        entry.kind = c.kind;
        // The real length, so a difference in size is not what makes the check ask for a download.
        // The missing file gets a 1, because file_size() would throw for it.
        entry.size = fs::exists(c.path) ? fs::file_size(c.path) : 1;
        entry.checksum = "1";
        entry.version = "999.9";
        // A start value that no case expects, so a check that leaves the field alone cannot pass.
        // For the missing file it must be put back to the empty version.
        entry.checkedVersion = {7, 7};
        EXPECT_TRUE(checkEntry(entry, c.path, EntryCheckOptions{})) << c.path;
        EXPECT_EQ(entry.checkedVersion, c.onCard) << c.path;
    }
}

TEST_F(UpdateRun, DamagedArchiveIsGivenUpAndTheInstalledOneKept) {
    // The served archive keeps the real header (stored checksum, version,
    // size) but its content is altered: only full verification notices.
    std::string voice = test::fileBytes(kDemoCard + "/voices/VoxaDE.zbi");
    ZbiArchive archive;
    ASSERT_TRUE(archive.open(kDemoCard + "/voices/VoxaDE.zbi"));
    std::unique_ptr<ArchiveInfo> info;
    archive.readInfo(info, false);
    ASSERT_TRUE(info);
    // Combining with a value other than zero is certain to change the byte. It lies ten bytes
    // before the end, so the length and the header stay as they were.
    voice[voice.size() - 10] ^= 0x5A;
    served("VoxaDE.zbi", voice);
    fs::create_directories(card() + "/voices");
    // No archive at all, so the entry cannot count as current. Its text shows afterwards whether
    // the installed file was touched.
    const std::string installed = "an older voice";
    std::ofstream(card() + "/voices/VoxaDE.zbi") << installed;

    const std::string version = std::to_string(info->versionMajor) + "." + std::to_string(info->versionMinor);
    // A file that is given up does not fail the run: the code is still kUpdateOk, and the failure
    // shows in the status and in the log.
    EXPECT_EQ(run(fileEntry("VoxaDE.zbi", "%r/voices/VoxaDE.zbi", voice.size(),
                            "version='" + version + "' crc32='" + hex(info->storedChecksum) + "'")),
              kUpdateOk);
    EXPECT_EQ(status_.failures, 1u);
    EXPECT_EQ(test::fileBytes(card() + "/voices/VoxaDE.zbi"), installed) << "nothing stored is lost";
    EXPECT_FALSE(fs::exists(card() + "/voices/VoxaDE.zbi.new"));
    const std::vector<std::string> requests = service_.requests();
    // Counts the bare path, and a continued fetch would be noted with its range. The number
    // matches only when every attempt starts from the first byte instead of going on from the
    // damaged bytes.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/files/VoxaDE.zbi"),
              static_cast<long>(UpdateManager::kMaxAttempts))
        << "fetched whole each time, then given up";
    EXPECT_NE(log().find("*** FAILED     : " + card() + "/voices/VoxaDE.zbi"), std::string::npos) << log();
}

// Four entries are refused: two that climb out with "..", one absolute path and one without "%r".
// The fifth is valid and must still be stored, so a refused entry is passed over without ending
// the run.
TEST_F(UpdateRun, PathsOutsideTheDataFolderAreRefusedAndLogged) {
    // All the file entries share this body and its size of 4, so a file that is absent afterwards
    // was refused and not merely missing on the server.
    served("x", "evil");
    const std::string entries = fileEntry("x", "%r/../escaped", 4) + fileEntry("x", "/tmp/korvel-absolute", 4) +
                                fileEntry("x", "maps/no-root", 4) + "<dir>%r/../outside/</dir>" +
                                fileEntry("x", "%r/inside", 4);
    EXPECT_EQ(run(entries), kUpdateOk);
    EXPECT_FALSE(fs::exists(dir_.path() / "escaped"));
    EXPECT_FALSE(fs::exists("/tmp/korvel-absolute"));
    EXPECT_FALSE(fs::exists(dir_.path() / "outside"));
    EXPECT_EQ(test::fileBytes(card() + "/inside"), "evil");
    const std::string written = log();
    // The log names the path as the list gave it, not a resolved one, so these are the texts of
    // the entries above.
    for (const char* listed : {"%r/../escaped", "/tmp/korvel-absolute", "maps/no-root", "%r/../outside/"}) {
        EXPECT_NE(written.find(std::string("*** REFUSED    : ") + listed), std::string::npos) << listed;
    }
}

// Several runs on one card and one service. Each replaces the list of the run before, while the
// files stay, so a later run has to clear away what it wants fetched again.
TEST_F(UpdateRun, ListOutcomes) {
    // An "error" element refuses the run even after files were read.
    EXPECT_EQ(run(fileEntry("x", "%r/x", 1) + "<error><![CDATA[Closed today]]></error>"), kUpdateRefused);
    EXPECT_EQ(status_.errorText, "Closed today");

    // A non-essential update-only file that is not installed is not listed.
    served("extra", "e");
    EXPECT_EQ(run(fileEntry("extra", "%r/extra", 1, "update_only='1'")), kUpdateOk);
    EXPECT_FALSE(fs::exists(card() + "/extra"));

    // Exactly enough free space passes; a byte less does not.
    served("big", std::string(1000, 'b'));
    // The file has 1000 bytes and none of it is on the card, so the need is exactly 1000: equal is
    // enough, and 999 is refused.
    folders_.free = 1000;
    EXPECT_EQ(run(fileEntry("big", "%r/big", 1000)), kUpdateOk);
    // Left in place, the file would be current, the next run would have nothing to fetch and the
    // space would not matter.
    fs::remove(card() + "/big");
    folders_.free = 999;
    EXPECT_EQ(run(fileEntry("big", "%r/big", 1000)), kUpdateNoSpace);
    EXPECT_EQ(status_.errorText, "Not enough free space!");
    EXPECT_FALSE(fs::exists(card() + "/big"));
}

}  // namespace
}  // namespace korvel

namespace korvel {
namespace {

// What the application is asked to do once new voices, maps or alert lists
// are on the card.
class RecordingHost : public test::FakeUpdateHost {
public:
    // Succeeds for the one name in "working", so a test decides which voice can be loaded. The
    // attempt is noted either way, which makes failed tries visible in the order of calls.
    bool selectVoiceFile(const std::string& fileName) override {
        calls.push_back("select " + fileName);
        return fileName == working;
    }
    void releaseVoices() override { calls.push_back("release"); }
    void scanVoices() override { calls.push_back("scan"); }
    void reportDamagedVoices() override { calls.push_back("damaged"); }
    void unloadMaps() override { calls.push_back("unload"); }
    void reloadMaps() override { calls.push_back("reload"); }
    void reloadAlertLists() override { calls.push_back("alerts"); }

    std::string working;
    // One list for voices, maps and alert lists, so that the order between them can be compared as
    // well.
    std::vector<std::string> calls;
};

TEST(UpdateApply, NewVoicesMapsAndAlertLists) {
    test::TempDir dir;
    RequestParameters request{"PNA", "d", "Oem", "Korvel", "10.1.15"};
    FileSystemFolders folders;
    RecordingHost host;
    // Neither a server nor a folder setup is needed, as this test fetches nothing and looks at the
    // calls the host gets.
    UpdateManager manager("", dir.file("list.xml"), &request, host, folders);

    // The voice of the settings fails: the built-in English one is chosen.
    host.working = "VoxaEN.zbi";
    manager.applyVoiceChanges();
    // The first attempt is made with an empty name here, so its record ends right after "select ".
    // The voices are released before anything is selected, and the scan comes after a voice was
    // found.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"release", "select ", "select VoxaEN.zbi", "scan"}));
    host.calls.clear();
    // Now no attempt can succeed, and the last call has to be the report of damaged voices.
    host.working = "none";
    manager.applyVoiceChanges();
    EXPECT_EQ(host.calls.back(), "damaged");

    host.calls.clear();
    std::vector<std::unique_ptr<UpdateEntry>> entries;
    for (UpdateKind kind : {UpdateKind::Map, UpdateKind::AlertList, UpdateKind::File}) {
        entries.push_back(std::make_unique<UpdateEntry>());
        entries.back()->kind = kind;
        // The plain file is queued with nothing to download. The map and the alert list set their
        // own marks, and the voice mark has to stay clear.
        entries.back()->needsDownload = kind != UpdateKind::File;
    }
    EXPECT_TRUE(manager.queueStoreSelection(entries));
    EXPECT_TRUE(manager.mapsChanged());
    EXPECT_TRUE(manager.alertListsChanged());
    EXPECT_FALSE(manager.voicesChanged());
    manager.applyMapChanges();
    manager.applyAlertChanges();
    // The maps are unloaded before they are loaded again. Applying also takes back the mark, as
    // the next line checks.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"unload", "reload", "alerts"}));
    EXPECT_FALSE(manager.mapsChanged());
}

}  // namespace
}  // namespace korvel

namespace korvel {
namespace {

// The clean-up deletes documents by pattern, so it works in a folder of its
// own: the user folder beside it keeps its own ".xml", ".png" and ".tmp".
TEST(UpdateCleanUp, OnlyTheDedicatedWorkFolderLosesItsDocuments) {
    test::TempDir dir;
    RequestParameters request{"PNA", "d", "Oem", "Korvel", "10.1.15"};
    FileSystemFolders folders;
    test::FakeUpdateHost host;
    // These have the same endings as the documents that get deleted, and they lie in the folder
    // handed to setFolders(). They survive only because the manager works one level deeper.
    for (const char* name : {"user.xml", "user.png", "user.tmp"}) {
        dir.write(name, "x");
    }
    // Kept outside the block, because the folder is looked at again after the manager is gone.
    std::string work;
    {
        UpdateManager manager("", "updatebasket.xml", &request, host, folders);
        manager.setFolders(dir.file("Korvel"), dir.path().string());
        work = manager.workFolder();
        ASSERT_EQ(work, dir.file("updates"));
        ASSERT_TRUE(std::filesystem::is_directory(work));
        EXPECT_EQ(manager.listFile(), work + "/updatebasket.xml");
        std::filesystem::create_directories(work + "/icons");
        for (const char* name : {"updatebasket.xml", "a.tmp", "b.png", "c.xml", "keep.txt", "icons/x.png"}) {
            dir.write(std::string("updates/") + name, "x");
        }
        // Without deleting documents, the clean-up still takes ".tmp" and ".png" files and the
        // list file, and leaves other ".xml" files alone.
        manager.setDeleteDocuments(false);
        manager.cleanUp();
        EXPECT_FALSE(std::filesystem::exists(work + "/a.tmp"));
        EXPECT_FALSE(std::filesystem::exists(work + "/b.png"));
        EXPECT_TRUE(std::filesystem::exists(work + "/c.xml")) << "documents stay without delete documents";
        EXPECT_FALSE(std::filesystem::exists(manager.listFile())) << "the list file goes by its own path";
        // No clean-up is called after this. The manager's destructor does it at the end of the
        // block, and the ".xml" file that was left must be gone then.
        manager.setDeleteDocuments(true);
    }
    EXPECT_FALSE(std::filesystem::exists(work + "/c.xml"));
    EXPECT_TRUE(std::filesystem::exists(work + "/keep.txt"));
    EXPECT_TRUE(std::filesystem::exists(work + "/icons/x.png")) << "only the work folder itself is cleaned";
    for (const char* name : {"user.xml", "user.png", "user.tmp"}) {
        EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
    }
}

}  // namespace
}  // namespace korvel

namespace korvel {
namespace {

// The first start's voice outlives the run and its clean-up: the next start,
// a new process with a new manager, takes it once. A kept text that names a
// path is not taken.
TEST(UpdateChosenVoice, KeptForTheNextStartAndTakenOnce) {
    test::TempDir dir;
    RequestParameters request{"PNA", "d", "Oem", "Korvel", "10.1.15"};
    FileSystemFolders folders;
    test::FakeUpdateHost host;
    {
        UpdateManager manager("", "updatebasket.xml", &request, host, folders);
        manager.setFolders(dir.file("Korvel"), dir.path().string());
        manager.keepChosenVoice();
        EXPECT_FALSE(std::filesystem::exists(dir.file("updates/voice.chosen"))) << "nothing chosen, nothing kept";
        manager.setChosenVoice("VoxaDE.zbi");
        manager.keepChosenVoice();
        // Called here, and the manager is destroyed right after. The kept voice has to outlast
        // both, or the next start would find nothing.
        manager.cleanUp();
    }
    // Shares no state with the first manager except the folder, so the name can only come from the
    // file.
    UpdateManager next("", "updatebasket.xml", &request, host, folders);
    next.setFolders(dir.file("Korvel"), dir.path().string());
    EXPECT_EQ(next.takeChosenVoice(), "VoxaDE.zbi");
    // Taking the name uses it up, so a second call gets an empty text.
    EXPECT_EQ(next.takeChosenVoice(), "");
    dir.write("updates/voice.chosen", "../maps/LIE_OSM.map");
    // A text with a path in it is refused, and its file is removed as well, so the next start does
    // not meet it again.
    EXPECT_EQ(next.takeChosenVoice(), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("updates/voice.chosen")));
}

}  // namespace
}  // namespace korvel
