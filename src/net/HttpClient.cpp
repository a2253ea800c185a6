/*
 * Checks each request and hands it on: queued requests become HttpRequest records for queue_,
 * while single ones are set up directly in transfer_ and then run by startSingle. The transfer
 * state ties the two together: a single fetch starts from kIdle outside queue mode, and cancel
 * moves a transfer in progress to kShuttingDown before it waits for the worker. postForm builds on
 * post, with the client itself as the context that supplies the body and collects the answer.
 */
#include "net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace korvel {

HttpClient::HttpClient(platform::MessageSink* mainWindow) : AppEventPoster(mainWindow) {}

HttpClient::~HttpClient() {
    // In a destructor the virtual cancel resolves to this class's own version, not to an override.
    cancel(true, true);
    std::lock_guard guard(transfer_.lock());
    if (transfer_.state() != HttpTransfer::kIdle) {
        transfer_.setState(HttpTransfer::kShuttingDown);
    }
}

int HttpClient::state() const {
    return transfer_.state();
}

void HttpClient::setQueueDrainedListener(HttpQueueDrainedListener* listener) {
    queue_.setDrainedListener(listener);
}

void HttpClient::setTimeouts(long connectSeconds, long lowSpeedSeconds) {
    transfer_.setTimeouts(connectSeconds, lowSpeedSeconds);
}

std::string HttpClient::escape(std::string_view value) {
    HttpTransfer::initLibrary();
    char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    // The text is copied before libcurl's buffer is freed; a failed escape gives an empty string,
    // and curl_free accepts null.
    std::string result = escaped != nullptr ? escaped : "";
    curl_free(escaped);
    return result;
}

int HttpClient::setQueueMode(uint32_t mode) {
    return queue_.setMode(mode);
}

// --- queue mode -------------------------------------------------------------

int HttpClient::requestUrl(const char* url, HttpStreamListener* listener, bool followRedirects) {
    if (url == nullptr) {
        return -1;
    }
    HttpDownloadOptions options;
    options.followRedirects = followRedirects;
    return queue_.add(HttpRequest{HttpRequest::kStream, url, {}, HttpRequester(listener), options});
}

int HttpClient::downloadFile(const char* url, const char* path, HttpDownloadListener* listener,
                             const HttpDownloadOptions& options) {
    // A headers-only request may come without a path, which is then stored as an empty string.
    if (url == nullptr || (!options.headersOnly && path == nullptr)) {
        return -1;
    }
    const HttpRequest::Kind kind = options.headersOnly ? HttpRequest::kHeadersOnly : HttpRequest::kDownload;
    return queue_.add(HttpRequest{kind, url, path != nullptr ? path : "", HttpRequester(listener), options});
}

// --- single mode ------------------------------------------------------------

bool HttpClient::readyForSingle() {
    // The order matters: prepare is reached only when the transfer is idle and queue mode is off,
    // so it cannot disturb a transfer in use.
    return transfer_.state() == HttpTransfer::kIdle && !queue_.inQueueMode() && transfer_.prepare(false);
}

// A single transfer that cannot start: the requester hears it, and the event follows.
int HttpClient::failSingleStart(HttpOutcomeListener* listener, int event) {
    if (listener != nullptr) {
        listener->onRequestFailed(-1);
    }
    notify(event, -1);
    return -1;
}

void HttpClient::startSingle() {
    // Reached with the transfer lock held by the fetch or post that set the transfer up.
    if (synchronous_) {
        transfer_.runSingle();
    } else {
        queue_.startWorker();
    }
}

int HttpClient::fetchToFile(const char* url, const char* path, HttpDownloadListener* listener, bool followRedirects,
                            DownloadKind kind) {
    std::lock_guard guard(transfer_.lock());
    // The arguments are tested first, so a call with a null url or path never gets as far as
    // prepare.
    if (url == nullptr || path == nullptr || !readyForSingle()) {
        return failSingleStart(listener, kEventFileFailed);
    }
    if (!transfer_.setUpFileFetch(url, path, listener, followRedirects, kind)) {
        return -1;
    }
    startSingle();
    return 0;
}

int HttpClient::fetchToBuffer(const char* url, char* buffer, size_t capacity, HttpBufferListener* listener) {
    std::lock_guard guard(transfer_.lock());
    if (url == nullptr || buffer == nullptr || capacity == 0 || !readyForSingle()) {
        return failSingleStart(listener, kEventMemoryFailed);
    }
    transfer_.setUpBufferFetch(url, buffer, capacity, listener);
    startSingle();
    return 0;
}

int HttpClient::fetchToMemory(const char* url, std::string* out, HttpBufferListener* listener) {
    std::lock_guard guard(transfer_.lock());
    if (url == nullptr || out == nullptr || !readyForSingle()) {
        return failSingleStart(listener, kEventMemoryFailed);
    }
    transfer_.setUpMemoryFetch(url, out, listener);
    startSingle();
    return 0;
}

