/*
 * Runs a request over an HTTP client and keeps the state of that one transfer. start() takes the
 * request over and posts it; the client then pulls the body, pushes the answer in pieces and
 * reports progress and the end, which are passed on to the caller's callbacks. mutex_ guards the
 * state and is released before a callback runs, while reportMutex_ is held through a whole report.
 * Where both are needed, reportMutex_ is taken first.
 */
#include "community/CommunityChannel.h"

#include <cstring>
#include <utility>

namespace korvel {
namespace {

constexpr const char* kContentType = "Content-Type: text/html; charset=utf-8";
constexpr int kProgressKind = 1;
constexpr int kFinished = 101;

}  // namespace

CommunityChannel::CommunityChannel(Kind kind, platform::MessageSink* events)
    : kind_(kind), http_(std::make_unique<HttpClient>(events)) {}

CommunityChannel::~CommunityChannel() {
    // The client was given this object's address for its body, answer and reports, so the transfer
    // has to be stopped before the members go.
    http_->cancel(false, false);
}

// Returns 1 when the request was posted, otherwise 0 with the reason in error(). With fromCallback
// set, neither the cancel nor the busy check applies: the caller is then inside a report of the
// transfer that still counts as running.
int CommunityChannel::start(Request request, bool fromCallback) {
    if (kind_ == kDownload && !fromCallback) {
        // A new list or download replaces the running one, whose report
        // may still be under way.
        http_->cancel(false, false);
    }
    // The HTTP client is called without the channel's lock: its worker
    // takes the two locks in the other order while it reports.
    std::unique_lock guard(mutex_);
    if (kind_ == kUpload && busy_ && !fromCallback) {
        error_ = kCommunityBusy;
        return 0;
    }
    resetLocked();
    requestKind_ = request.kind;
    localId_ = request.localId;
    // An empty body marks a streamed one, which readBody() asks of streamBody() piece by piece.
    streamed_ = request.body.empty();
    body_ = std::move(request.body);
    memoryLimit_ = request.memoryLimit;
    answerPath_ = std::move(request.answerPath);
    callbacks_ = request.callbacks;
    // Handler and context are chosen as a pair, so a request's own answer handler is not called
    // with the context of the general callbacks.
    answer_ = request.answer != nullptr ? request.answer : request.callbacks.answer;
    answerContext_ = request.answer != nullptr ? request.answerContext : request.callbacks.context;
    busy_ = kind_ == kUpload;
    prepareBody();
    guard.unlock();
    const int posted = http_->post(request.url.c_str(), &CommunityChannel::readBody, &CommunityChannel::writeAnswer,
                                   this, request.length, this, kContentType, fromCallback);
    guard.lock();
    if (posted != 1) {
        // Without this reset busy_ would stay set and the next upload would be refused as busy.
        resetLocked();
        error_ = kCommunityCannotStart;
        return 0;
    }
    return 1;
}

void CommunityChannel::cancel() {
    // The transfer is stopped without holding the lock: its worker may be
    // waiting for it inside a report.
    http_->cancel(false, false);
    // Waits until a report under way has finished its callback before the state is cleared.
    std::lock_guard report(reportMutex_);
    std::lock_guard guard(mutex_);
    resetLocked();
}

// Returns 0, the result of a failed start(), so a caller can record the reason and return in one
// step.
int CommunityChannel::refuse(int code) {
    std::lock_guard guard(mutex_);
    error_ = code;
    return 0;
}

bool CommunityChannel::busy() const {
    std::lock_guard guard(mutex_);
    return busy_;
}

int CommunityChannel::error() const {
    std::lock_guard guard(mutex_);
    return error_;
}

int CommunityChannel::errorDetail() const {
    std::lock_guard guard(mutex_);
    return errorDetail_;
}

void CommunityChannel::setError(int code, int detail) {
    std::lock_guard guard(mutex_);
    error_ = code;
    errorDetail_ = detail;
}

int32_t CommunityChannel::localId() const {
    std::lock_guard guard(mutex_);
    return localId_;
}

// The caller holds mutex_. The errors and answeredLocalId_ are kept, so they can still be asked
// for after the transfer. A second reset in a row finds requestKind_ 0 and leaves previousKind_ as
// it was.
void CommunityChannel::resetLocked() {
    if (requestKind_ != 0) {
        previousKind_ = requestKind_;
    }
    requestKind_ = 0;
    body_.clear();
    sent_ = 0;
    streamed_ = false;
    memory_.clear();
    fileMode_ = false;
    answerPath_.clear();
    received_ = 0;
    answerFile_.close();
    callbacks_ = {};
    answer_ = nullptr;
    answerContext_ = nullptr;
    busy_ = false;
    started_ = false;
}

// Runs with mutex_ already held by readBody(), so error_ is set directly and not through
// setError(), which locks.
size_t CommunityChannel::streamBody(char* /*out*/, size_t /*maximum*/) {
    error_ = kCommunityNoBody;
    return 0;
}

size_t CommunityChannel::readBody(void* self, char* out, size_t maximum) {
    auto* channel = static_cast<CommunityChannel*>(self);
    std::lock_guard guard(channel->mutex_);
    if (channel->streamed_) {
        return channel->streamBody(out, maximum);
    }
    // A body of 1000 bytes read with a maximum of 400 goes out as 400, 400 and 200; the next call
    // returns 0.
    const size_t count = std::min(maximum, channel->body_.size() - channel->sent_);
    std::memcpy(out, channel->body_.data() + channel->sent_, count);
    channel->sent_ += count;
    return count;
}

size_t CommunityChannel::writeAnswer(void* self, const char* data, size_t size) {
    auto* channel = static_cast<CommunityChannel*>(self);
    std::lock_guard guard(channel->mutex_);
    if (!channel->storeAnswer(data, size)) {
        channel->error_ = kCommunityAnswerNotStored;
        return 0;
    }
    channel->received_ += size;
    return size;
}

// Short answers stay in memory; the first piece beyond the limit moves what
// came so far, and everything after it, into the answer file.
bool CommunityChannel::storeAnswer(const char* data, size_t size) {
    // With a limit of 100, pieces of 60 and 30 stay in memory. A further 20 would make 110, so the
    // 90 bytes are written to the file first and the 20 after them, which keeps the order.
    if (!fileMode_ && memory_.size() + size <= memoryLimit_) {
        memory_.append(data, size);
        return true;
    }
    if (!fileMode_) {
        // Without a path for the file, an answer beyond the limit is not stored, and writeAnswer()
        // records the error.
        if (answerPath_.empty() || !answerFile_.open(answerPath_, 1, 0)) {
            return false;
        }
        fileMode_ = true;
        if (!memory_.empty() && answerFile_.write(memory_.data(), memory_.size()) != int64_t(memory_.size())) {
            return false;
        }
        memory_.clear();
    }
    return answerFile_.write(data, size) == int64_t(size);
}

void CommunityChannel::onUploadStarted() {
    std::lock_guard report(reportMutex_);
    CommunityCallbacks callbacks;
    {
        std::lock_guard guard(mutex_);
        started_ = true;
        // Errors of an earlier transfer are cleared here, since resetLocked() leaves them.
        error_ = 0;
        errorDetail_ = 0;
        callbacks = callbacks_;
    }
    if (callbacks.progress != nullptr) {
        callbacks.progress(callbacks.context, kProgressKind, 0);
    }
}

void CommunityChannel::onUploadProgress(int /*phase*/, int percent) {
    std::lock_guard report(reportMutex_);
    CommunityCallbacks callbacks;
    {
        std::lock_guard guard(mutex_);
        callbacks = callbacks_;
    }
    if (callbacks.progress != nullptr) {
        // Capped at 100 because 101 tells the caller that the transfer has finished.
        callbacks.progress(callbacks.context, kProgressKind, std::min(percent, 100));
    }
}

void CommunityChannel::onPostCompleted() {
    std::lock_guard report(reportMutex_);
    std::unique_lock guard(mutex_);
    const bool inFile = fileMode_;
    // The file is closed before the answer handler runs, as the handler may open it to read the
    // answer.
    answerFile_.flush();
    answerFile_.close();
    const CommunityCallbacks callbacks = callbacks_;
    const CommunityCallbacks::AnswerHandler answer = answer_;
    void* answerContext = answerContext_;
    const size_t received = received_;
    const std::string memory = memory_;
    const int kind = requestKind_;
    const int32_t localId = localId_;
    answeredLocalId_ = localId_;
    // The callers' callbacks run without the channel's lock, so that they
    // may use the database and the channel as they like.
    guard.unlock();
    if (answer != nullptr) {
        answer(answerContext, inFile ? nullptr : memory.c_str(), received);
    }
    if (callbacks.progress != nullptr) {
        callbacks.progress(callbacks.context, kProgressKind, kFinished);
    }
    guard.lock();
    // The handler's data is released after it has returned and before finish(), so the completion
    // callback finds the channel no longer busy.
    resetLocked();
    guard.unlock();
    finish(callbacks, kind, localId);
}

int32_t CommunityChannel::answeredLocalId() const {
    std::lock_guard guard(mutex_);
    return answeredLocalId_;
}

void CommunityChannel::finish(const CommunityCallbacks& callbacks, int /*kind*/, int32_t localId) {
    if (callbacks.completion != nullptr) {
        callbacks.completion(callbacks.context, localId);
    }
}

void CommunityChannel::onRequestFailed(int code) {
    std::lock_guard report(reportMutex_);
    CommunityCallbacks callbacks;
    int reported = code;
    {
        std::lock_guard guard(mutex_);
        callbacks = callbacks_;
        // A failure of the channel's own (an answer it could not store)
        // tells more than the HTTP client's code for the aborted transfer.
        if (error_ == kCommunityAnswerNotStored || error_ == kCommunityNoBody) {
            reported = error_;
        } else {
            error_ = code;
        }
        // error_ outlives the reset, so error() gives the same code that the callback receives.
        resetLocked();
    }
    if (callbacks.error != nullptr) {
        callbacks.error(callbacks.context, reported);
    }
}

}  // namespace korvel
