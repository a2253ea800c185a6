// The program's one HTTP transport: libcurl easy transfers on the client's
// own "HttpClient" worker, reported to the requester through HttpListener
// callbacks and to the user-interface thread through application events.
// Queue mode runs requests one after another; single mode runs one download,
// GET into memory or POST at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/events/AppEvents.h"
#include "core/io/WritableFile.h"
#include "core/threading/Thread.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"
#include "platform/RecursiveLock.h"

typedef void CURL;
struct curl_slist;

namespace korvel {

// Callbacks of an HTTP requester; every one does nothing unless overridden.
// They run on the client's worker (or on the caller of a synchronous client)
// while the client's lock is held, so a listener may call back into it.
class HttpListener {
public:
    virtual ~HttpListener() = default;
    virtual void onUploadStarted() {}
    virtual void onPostCompleted() {}
    virtual void onRequestFailed(int /*code*/) {}
    virtual void onUploadProgress(int /*phase*/, int /*percent*/) {}
    virtual void onBufferStarted(int /*zero*/) {}
    virtual void onBufferCompleted() {}
    virtual void onFileStarted(int /*zero*/) {}
    virtual void onFileBytes(int64_t /*received*/) {}
    virtual void onFileSaved(const std::string& /*path*/, uint32_t /*checksum*/) {}
    virtual void onFileCompleted() {}
    virtual void onTransferFailed(int /*code*/) {}
    virtual void onFileProgress(uint8_t /*percent*/, int64_t /*total*/, int64_t /*received*/, uint32_t /*speed*/) {}
    virtual void onContentLength(const std::string& /*url*/, int64_t /*length*/) {}
    virtual void onTransferStarted(const std::string& /*url*/) {}
    // Setting *unregister to true stops further drained reports.
    virtual void onQueueDrained(bool* /*unregister*/) {}
    virtual void onNetworkError(int /*code*/) {}
    virtual void onStreamStarted(const std::string& /*url*/) {}
    virtual void onStreamData(const char* /*data*/, size_t /*size*/, size_t /*count*/) {}
    virtual void onStreamConnectFailed(int /*code*/) {}
    virtual void onStreamProgress(uint8_t /*percent*/, int64_t /*total*/, int64_t /*received*/, uint32_t /*speed*/) {}
    virtual void onStreamCompleted() {}
    // A download with checkpoints reached one: check the file's bytes from
    // checkedUpTo on (at most *length, which may be lowered), keep the running
    // checksum in *checksum, and set *abort to stop the download.
    virtual void onFileCheckpoint(const std::string& /*path*/, int64_t /*fullSize*/, int64_t /*checkedUpTo*/,
                                  uint32_t* /*length*/, uint32_t* /*checksum*/, std::atomic<bool>* /*abort*/) {}
};

// Failure codes reported to listeners.
enum HttpFailure : int {
    kHttpPrepareFailed = -122,
    kHttpFileFailed = -124,
    kHttpTimedOut = -125,
    kHttpConnectFailed = -126,
    kHttpHostNotFound = -127,
    kHttpNoContentLength = -128,
};

// Moving average of the last samples (transfer speed in bytes per second).
class SpeedAverage {
public:
    explicit SpeedAverage(uint16_t window) : samples_(window, 0) {}
    void add(uint32_t sample);
    void reset();
    uint32_t average() const { return average_; }

private:
    std::vector<uint32_t> samples_;
    uint64_t sum_ = 0;
    uint32_t average_ = 0;
    uint16_t next_ = 0;
    uint16_t held_ = 0;
};

class HttpClient : public AppEventPoster {
public:
    // Supplies the body of a POST: writes at most `maximum` bytes, answers
    // how many (0 ends the body).
    using BodyReader = size_t (*)(void* context, char* out, size_t maximum);
    // Takes a piece of a POST's answer; answers the bytes consumed.
    using AnswerWriter = size_t (*)(void* context, const char* data, size_t size);

    enum Kind : int { kDownload = 0, kHeadersOnly = 1, kStream = 2 };
    static constexpr uint32_t kQueueMode = 1;
    // Largest answer a GET into memory accepts, whatever a server announces.
    static constexpr int64_t kMaxMemoryAnswer = 64 * 1024 * 1024;

    explicit HttpClient(platform::MessageSink* mainWindow = nullptr);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queue mode: 0 when queued; -1 while shutting down or without a URL.
    int requestUrl(const char* url, HttpListener* listener, bool followRedirects);
    // 0 when queued; -2 while shutting down; -1 without a URL.
    int downloadFile(const char* url, const char* path, HttpListener* listener, bool followRedirects, bool headersOnly,
                     bool resume, bool reportPath, bool checkpoints);

