// The online search providers: the list of providers the search service
// offers, and a free-text query near a position sent to one of them. The
// caller (the search engine's worker) waits until the request ended or its
// cancel flag is set; the records go to the request's sink on the client's
// own worker while the answer arrives. The provider's code name goes into
// the query's path, so only a plain one is used; the texts of an answer are
// cut to kLongestText bytes and positions outside the world are dropped.
#pragma once

#include "content/RequestParameters.h"
#include "content/StreamedAnswerClient.h"
#include "search/OnlineSearchClient.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

// Where a request's records go.
class OnlineSearchSink {
public:
    virtual ~OnlineSearchSink() = default;
    virtual void begin() {}
    // True when the sink keeps the record; a refused record ends the parse
    // of its element.
    virtual bool addResult(std::unique_ptr<OnlineSearchResult>& /*result*/) { return false; }
    virtual bool addProvider(std::unique_ptr<OnlineSearchProvider>& /*provider*/) { return false; }
    virtual void end() {}
};

// The client's own transport, made before the client's requests use it. The
// HTTP client goes first: its thread, which signals the worker at the end of
// a transfer, has ended before the worker's event is destroyed.
struct SearchTransport {
    WaitingThread worker;
    HttpClient http;
};

class SearchProviderClient : private SearchTransport, public StreamedAnswerClient, public OnlineSearchClient {
public:
    static constexpr size_t kLongestText = 255;
    static constexpr size_t kLongestCodeName = 32;

    SearchProviderClient(std::string serviceAddress, const RequestParameters* request);
    ~SearchProviderClient() override;

    // 1 to kLongestCodeName characters of A-Z, a-z, 0-9, "_" and "-".
    static bool validCodeName(std::string_view codeName);

    void setSink(OnlineSearchSink* sink) { sink_ = sink; }
    // The provider chosen in the settings (code and display name); a code
    // name that is not valid leaves none, and no query is sent.
    void setProvider(std::string codeName, std::string name);
    const std::string& providerCode() const { return providerCode_; }
    const std::string& providerName() const { return providerName_; }
    // True when the request was sent; returns once it ended or the cancel
    // flag was set.
    bool listProviders(const std::atomic<bool>* cancel);
    // x and y in world units.
    bool query(const std::string& text, int32_t x, int32_t y, const std::atomic<bool>* cancel);
    void cancel() { cancelRequest(); }

    // The search engine's requests: the records go to its sink as search
    // records; a request the abort flag left running is cancelled before
    // the call returns, so that the next one can start.
    bool listProviders(SearchResultSink& sink, const std::atomic<bool>* abortFlag) override;
    bool query(const std::string& text, int32_t x, int32_t y, SearchResultSink& sink,
               const std::atomic<bool>* abortFlag) override;

private:
    // Hands the records on to a search engine's sink.
    class RecordSink : public OnlineSearchSink {
    public:
        void begin() override { target->begin(0, 0); }
        bool addResult(std::unique_ptr<OnlineSearchResult>& result) override { return target->add(std::move(result)); }
        bool addProvider(std::unique_ptr<OnlineSearchProvider>& provider) override {
            return target->add(std::move(provider));
        }
        void end() override { target->finish(0); }

        SearchResultSink* target = nullptr;
    };

    // Runs request with the engine's sink and settles what it left running.
    template <class Request>
    bool forward(SearchResultSink& sink, const std::atomic<bool>* abortFlag, Request request);

    bool ready() const;
    void waitForEnd(const std::atomic<bool>* cancel) const;

    void onJobStarted() override;
    void dispatch(const XmlElementText& element, const std::atomic<bool>* stop) override;
    void onRequestDone(bool whole, bool cancelled) override;
    const char* closingText() const override { return ""; }

    std::string serviceAddress_;
    const RequestParameters* request_;
    OnlineSearchSink* sink_ = nullptr;
    std::string providerCode_;
    std::string providerName_;
    RecordSink records_;
    bool providers_ = false;
    std::atomic<bool> searchDone_{true};
};

// Reads the records of one answer element; true when read to its end.
bool parseOnlineResults(std::string_view text, const std::string& providerName, OnlineSearchSink& sink,
                        const std::atomic<bool>* cancel);
bool parseOnlineProviders(std::string_view text, OnlineSearchSink& sink, const std::atomic<bool>* cancel);

}  // namespace korvel