int HttpClient::post(const char* url, BodyReader reader, AnswerWriter writer, void* context, int64_t bodyLength,
                     HttpPostListener* listener, const char* extraHeader, bool fromCallback) {
    // A callback already holds the lock.
    std::unique_lock guard(transfer_.lock(), std::defer_lock);
    // A post from a callback skips the state test as well as the lock, because the transfer that
    // is reporting to it is still in progress.
    if (!fromCallback) {
        guard.lock();
        const int state = transfer_.state();
        if ((state != HttpTransfer::kIdle && state != HttpTransfer::kShuttingDown) || queue_.inQueueMode()) {
            if (listener != nullptr) {
                listener->onRequestFailed(-1);
            }
            return 0;
        }
    }
    // The listener can tell the refusals apart: -1 above means the client's state does not allow a
    // post, -2 means a missing argument. Both return 0.
    if (url == nullptr || reader == nullptr || context == nullptr) {
        if (listener != nullptr) {
            listener->onRequestFailed(-2);
        }
        return 0;
    }
    if (!transfer_.setUpPost(url, reader, writer, context, bodyLength, listener, extraHeader)) {
        return 0;
    }
    if (!fromCallback) {
        // A post from a listener callback runs next on the executor already running.
        startSingle();
    }
    return 1;
}

int HttpClient::postForm(const char* url, const std::vector<std::pair<std::string, std::string>>* fields,
                         HttpPostListener* listener) {
    formBody_.clear();
    formSent_ = 0;
    answerText_.clear();
    answerSize_ = 0;
    transfer_.muteNextFailureEvent();
    if (fields != nullptr) {
        for (const auto& [name, value] : *fields) {
            // Names and values are escaped before joining, so a "&" or "=" inside them cannot
            // split a field: a = "1 2" and b = "3" give "a=1%202&b=3".
            formBody_ += (formBody_.empty() ? "" : "&") + escape(name) + "=" + escape(value);
        }
    }
    return post(url, &HttpClient::formBodyReader, &HttpClient::answerCollector, this,
                static_cast<int64_t>(formBody_.size()), listener, "Content-Type: text/html; charset=utf-8", false);
}

size_t HttpClient::formBodyReader(void* self, char* out, size_t maximum) {
    auto* client = static_cast<HttpClient*>(self);
    // formSent_ remembers the position between calls: a body of 10 bytes read with a maximum of 4
    // goes out as 4, 4 and 2, then 0.
    const size_t bytes = std::min(maximum, client->formBody_.size() - client->formSent_);
    std::memcpy(out, client->formBody_.data() + client->formSent_, bytes);
    client->formSent_ += bytes;
    return bytes;
}

size_t HttpClient::answerCollector(void* self, const char* data, size_t size) {
    auto* client = static_cast<HttpClient*>(self);
    client->answerText_.append(data, size);
    // Recomputed after each piece from the whole text, so "ok" gives 3 however it was split;
    // without any piece it stays 0.
    client->answerSize_ = client->answerText_.size() + 1;
    return size;
}

// --- cancel -----------------------------------------------------------------

int HttpClient::cancel(bool postEvent, bool leaveQueueMode) {
    {
        // A single transfer that the worker has not picked up yet has not
        // begun: it is dropped here, or it would run (and report) after
        // its cancel.
        std::lock_guard guard(transfer_.lock());
        if (!queue_.isBusy() && !queue_.inQueueMode() && transfer_.state() == HttpTransfer::kPrepared) {
            transfer_.forgetRequester();
            transfer_.setState(HttpTransfer::kIdle);
        }
    }
    // With the worker not busy, or a shutdown already under way, the call ends here: no event, no
    // mode change and no clearing of the queue.
    if (!queue_.isBusy() || transfer_.state() == HttpTransfer::kShuttingDown) {
        return 1;
    }
    int state = HttpTransfer::kIdle;
    {
        std::lock_guard guard(transfer_.lock());
        transfer_.forgetRequester();
        // Read again under the lock, since the transfer may have ended after the test above; an
        // idle one needs no abort and posts no cancel event.
        state = transfer_.state();
        if (state != HttpTransfer::kIdle) {
            transfer_.setState(HttpTransfer::kShuttingDown);
        }
    }
    if (state != HttpTransfer::kIdle) {
        // The state is already kShuttingDown here, so a worker woken in queue mode finds it.
        if (queue_.inQueueMode()) {
            queue_.wake();
        }
        // Waits with the transfer lock released: listener callbacks run with it held, so waiting
        // under it could block both threads for good. The cancel event follows only after the
        // wait.
        abortAndWait();
        if (postEvent) {
            notify(kEventCancelled, 0);
        }
    }
    if (leaveQueueMode) {
        setQueueMode(0);
    }
    queue_.clear();
    return 1;
}

void HttpClient::abortAndWait() {
    queue_.abortAndWait();
}

}  // namespace korvel
