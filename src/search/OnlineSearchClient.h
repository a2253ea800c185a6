// The online side of the search: the records of the providers and of the
// places an online provider returns, and the client the engine hands its
// kinds 17 (provider list) and 18 (query) to.
#pragma once

#include "search/SearchResult.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace korvel {

// A place an online provider returned (16384).
struct OnlineSearchResult : SearchRecord {
    static constexpr int32_t kNoCoordinate = 2147483647;

    OnlineSearchResult() { type = kResultOnline; }

    std::string title;
    std::string description;
    std::string phone;
    std::string fax;
    std::string email;
    std::string photoAddress;
    // The display name of the provider that answered.
    std::string provider;
    std::string address;
    std::string category;
    std::string street;
    // World units; kNoCoordinate when the answer had none.
    int32_t x = kNoCoordinate;
    int32_t y = kNoCoordinate;
    std::string icon;
};

// An online search provider (8192).
struct OnlineSearchProvider : SearchRecord {
    OnlineSearchProvider() { type = kResultProvider; }

    std::string codeName;
    std::string name;
};

// None on maps alone or offline. Both requests report to the sink and
// return once the request ended or the abort flag was raised; false when
// nothing was sent.
class OnlineSearchClient {
public:
    virtual ~OnlineSearchClient() = default;
    virtual bool listProviders(SearchResultSink& sink, const std::atomic<bool>* abortFlag) = 0;
    // x and y in world units.
    virtual bool query(const std::string& text, int32_t x, int32_t y, SearchResultSink& sink,
                       const std::atomic<bool>* abortFlag) = 0;
};

}  // namespace korvel
