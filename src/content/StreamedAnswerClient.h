// The common road of the web answers that are parsed while they arrive (the
// content store, the voice list, the search providers): a GET or POST whose
// text goes into a ResponseBuffer, a job on a worker that parses each
// element once it is whole, and the end of the request, which every
// outcome reaches (a failed transfer ends the request too).
#pragma once

#include "content/ResponseBuffer.h"
#include "core/threading/WaitingThread.h"
#include "net/HttpClient.h"
#include "net/HttpListener.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace korvel {

class StreamedAnswerClient : public HttpListener {
public:
    // Neither is owned; either may be missing, and then no request starts.
    StreamedAnswerClient(HttpClient* http, WaitingThread* worker) : http_(http), worker_(worker) {}
    ~StreamedAnswerClient() override;
    StreamedAnswerClient(const StreamedAnswerClient&) = delete;
    StreamedAnswerClient& operator=(const StreamedAnswerClient&) = delete;

    // A request's job is running.
    bool busy() const { return worker_ != nullptr && worker_->isPending(); }
    // Stops this client's job (waiting for it) and the transfers; leaves
    // the shared worker and HTTP client alone when no job of its own runs.
    void cancelRequest();

protected:
    // GET the address and parse the elements named by the filters.
    bool startRequest(const std::string& address, std::vector<XmlElementText> filters);
    // POST a form and parse its answer, which arrives whole.
    bool startPost(const std::string& address, std::vector<std::pair<std::string, std::string>> form,
                   std::vector<XmlElementText> filters);

    // On the worker: before the first element, and for each element.
    virtual void onJobStarted() {}
    virtual void dispatch(const XmlElementText& element, const std::atomic<bool>* stop) = 0;
    // On the worker once the job is over; `whole`: nothing was dropped and
    // an element was handled or `closing` arrived.
    virtual void onRequestDone(bool /*whole*/, bool /*cancelled*/) {}
    // A failed transfer; the request ends after it either way.
    virtual void onAnswerFailed(int /*code*/) {}
    // Text whose arrival counts the answer as whole.
    virtual const char* closingText() const { return "</basket>"; }

    HttpClient* http_;
    WaitingThread* worker_;
    ResponseBuffer buffer_;

private:
    static void runJob(void* context, void* argument, const std::atomic<bool>* stop, uintptr_t extra);
    static void finishJob(void* context, int phase);
    void postJob();
    void failed(int code);

    void onStreamStarted(const std::string& url) override;
    void onStreamData(const char* data, size_t size, size_t count) override;
    void onStreamCompleted() override;
    void onStreamConnectFailed(int code) override { failed(code); }
    void onTransferFailed(int code) override { failed(code); }
    void onRequestFailed(int code) override { failed(code); }
    void onNetworkError(int code) override { failed(code); }
    void onPostCompleted() override;

    std::atomic<bool> cancelled_{false};
    // From posting the job until its end: the worker runs this client's job.
    std::atomic<bool> inFlight_{false};
    std::vector<std::pair<std::string, std::string>> form_;
};

}  // namespace korvel
