/*
 * Keeps one request's outcome under a mutex and leaves its handling to a timer. The object from
 * callbacks() carries a raw pointer to this reply, which the static functions cast back, so the
 * reply has to outlive the request that holds it. A stored error, or an answer with a non-zero
 * length, restarts the timer, and the handler then reads the result through the locking getters.
 */
#include "screens/community/CommunityReply.h"

#include "community/CommunityClient.h"

namespace korvel {

std::string accountAnswerPath(CommunityClient* client) {
    return client != nullptr ? client->dataPath("uri.tmp") : std::string();
}

CommunityReply::CommunityReply(std::string answerPath) : answerPath_(std::move(answerPath)) {}

CommunityReply::~CommunityReply() {
    cancel();
}

CommunityCallbacks CommunityReply::callbacks() {
    CommunityCallbacks callbacks;
    callbacks.context = this;
    callbacks.answer = &CommunityReply::onAnswer;
    callbacks.error = &CommunityReply::onError;
    return callbacks;
}

// Leaves the timer alone: a handling that is already pending still runs and finds the emptied
// values, unless cancel() is called too.
void CommunityReply::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    available_ = false;
    inMemory_ = false;
    text_.clear();
    error_ = 0;
}

void CommunityReply::cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    timer_.cancel();
}

bool CommunityReply::available() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return available_;
}

bool CommunityReply::textInMemory() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inMemory_;
}

std::string CommunityReply::text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
}

int CommunityReply::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

// Takes no lock, because both callers already hold mutex_, which is not recursive.
void CommunityReply::restart() {
    timer_.restartOnce(kDelayMs, &CommunityReply::onTimer, this);
}

void CommunityReply::onAnswer(void* self, const char* text, size_t received) {
    auto* reply = static_cast<CommunityReply*>(self);
    std::lock_guard<std::mutex> lock(reply->mutex_);
    // A length of 0 counts as no answer and starts no timer. A length with a null text means
    // available but not in memory.
    reply->available_ = received != 0;
    reply->inMemory_ = text != nullptr;
    reply->text_ = text != nullptr ? std::string(text, received) : std::string();
    if (reply->available_) {
        reply->restart();
    }
}

void CommunityReply::onError(void* self, int code) {
    auto* reply = static_cast<CommunityReply*>(self);
    std::lock_guard<std::mutex> lock(reply->mutex_);
    reply->error_ = code;
    reply->restart();
}

void CommunityReply::onTimer(uint32_t /*id*/, void* self) {
    // Runs the handler without holding mutex_, since text(), error() and the other getters lock it
    // themselves and would deadlock.
    auto* reply = static_cast<CommunityReply*>(self);
    if (reply->onHandle) {
        reply->onHandle();
    }
}

}  // namespace korvel
