// One request line to the community service with its own HTTP client: it
// posts one document at a time, keeps a short answer in memory and moves a
// longer one into its answer file, and reports to the caller's callbacks.
// The upload channel adds streamed bodies (CommunityUploadChannel).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "community/CommunityCallbacks.h"
#include "core/io/WritableFile.h"
#include "net/HttpClient.h"

namespace korvel {

class CommunityChannel : public HttpPostListener {
public:
    enum Kind : int { kUpload = 1, kDownload = 2 };

    struct Request {
        int kind = 0;
        std::string url;
        // The whole document; empty when the channel streams its own body.
        std::string body;
        int64_t length = 0;
        // Answers up to this many bytes stay in memory.
        size_t memoryLimit = 0;
        std::string answerPath;
        CommunityCallbacks callbacks;
        // An answer handler of the client's own, in place of the callbacks' one.
        CommunityCallbacks::AnswerHandler answer = nullptr;
        void* answerContext = nullptr;
        int32_t localId = 0;
    };

    CommunityChannel(Kind kind, platform::MessageSink* events);
    ~CommunityChannel() override;
    CommunityChannel(const CommunityChannel&) = delete;
    CommunityChannel& operator=(const CommunityChannel&) = delete;

    // Posts the request: 1 when handed to the HTTP client, else 0 with the
    // error code kept. An upload channel refuses while busy (error 1).
    // fromCallback: called from a report of this channel's own transfer.
    int start(Request request, bool fromCallback);
    // Stops the running transfer without any callback and makes the channel
    // idle again.
    void cancel();
    // Refuses a request before it is posted.
    int refuse(int code);

    bool busy() const;
    int error() const;
    int errorDetail() const;
    void setError(int code, int detail);
    int32_t localId() const;
    // The item of the request whose answer is being handled.
    int32_t answeredLocalId() const;
    Kind kind() const { return kind_; }
    HttpClient& http() { return *http_; }

protected:
    // The next bytes of a streamed body (at most maximum); 0 ends it.
    virtual size_t streamBody(char* out, size_t maximum);
    // The end of a transfer, after the answer handler: the completion
    // callback (the upload channel may chain a validation first).
    virtual void finish(const CommunityCallbacks& callbacks, int kind, int32_t localId);
    // Makes the channel idle; the caller holds the lock.
    virtual void resetLocked();
    // Called under the lock after the reset and before the post: a streaming
    // channel takes over the body it staged.
    virtual void prepareBody() {}

    void onUploadStarted() override;
    void onUploadProgress(int phase, int percent) override;
    void onPostCompleted() override;
    void onRequestFailed(int code) override;
    void onTransferFailed(int code) override { onRequestFailed(code); }

    mutable std::recursive_mutex mutex_;

private:
    static size_t readBody(void* self, char* out, size_t maximum);
    static size_t writeAnswer(void* self, const char* data, size_t size);
    bool storeAnswer(const char* data, size_t size);

    Kind kind_;
    int requestKind_ = 0;
    int previousKind_ = 0;
    int error_ = 0;
    int errorDetail_ = 0;
    int32_t localId_ = 0;
    int32_t answeredLocalId_ = 0;
    std::string body_;
    size_t sent_ = 0;
    bool streamed_ = false;
    std::string memory_;
    size_t memoryLimit_ = 0;
    bool fileMode_ = false;
    std::string answerPath_;
    size_t received_ = 0;
    CommunityCallbacks callbacks_;
    CommunityCallbacks::AnswerHandler answer_ = nullptr;
    void* answerContext_ = nullptr;
    WritableFile answerFile_;
    bool busy_ = false;
    bool started_ = false;
    // Held while a report runs the callers' callbacks (taken before mutex_),
    // so that cancel() returns only once no report reaches a caller that is
    // going away; recursive, as a callback may cancel or start a request.
    std::recursive_mutex reportMutex_;
    // Last: its worker stops before the members it reports into go away.
    std::unique_ptr<HttpClient> http_;
};

}  // namespace korvel
