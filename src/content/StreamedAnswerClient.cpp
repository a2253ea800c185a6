#include "content/StreamedAnswerClient.h"

namespace korvel {

StreamedAnswerClient::~StreamedAnswerClient() {
    cancelRequest();
}

void StreamedAnswerClient::cancelRequest() {
    cancelled_ = true;
    // The worker and the HTTP client are shared: once this client's job is
    // over they may carry another owner's work, which a cancel would end.
    if (!inFlight_.load()) {
        return;
    }
    if (worker_ != nullptr) {
        worker_->cancel();
    }
    if (http_ != nullptr) {
        http_->cancel(false, false);
    }
}

bool StreamedAnswerClient::startRequest(const std::string& address, std::vector<XmlElementText> filters) {
    if (http_ == nullptr || worker_ == nullptr || busy()) {
        return false;
    }
    buffer_.reset();
    buffer_.setFilters(std::move(filters));
    if (http_->requestUrl(address.c_str(), this, true) != 0) {
        buffer_.clearFilters();
        return false;
    }
    postJob();
    return true;
}

bool StreamedAnswerClient::startPost(const std::string& address, std::vector<std::pair<std::string, std::string>> form,
                                     std::vector<XmlElementText> filters) {
    if (http_ == nullptr || worker_ == nullptr || busy()) {
        return false;
    }
    buffer_.reset();
    buffer_.setFilters(std::move(filters));
    form_ = std::move(form);
    // A POST is a single transfer: the client's queue, idle once its last
    // answer arrived, is left for it.
    if (http_->mode() == HttpClient::kQueueMode) {
        http_->cancel(false, true);
    }
    if (http_->postForm(address.c_str(), &form_, this) != 1) {
        buffer_.clearFilters();
        return false;
    }
    postJob();
    return true;
}

void StreamedAnswerClient::postJob() {
    cancelled_ = false;
    inFlight_ = true;
    worker_->post(&StreamedAnswerClient::runJob, nullptr, &StreamedAnswerClient::finishJob, this, nullptr, 0);
}

void StreamedAnswerClient::runJob(void* context, void*, const std::atomic<bool>* stop, uintptr_t) {
    auto& client = *static_cast<StreamedAnswerClient*>(context);
    client.onJobStarted();
    XmlElementText element;
    while (client.buffer_.waitNext(element, *client.worker_, stop)) {
        client.dispatch(element, stop);
        client.buffer_.markHandled();
    }
    client.cancelled_ = client.cancelled_ || (stop != nullptr && stop->load());
}

void StreamedAnswerClient::finishJob(void* context, int) {
    auto& client = *static_cast<StreamedAnswerClient*>(context);
    client.buffer_.clearFilters();
    const bool whole = client.buffer_.wasWhole(client.closingText());
    client.buffer_.reset();
    client.onRequestDone(whole, client.cancelled_);
    client.inFlight_ = false;
}

void StreamedAnswerClient::onStreamStarted(const std::string& url) {
    buffer_.begin(url);
}

void StreamedAnswerClient::onStreamData(const char* data, size_t size, size_t count) {
    buffer_.append(data, size * count);
    worker_->signal();
}

void StreamedAnswerClient::onStreamCompleted() {
    buffer_.markComplete();
    worker_->signal();
}

void StreamedAnswerClient::onPostCompleted() {
    const std::string& answer = http_->answer();
    buffer_.append(answer.data(), answer.size());
    buffer_.markComplete();
    worker_->signal();
}

// The request ends whatever the failure: the job parses what arrived and
// stops, so that no caller waits for an answer that never comes.
void StreamedAnswerClient::failed(int code) {
    onAnswerFailed(code);
    buffer_.markComplete();
    worker_->signal();
}

}  // namespace korvel
