// The online search providers: the list of providers the search service
// offers, and a free-text query near a position sent to one of them. The
// caller (the search engine's worker) waits until the request ended or its
// cancel flag is set; the records go to the request's sink on the client's
// own worker while the answer arrives.
#pragma once

#include "content/RequestParameters.h"
#include "content/StreamedAnswerClient.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

// A result of an online query.
struct OnlineSearchResult {
    static constexpr int32_t kNoCoordinate = 2147483647;

    std::string title;
    std::string description;
    std::string phone;
    std::string fax;
    std::string email;
    std::string photoAddress;
    std::string provider;
    std::string address;
    std::string category;
    std::string street;
    // World units.
    int32_t x = kNoCoordinate;
    int32_t y = kNoCoordinate;
    std::string icon;
};

struct OnlineSearchProvider {
    std::string codeName;
    std::string name;
};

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

class SearchProviderClient : private SearchTransport, public StreamedAnswerClient {
public:
    SearchProviderClient(std::string serviceAddress, const RequestParameters* request);
    ~SearchProviderClient() override;

    void setSink(OnlineSearchSink* sink) { sink_ = sink; }
    // The provider chosen in the settings (code and display name).
    void setProvider(std::string codeName, std::string name);
    // True when the request was sent; returns once it ended or the cancel
    // flag was set.
    bool listProviders(const std::atomic<bool>* cancel);
    // x and y in world units.
    bool query(const std::string& text, int32_t x, int32_t y, const std::atomic<bool>* cancel);
    void cancel() { cancelRequest(); }

private:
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
    bool providers_ = false;
    std::atomic<bool> searchDone_{true};
};

// Reads the records of one answer element; true when read to its end.
bool parseOnlineResults(std::string_view text, const std::string& providerName, OnlineSearchSink& sink,
                        const std::atomic<bool>* cancel);
bool parseOnlineProviders(std::string_view text, OnlineSearchSink& sink, const std::atomic<bool>* cancel);

}  // namespace korvel
