/*
 * Checks which recorded fixes go into an upload and how the service's reply is judged. Logs come
 * from the real recorder; the chunk list selects the records newer than a time stamp from up to
 * two files, returns their total size and then hands the body out piece by piece through fill().
 * The uploader tests post that same chunk list over HTTP to a local server and compare what
 * arrived with the files on disk. collect() has to come before reading or posting a body, because
 * it makes the selection and supplies the total.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "navigation/gpslog/GpsLogChunkList.h"
#include "navigation/gpslog/GpsLogRecorder.h"
#include "navigation/gpslog/GpsLogTestSupport.h"
#include "navigation/gpslog/GpsLogUploader.h"
#include "net/HttpClient.h"
#include "support/HttpTestServer.h"
#include "support/PseudoTerminal.h"
#include "support/TempDir.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;
using test::setFix;

// A log service on 127.0.0.1 that keeps what was posted and answers with
// the status and text it is given.
class LogService {
public:
    // server_ is the last member, so the lock and the default 200 "Ok" exist before a request can
    // reach receive().
    LogService() : server_([this](const test::HttpTestRequest& request) { return receive(request); }) {}
    std::string address() const { return server_.url(""); }
    void answer(unsigned status, std::string text) {
        std::lock_guard guard(mutex_);
        status_ = status;
        answer_ = std::move(text);
    }
    std::string body() {
        std::lock_guard guard(mutex_);
        return body_;
    }
    std::string path() {
        std::lock_guard guard(mutex_);
        return path_;
    }
    std::string contentType() {
        std::lock_guard guard(mutex_);
        return contentType_;
    }

private:
    // One lock covers the whole exchange, so a reply cannot pair a new status with an old text.
    test::HttpTestResponse receive(const test::HttpTestRequest& request) {
        std::lock_guard guard(mutex_);
        body_ = request.body;
        path_ = request.path;
        contentType_ = request.header("Content-Type");
        test::HttpTestResponse response;
        response.status = status_;
        response.body = answer_;
        return response;
    }

    std::mutex mutex_;
    unsigned status_ = 200;
    std::string answer_ = "Ok";
    std::string body_;
    std::string path_;
    std::string contentType_;
    // Last, so that it stops before the state its answers read goes.
    test::HttpTestServer server_;
};

constexpr int32_t kMay2024 = 1714521600;

class GpsLogUploadTest : public ::testing::Test {
protected:
    // Records fixes at the given seconds into file `number` of the folder,
    // which names `active` as the active file.
    void writeLog(uint32_t number, uint32_t active, const std::vector<int>& seconds) {
        // The recorder writes into a folder of its own, as file 1 whatever `number` is, so logs
        // already in dir_ stay untouched.
        test::TempDir scratch;
        GpsFix fix;
        {
            // The end of this block destroys the recorder before its file is read back.
            GpsLogRecorder recorder(scratch.path().string());
            recorder.start();
            for (int second : seconds) {
                setFix(fix, second, 1000 + second, 2000 + second);
                recorder.recordFix(fix);
            }
        }
        std::string bytes = test::readFile(GpsLogRecorder::logPath(scratch.path().string(), 1));
        // The first byte of a log names the active file. Setting it here lets a test choose which
        // of two files counts as the older one.
        bytes[0] = static_cast<char>(active);
        dir_.write("GPSLog" + std::to_string(number) + ".ntf", bytes);
    }
    std::string records(uint32_t number, size_t from) {
        return test::readFile(GpsLogRecorder::logPath(folder(), number)).substr(from);
    }
    std::string folder() const { return dir_.path().string(); }
    // The whole body in pieces of at most `room` bytes.
    std::string body(size_t room) {
        std::string all;
        std::vector<char> piece(room);
        // A return of 0 from fill() marks the end of the body.
        for (size_t n; (n = chunks_.fill(piece.data(), room)) > 0;) {
            EXPECT_LE(n, room);
            all.append(piece.data(), n);
        }
        return all;
    }

    test::TempDir dir_;
    GpsLogChunkList chunks_;
};

// The length is given because the zero bytes would otherwise end the string after its first byte.
const std::string kHeader62("\x01\x00\x00\x00\x3E\x00\x00\x00", 8);
// Header, then the full record of second 0 (tag, 5-byte time, five values).
constexpr size_t kFirstRecord = 2;

TEST_F(GpsLogUploadTest, TheOlderFileComesFirstThenTheActiveOne) {
    writeLog(1, 1, {10, 11, 12});
    writeLog(2, 1, {0, 1, 2});
    const uint32_t total = chunks_.collect(folder(), 0);
    const std::string expected = kHeader62 + records(2, kFirstRecord) + records(1, kFirstRecord);
    EXPECT_EQ(total, expected.size());
    // Pieces of 7 bytes are smaller than the 8-byte header, so the first one ends inside it and
    // filling must resume in mid-part.
    EXPECT_EQ(body(7), expected);
    // Second 12 is the newest fix over both files, although file 2 comes first in the body.
    EXPECT_EQ(chunks_.newestUploadedTime(), kMay2024 + 12);

    // With file 2 active, file 1 is the older one.
    writeLog(1, 2, {10, 11, 12});
    chunks_.collect(folder(), 0);
    EXPECT_EQ(body(4096), kHeader62 + records(1, kFirstRecord) + records(2, kFirstRecord));
}

TEST_F(GpsLogUploadTest, OnlyRecordsAfterTheLastUploadAreSelected) {
    writeLog(1, 1, {0, 1, 2, 5, 6});
    // The header, the full record of second 5 (15 bytes), the delta of second 6.
    EXPECT_EQ(chunks_.collect(folder(), kMay2024 + 2), 8u + 15u + 6u);
    // Second 6 is the last fix in the log, and a record exactly as old as the time stamp counts as
    // uploaded.
    EXPECT_EQ(chunks_.collect(folder(), kMay2024 + 6), 0u);
    // Full records at or before the time stamp give nothing, even with deltas after them.
    EXPECT_EQ(chunks_.collect(folder(), kMay2024 + 5), 0u);
    // A selection of size 0 also leaves nothing to hand out, not even the header.
    EXPECT_EQ(body(100), "");
    fs::remove(GpsLogRecorder::logPath(folder(), 1));
    EXPECT_EQ(chunks_.collect(folder(), 0), 0u);
}

TEST_F(GpsLogUploadTest, ADamagedTailIsLeftOutAndTheValidPartSent) {
    writeLog(1, 1, {0, 1, 2});
    const std::string good = records(1, kFirstRecord);
    std::string bytes = test::readFile(GpsLogRecorder::logPath(folder(), 1));
    // The three added bytes form no complete record, so the body must end where the recorder's own
    // bytes ended.
    dir_.write("GPSLog1.ntf", bytes + "\x55\x66\x80");
    chunks_.collect(folder(), 0);
    EXPECT_EQ(body(4096), kHeader62 + good);
}

class GpsLogUploaderTest : public GpsLogUploadTest {
protected:
    GpsLogUploaderTest() {
        // In synchronous mode the transfer is over when post() returns, so the tests can check
        // callbacks and progress without waiting.
        client_.setSynchronous(true);
        uploader_.setCompletion([this] { ++completed_; });
        uploader_.setError([this](int code) { errors_.push_back(code); });
    }

    LogService service_;
    HttpClient client_;
    // Takes the address of service_ and a pointer to client_, so both must be declared above it.
    // It reads its body from the fixture's chunks_, which each test fills with collect() first.
    GpsLogUploader uploader_{&client_, service_.address(), chunks_};
    int completed_ = 0;
    std::vector<int> errors_;
};

TEST_F(GpsLogUploaderTest, AnOkAnswerCompletesTheUpload) {
    writeLog(1, 1, {0, 1, 2});
    const uint32_t total = chunks_.collect(folder(), 0);
    // 1 means the transfer was started; its outcome arrives through the completion or error
    // callback.
    ASSERT_EQ(uploader_.post(total), 1);
    EXPECT_EQ(completed_, 1);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(service_.path(), "/gps/");
    EXPECT_EQ(service_.contentType(), "application/octet-stream");
    EXPECT_EQ(service_.body(), kHeader62 + records(1, kFirstRecord));
    const UploadProgress progress = uploader_.progress();
    EXPECT_TRUE(progress.changed);
    EXPECT_DOUBLE_EQ(progress.percent, 100.0);
}

TEST_F(GpsLogUploaderTest, AnyOtherAnswerIsAFailureShownEscaped) {
    struct Case {
        unsigned status;
        std::string answer;
        std::string shown;
    };
    // An 'x' needs no escaping, so the shown text is exactly the first kShownAnswerLimit
    // characters.
    const std::string longAnswer(500, 'x');
    const Case cases[] = {
        {200, "Refused <b>quota</b> & more", "Refused &lt;b&gt;quota&lt;/b&gt; &amp; more"},
        {200, longAnswer, longAnswer.substr(0, GpsLogUploader::kShownAnswerLimit)},
        {200, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.substr(0, 30));
        writeLog(1, 1, {0, 1});
        service_.answer(c.status, c.answer);
        errors_.clear();
        // completed_ is never reset, so the check for 0 below covers the earlier cases as well.
        ASSERT_EQ(uploader_.post(chunks_.collect(folder(), 0)), 1);
        EXPECT_EQ(completed_, 0);
        EXPECT_EQ(errors_.size(), 1u);
        EXPECT_EQ(uploader_.progress().text, c.shown);
    }
    // A failing status is a failed transfer, whatever the text.
    service_.answer(500, "Ok");
    errors_.clear();
    // Even the accepting text "Ok" must not complete an upload that was answered with status 500.
    ASSERT_EQ(uploader_.post(chunks_.collect(folder(), 0)), 1);
    EXPECT_EQ(completed_, 0);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(uploader_.progress().text.find("<br>( " + std::to_string(errors_[0]) + " )"), std::string::npos);
}

TEST_F(GpsLogUploaderTest, AnUnreachableServiceFailsWithItsCode) {
    writeLog(1, 1, {0, 1});
    // Nothing is expected to listen on port 1, so the connection fails before there is any status
    // or text to judge.
    GpsLogUploader unreachable(&client_, "http://127.0.0.1:1", chunks_);
    unreachable.setCompletion([this] { ++completed_; });
    unreachable.setError([this](int code) { errors_.push_back(code); });
    ASSERT_EQ(unreachable.post(chunks_.collect(folder(), 0)), 1);
    EXPECT_EQ(completed_, 0);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(unreachable.progress().text.find("<br>( " + std::to_string(errors_[0]) + " )"), std::string::npos);
    // Without a client nothing can be started, and post() says so with 0 even for a total above
    // zero.
    EXPECT_EQ(GpsLogUploader(nullptr, "", chunks_).post(10), 0);
}

}  // namespace
}  // namespace korvel
