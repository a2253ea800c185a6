// The program's one HTTP transport: libcurl easy transfers on the client's
// own "HttpClient" worker, reported to the requester through its listener
// and to the user-interface thread through application events. Queue mode
// runs requests one after another; single mode runs one download, GET into
// memory or POST at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/events/AppEvents.h"
#include "net/HttpListener.h"
#include "net/HttpRequest.h"
#include "net/HttpRequestQueue.h"
#include "net/HttpTransfer.h"
#include "platform/MessageSink.h"

namespace korvel {

class HttpClient : public AppEventPoster {
public:
    using BodyReader = HttpTransfer::BodyReader;
    using AnswerWriter = HttpTransfer::AnswerWriter;
    static constexpr uint32_t kQueueMode = HttpRequestQueue::kQueueMode;

    explicit HttpClient(platform::MessageSink* mainWindow = nullptr);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queue mode: 0 when queued; -1 while shutting down or without a URL.
    int requestUrl(const char* url, HttpStreamListener* listener, bool followRedirects);
    // 0 when queued; -2 while shutting down; -1 without a URL, or without a
    // path for a download.
    int downloadFile(const char* url, const char* path, HttpDownloadListener* listener,
                     const HttpDownloadOptions& options);

    // Single mode: 0 when started, -1 otherwise. A file download that does
    // not complete (failed, cancelled, past its kind's bound) removes its file.
    virtual int fetchToFile(const char* url, const char* path, HttpDownloadListener* listener, bool followRedirects,
                            DownloadKind kind);
    virtual int fetchToBuffer(const char* url, char* buffer, size_t capacity, HttpBufferListener* listener);
    // On success the answer is moved into *out.
    virtual int fetchToMemory(const char* url, std::string* out, HttpBufferListener* listener);
    // 1 when started, 0 otherwise. A listener may start the next POST from
    // its completion callback (fromCallback): it runs once the report ends.
    virtual int post(const char* url, BodyReader reader, AnswerWriter writer, void* context, int64_t bodyLength,
                     HttpPostListener* listener, const char* extraHeader, bool fromCallback);
    // URL-encoded form (names and values escaped); the answer is collected.
    virtual int postForm(const char* url, const std::vector<std::pair<std::string, std::string>>* fields,
                         HttpPostListener* listener);
    virtual int setQueueMode(uint32_t mode);
    const std::string& answer() const { return answerText_; }
    // Counts the terminating zero byte, as the answer's users expect.
    size_t answerLength() const { return answerSize_; }
    virtual int cancel(bool postEvent, bool leaveQueueMode);
    virtual void abortAndWait();

    // Percent-escapes every byte of a query value but letters, digits and "-._~".
    static std::string escape(std::string_view value);

    // A synchronous client runs single transfers in the caller's thread.
    void setSynchronous(bool synchronous) { synchronous_ = synchronous; }
    void setQueueDrainedListener(HttpQueueDrainedListener* listener);
    // Time-outs of every transfer: connecting, and a transfer slower than one
    // byte per second for that long.
    void setTimeouts(long connectSeconds, long lowSpeedSeconds);
    int state() const;
    uint32_t mode() const { return queue_.mode(); }

private:
    // Whether a single transfer may be prepared; called under the lock.
    bool readyForSingle();
    int failSingleStart(HttpOutcomeListener* listener, int event);
    void startSingle();
    static size_t formBodyReader(void* self, char* out, size_t maximum);
    static size_t answerCollector(void* self, const char* data, size_t size);

    bool synchronous_ = false;
    std::string formBody_;
    size_t formSent_ = 0;
    std::string answerText_;
    size_t answerSize_ = 0;
    HttpTransfer transfer_{*this};
    // Last: the worker stops before the members it uses go away.
    HttpRequestQueue queue_{transfer_};
};

}  // namespace korvel
