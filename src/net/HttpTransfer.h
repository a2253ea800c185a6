// One libcurl easy transfer at a time, for the client and its queue: the
// handle with the options every transfer carries (time-outs, verified TLS
// peers, any status outside 2xx a failure), the callbacks of each kind of
// request with their bookkeeping, and the report of the outcome to the
// requester. Its state and requester are guarded by one recursive lock that
// the client and the queue share.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/events/AppEvents.h"
#include "core/io/WritableFile.h"
#include "net/HttpListener.h"
#include "net/HttpRequest.h"
#include "net/SpeedAverage.h"
#include "platform/RecursiveLock.h"

typedef void CURL;
struct curl_slist;

namespace korvel {

class HttpTransfer {
public:
    // Read and written under the lock.
    enum State : int {
        kIdle = 0,
        kPrepared = 1,
        kBufferPrepared = 2,
        kReadingHeaders = 3,
        kReceivingFile = 4,
        kReceivingMemory = 5,
        kShuttingDown = 6,
        kUploading = 7,
        kReporting = 8,
        kHeadersNoLength = 9,
        kHeadersWithLength = 10,
        kQueueEmpty = 11,
        kReceivingStream = 12,
    };

    // Supplies the body of a POST: writes at most `maximum` bytes, answers
    // how many (0 ends the body).
    using BodyReader = size_t (*)(void* context, char* out, size_t maximum);
    // Takes a piece of a POST's answer; answers the bytes consumed.
    using AnswerWriter = size_t (*)(void* context, const char* data, size_t size);

    // Largest answer a GET into memory accepts, whatever a server announces.
    static constexpr int64_t kMaxMemoryAnswer = 64 * 1024 * 1024;

    explicit HttpTransfer(AppEventPoster& events);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // libcurl is initialised once for the whole program.
    static void initLibrary();

    platform::RecursiveLock& lock() const { return lock_; }
    int state() const;
    void setState(int state);
    // Time-outs of every transfer: connecting, and a transfer slower than one
    // byte per second for that long.
    void setTimeouts(long connectSeconds, long lowSpeedSeconds);
    // The running transfer reports to nobody from now on.
    void forgetRequester();
    void abort() { abort_ = true; }
    void clearAbort() { abort_ = false; }
    bool aborted() const { return abort_; }

    // Runs one request of the queue and reports its outcome; false when the
    // queue is to stop.
    bool runQueued(const HttpRequest& request);

    // Single transfers: the caller prepares one under the lock, sets it up,
    // then runs it (runSingle) on the worker or in its own thread.
    bool prepare(bool queued);
    // False when the file cannot be created.
    bool setUpFileFetch(const char* url, const char* path, HttpDownloadListener* listener, bool followRedirects,
                        DownloadKind kind);
    void setUpBufferFetch(const char* url, char* buffer, size_t capacity, HttpBufferListener* listener);
    void setUpMemoryFetch(const char* url, std::string* out, HttpBufferListener* listener);
    // Makes its own handle; false (the requester told when no handle could be
    // made) when the POST cannot start.
    bool setUpPost(const char* url, BodyReader reader, AnswerWriter writer, void* context, int64_t bodyLength,
                   HttpPostListener* listener, const char* extraHeader);
    // The next failed single transfer posts no failure event.
    void muteNextFailureEvent() { reportFailure_ = false; }
    void runSingle();

private:
    enum class FirstData { NotFirst, Moved, Stop };

    bool openDownloadFile(const HttpRequest& request);
    void settleDownloadFile(const HttpRequest& request, bool whole);
    void setUpQueued(const HttpRequest& request);
    void reportQueued(const HttpRequest& request, int result, int reached);
    bool takePrepared();
    void performSingle();
    bool nextPrepared() const;
    void reportSingle(int result, int reached, bool toFile, bool toMemory);
    void setCommonOptions(bool queued);
    void release();
    FirstData moveOnFirstData(int from, int to);
    bool statusRefused();
    int checkedResult(int result);
    void addSpeedSample();
    bool checkpoint();

    static size_t fileWriter(char* data, size_t size, size_t count, void* self);
    static size_t memoryWriter(char* data, size_t size, size_t count, void* self);
    static size_t streamWriter(char* data, size_t size, size_t count, void* self);
    static size_t headersOnlyBody(char* data, size_t size, size_t count, void* self);
    static size_t contentLengthReader(char* data, size_t size, size_t count, void* self);
    static size_t headersOnlyReader(char* data, size_t size, size_t count, void* self);
    static size_t uploadReader(char* data, size_t size, size_t count, void* self);
    static size_t answerWriter(char* data, size_t size, size_t count, void* self);
    static int queueProgress(void* self, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                             int64_t uploaded);
    static int transferProgress(void* self, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                                int64_t uploaded);
    static int redirectCheck(void* self, char* primaryIp, char* localIp, int primaryPort, int localPort);

    AppEventPoster& events_;
    CURL* handle_ = nullptr;
    curl_slist* headers_ = nullptr;
    long connectTimeout_ = 120;
    long lowSpeedTime_ = 60;
    std::string url_;
    HttpRequester requester_;
    int state_ = kIdle;
    std::atomic<bool> abort_{false};
    bool redirectRefused_ = false;  // set on the transfer's own thread only
    int64_t total_ = 0;
    int64_t received_ = 0;
    int64_t resumeOffset_ = 0;
    int lastPercent_ = -1;
    SpeedAverage speed_{20};
    uint32_t startSecond_ = 0;
    bool statusFailed_ = false;
    // Why a download's file failed though its transfer did not: the
    // requester refused its bytes (kHttpFileRefused), the file grew past its
    // kind's bound (kHttpFileTooLarge), or the whole file could not take its
    // name (kHttpFileFailed); 0 when it did not.
    int fileFailure_ = 0;
    // The largest file the running download may write (its kind's bound).
    int64_t fileLimit_ = 0;
    bool headersOnlyEnded_ = false;
    bool reportFailure_ = true;
    // Download into a file; a single download opens its file on the thread
    // that takes the prepared transfer (openPath_ is read under the lock).
    WritableFile file_;
    std::string openPath_;
    // The file of the running single download, removed unless it completes.
    std::string singlePath_;
    std::string checkpointPath_;
    bool checkpointOn_ = false;
    uint32_t checksum_ = 0;
    int64_t checkedUpTo_ = 0;
    // GET into memory: the transfer's buffer, or the caller's (not owned).
    std::string ownBuffer_;
    char* callerBuffer_ = nullptr;
    std::string* bufferOut_ = nullptr;
    // POST: 1 while sending the body, 2 while receiving the answer.
    int uploadPhase_ = 0;
    void* postContext_ = nullptr;
    BodyReader bodyReader_ = nullptr;
    AnswerWriter answerWriter_ = nullptr;
    mutable platform::RecursiveLock lock_;
};

}  // namespace korvel
