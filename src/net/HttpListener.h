// What an HTTP requester hears, one interface per kind of request, every
// operation doing nothing unless overridden. The callbacks run on the
// client's worker (or on the caller of a synchronous client) while the
// client's lock is held, so a listener may call back into the client.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace korvel {

// Failure codes reported to listeners.
enum HttpFailure : int {
    kHttpPrepareFailed = -122,
    kHttpFileFailed = -124,
    kHttpTimedOut = -125,
    kHttpConnectFailed = -126,
    kHttpHostNotFound = -127,
    kHttpNoContentLength = -128,
    // The requester refused the file at a checkpoint (a bad checksum).
    kHttpFileRefused = -129,
    // The file grew past the largest its kind can be (downloadLimit).
    kHttpFileTooLarge = -130,
};

// Start and failure of any request.
class HttpOutcomeListener {
public:
    virtual ~HttpOutcomeListener() = default;
    // A single transfer failed or could not start.
    virtual void onRequestFailed(int /*code*/) {}
    virtual void onTransferFailed(int /*code*/) {}
    // A queued transfer could not resolve its host or timed out.
    virtual void onNetworkError(int /*code*/) {}
    // A queued transfer is about to run.
    virtual void onTransferStarted(const std::string& /*url*/) {}
};

// Downloads into a file, and requests for the headers only.
class HttpDownloadListener : public virtual HttpOutcomeListener {
public:
    virtual void onFileStarted(int /*zero*/) {}
    // Neutral: the bytes so far, for a requester that counts them; the
    // percentage follows in onFileProgress.
    virtual void onFileBytes(int64_t /*received*/) {}
    virtual void onFileProgress(uint8_t /*percent*/, int64_t /*total*/, int64_t /*received*/, uint32_t /*speed*/) {}
    virtual void onFileSaved(const std::string& /*path*/, uint32_t /*checksum*/) {}
    // The end of a download that asked for no path report. Neutral: the
    // program's downloads ask for onFileSaved, or have no listener.
    virtual void onFileCompleted() {}
    // Neutral: the answer of a headers-only request, which the program's
    // requesters do not make.
    virtual void onContentLength(const std::string& /*url*/, int64_t /*length*/) {}
    // A download with checkpoints reached one: check the file's bytes from
    // checkedUpTo on (at most *length, which may be lowered), keep the running
    // checksum in *checksum, and set *abort to refuse the file: the download
    // stops, its partial file is deleted and it fails with kHttpFileRefused.
    virtual void onFileCheckpoint(const std::string& /*path*/, int64_t /*fullSize*/, int64_t /*checkedUpTo*/,
                                  uint32_t* /*length*/, uint32_t* /*checksum*/, std::atomic<bool>* /*abort*/) {}
};

// A queued GET whose body is handed over piece by piece.
class HttpStreamListener : public virtual HttpOutcomeListener {
public:
    virtual void onStreamStarted(const std::string& /*url*/) {}
    virtual void onStreamData(const char* /*data*/, size_t /*size*/, size_t /*count*/) {}
    // Neutral: a streamed answer is parsed as it arrives and shows no percentage.
    virtual void onStreamProgress(uint8_t /*percent*/, int64_t /*total*/, int64_t /*received*/, uint32_t /*speed*/) {}
    virtual void onStreamConnectFailed(int /*code*/) {}
    virtual void onStreamCompleted() {}
};

// A GET into memory or into the caller's buffer.
class HttpBufferListener : public virtual HttpOutcomeListener {
public:
    // Neutral: the first data of the answer, before any is handed over.
    virtual void onBufferStarted(int /*zero*/) {}
    // The answer has been handed over. Neutral: a requester without a GET
    // into memory of its own (none of the program's makes one) waits for none.
    virtual void onBufferCompleted() {}
};

// A POST: phase 1 sends the body, phase 2 receives the answer.
class HttpPostListener : public virtual HttpOutcomeListener {
public:
    virtual void onUploadStarted() {}
    virtual void onUploadProgress(int /*phase*/, int /*percent*/) {}
    virtual void onPostCompleted() {}
};

// The owner of a client in queue mode, told when the queue runs empty.
class HttpQueueDrainedListener {
public:
    virtual ~HttpQueueDrainedListener() = default;
    // Setting *unregister to true stops further drained reports. The
    // program registers no such owner. Neutral: an owner that starts
    // nothing when the queue runs empty has nothing to do.
    virtual void onQueueDrained(bool* /*unregister*/) {}
};

// A requester of every kind.
class HttpListener : public HttpDownloadListener,
                     public HttpStreamListener,
                     public HttpBufferListener,
                     public HttpPostListener,
                     public HttpQueueDrainedListener {};

// The requester of one transfer, seen through the interface of its kind.
struct HttpRequester {
    HttpRequester() = default;
    explicit HttpRequester(HttpDownloadListener* listener) : outcome(listener), download(listener) {}
    explicit HttpRequester(HttpStreamListener* listener) : outcome(listener), stream(listener) {}
    explicit HttpRequester(HttpBufferListener* listener) : outcome(listener), buffer(listener) {}
    explicit HttpRequester(HttpPostListener* listener) : outcome(listener), post(listener) {}

    HttpOutcomeListener* outcome = nullptr;
    HttpDownloadListener* download = nullptr;
    HttpStreamListener* stream = nullptr;
    HttpBufferListener* buffer = nullptr;
    HttpPostListener* post = nullptr;
};

}  // namespace korvel