    // Single mode: 0 when started, -1 otherwise.
    virtual int fetchToFile(const char* url, const char* path, HttpListener* listener, bool followRedirects);
    virtual int fetchToBuffer(const char* url, char* buffer, size_t capacity, HttpListener* listener);
    // On success the answer is moved into *out.
    virtual int fetchToMemory(const char* url, std::string* out, HttpListener* listener);
    // 1 when started, 0 otherwise.
    virtual int post(const char* url, BodyReader reader, AnswerWriter writer, void* context, int64_t bodyLength,
                     HttpListener* listener, const char* extraHeader, bool fromCallback);
    // URL-encoded form (names and values escaped); the answer is collected.
    virtual int postForm(const char* url, const std::vector<std::pair<std::string, std::string>>* fields,
                         HttpListener* listener);
    virtual int setQueueMode(uint32_t mode);
    const std::string& answer() const { return answerText_; }
    // Counts the terminating zero byte, as the answer's users expect.
    size_t answerLength() const { return answerSize_; }
    virtual int cancel(bool postEvent, bool leaveQueueMode);
    virtual void abortAndWait();

    // Percent-escapes every byte of a query value but letters, digits and "-._~".
    static std::string escape(std::string_view value);

    void setSynchronous(bool synchronous) { synchronous_ = synchronous; }
    void setQueueDrainedListener(HttpListener* listener);
    // Time-outs of every transfer: connecting, and a transfer slower than one
    // byte per second for that long.
    void setTimeouts(long connectSeconds, long lowSpeedSeconds);
    int state() const;
    uint32_t mode() const { return mode_; }

private:
    struct Request {
        Kind kind;
        std::string url;
        std::string path;
        HttpListener* listener;
        bool followRedirects;
        bool resume;
        bool reportPath;
        bool checkpoints;
    };
    class Worker : public Thread {
    public:
        explicit Worker(HttpClient& client) : Thread("HttpClient", 8196, 3), client_(client) {}
        ~Worker() override { stop(); }
        void run() override { client_.run(); }

    private:
        HttpClient& client_;
    };

    int queueRequest(Request request);
    void startWorker();
    void run();
    void queueLoop();
    bool runQueued(Request& request);
    void reportQueued(const Request& request, int result, int reached);
    int singleTransfer();
    bool prepareHandle(bool queued);
    void setCommonOptions(bool queued);
    void releaseTransfer();
    void setState(int state);
    enum class FirstData { NotFirst, Moved, Stop };
    FirstData moveOnFirstData(int from, int to);
    bool statusRefused();
    int checkedResult(int result);
    void addSpeedSample();
    HttpListener* currentListener();
    int failSingleStart(HttpListener* listener, int event);

    static size_t fileWriter(char* data, size_t size, size_t count, void* self);
    static size_t memoryWriter(char* data, size_t size, size_t count, void* self);
    static size_t streamWriter(char* data, size_t size, size_t count, void* self);
    static size_t headersOnlyBody(char* data, size_t size, size_t count, void* self);
    static size_t contentLengthReader(char* data, size_t size, size_t count, void* self);
    static size_t headersOnlyReader(char* data, size_t size, size_t count, void* self);
    static size_t uploadReader(char* data, size_t size, size_t count, void* self);
    static size_t answerWriter(char* data, size_t size, size_t count, void* self);
    static size_t formBodyReader(void* self, char* out, size_t maximum);
    static size_t answerCollector(void* self, const char* data, size_t size);
    static int queueProgress(void* self, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                             int64_t uploaded);
    static int transferProgress(void* self, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                                int64_t uploaded);
    void checkpoint();

    bool synchronous_ = false;
    std::atomic<uint32_t> mode_{0};
    CURL* handle_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::string url_;
    int64_t total_ = 0;
    int64_t received_ = 0;
    int64_t resumeOffset_ = 0;
    // GET into memory: the client's buffer, or the caller's (not owned).
    std::string ownBuffer_;
    char* callerBuffer_ = nullptr;
    std::string* bufferOut_ = nullptr;
    int state_ = 0;
    WritableFile file_;
    std::string filePath_;
    int lastPercent_ = -1;
    std::string checkpointPath_;
    bool checkpointOn_ = false;
    uint32_t checksum_ = 0;
    int64_t checkedUpTo_ = 0;
    bool reportFailure_ = true;
    int uploadPhase_ = 0;
    void* postContext_ = nullptr;
    BodyReader bodyReader_ = nullptr;
    AnswerWriter answerWriter_ = nullptr;
    int64_t uploaded_ = 0;
    int64_t bodyLength_ = 0;
    HttpListener* listener_ = nullptr;
    HttpListener* queueDrained_ = nullptr;
    std::deque<Request> queue_;
    bool headersOnlyEnded_ = false;
    bool statusFailed_ = false;
    SpeedAverage speed_{20};
    uint32_t startSecond_ = 0;
    std::string openPath_;
    std::string formBody_;
    size_t formSent_ = 0;
    std::string answerText_;
    size_t answerSize_ = 0;
    long connectTimeout_ = 120;
    long lowSpeedTime_ = 60;
    std::atomic<bool> abort_{false};
    mutable platform::RecursiveLock lock_;
    platform::Event queueEvent_;
    // Last: the worker stops before the members it uses go away.
    std::unique_ptr<Worker> worker_;
};

}  // namespace korvel
