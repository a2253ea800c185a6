/*
 * Requests the provider list or sends a text query, and turns the XML elements of the answer into
 * records for a sink. The calling thread starts a request and then polls searchDone_, while the
 * job's callbacks pass each cut-out element through dispatch to one of two readers, chosen by
 * providers_. The forward template wraps both requests for the search engine: it installs the sink
 * adapter, runs the request, cancels what is still running and takes the sink away again. The
 * sink, providers_ and searchDone_ must be set before a request starts, because the callbacks use
 * them.
 */
#include "content/SearchProviderClient.h"

#include "content/AnswerReader.h"
#include "core/text/TextUtil.h"
#include "core/text/Utf8Prefix.h"
#include "geometry/WorldUnits.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace korvel {

namespace {

// A waiting caller notices the end of a request, or a cancel, up to about 300 ms late.
constexpr auto kWaitStep = std::chrono::milliseconds(300);

// The tags ResultReader accepts as fields. Apart from latitude and longitude, which cdata reads as
// numbers, each name here needs a line in resultField; a name known only there is never selected.
const char* const kResultFields[] = {"title",     "latitude", "longitude", "description", "phone_number", "fax_number",
                                     "photo_url", "email",    "url",       "street_name", "category_name"};

// Answer texts are shown as they are, but never longer than a row can hold.
std::string cut(const std::string& text) {
    return std::string(utf8Prefix(text, SearchProviderClient::kLongestText));
}

// Degrees within the world's bounds, in world units; false for anything else.
bool readDegrees(const std::string& text, double limit, int32_t& units) {
    int count = 0;
    const double degrees = stringToDouble(text, &count);
    // The range test is negated as a whole so that NaN, for which both comparisons are false, is
    // refused too. On refusal units keeps its value: "95" with limit 90 changes nothing.
    if (count <= 0 || !(degrees >= -limit && degrees <= limit)) {
        return false;
    }
    units = degreesToUnits(static_cast<float>(degrees));
    return true;
}

// Gives the place for a text field, or null for other names. Latitude and longitude are not
// listed, as cdata handles them before it asks here.
std::string* resultField(OnlineSearchResult& result, const std::string& name) {
    if (name == "title") return &result.title;
    if (name == "description") return &result.description;
    if (name == "phone_number") return &result.phone;
    if (name == "fax_number") return &result.fax;
    if (name == "photo_url") return &result.photoAddress;
    if (name == "email") return &result.email;
    if (name == "url") return &result.address;
    if (name == "street_name") return &result.street;
    if (name == "category_name") return &result.category;
    return nullptr;
}

// Builds one result at a time: start creates it and selects a field, cdata fills that field, and
// close hands the result to the sink.
class ResultReader : public AnswerHandler {
public:
    ResultReader(const std::string& providerName, OnlineSearchSink& sink) : providerName_(providerName), sink_(sink) {}

    bool stopped() const { return refused_; }

    void start(const std::string& name) {
        if (name == "result") {
            result_ = std::make_unique<OnlineSearchResult>();
        } else if (result_) {
            // A tag that is not listed leaves field_ as it is, so CDATA in an unknown tag nested
            // in a title still goes to the title.
            for (const char* field : kResultFields) {
                if (name == field) {
                    field_ = name;
                }
            }
        }
    }

    // Only CDATA carries a value; plain text is not read.
    void cdata(const std::string& value) {
        // CDATA outside a result or a known field is ignored. A second section in the same field
        // replaces the first one's text.
        if (!result_ || field_.empty()) {
            return;
        }
        if (field_ == "latitude") {
            // A refused value leaves the coordinate untouched, and the result still goes to the
            // sink.
            readDegrees(value, 90, result_->y);
        } else if (field_ == "longitude") {
            readDegrees(value, 180, result_->x);
        } else if (std::string* target = resultField(*result_, field_)) {
            *target = cut(value);
        }
    }

    void close(const std::string& name) {
        if (name == "result" && result_) {
            result_->provider = providerName_;
            result_->icon = "online_poi_marker";
            refused_ = !sink_.addResult(result_);
            // The sink gets the pointer by reference and may have moved the record out. A record
            // it left is freed here, and tags up to the next result start are ignored.
            result_.reset();
        } else if (name == field_) {
            field_.clear();
        }
    }

private:
    // Borrowed, so the name must outlive the reader; parseOnlineResults keeps the reader only for
    // one call.
    const std::string& providerName_;
    OnlineSearchSink& sink_;
    std::unique_ptr<OnlineSearchResult> result_;
    std::string field_;
    bool refused_ = false;
};

// Reads a provider's code name from its attribute and its display name from the name element.
// Badges inside a provider may have a name too, so while badges_ is above 0 neither value is
// taken: a name "X" followed by a badge with a name "Y" leaves "X".
class ProviderReader : public AnswerHandler {
public:
    explicit ProviderReader(OnlineSearchSink& sink) : sink_(sink) {}

    bool stopped() const { return refused_; }

    void start(const std::string& name) {
        current_ = name;
        if (name == "search_provider") {
            provider_ = std::make_unique<OnlineSearchProvider>();
        } else if (name == "badge") {
            ++badges_;
        } else if (name == "name") {
            inName_ = true;
        }
    }

    void attribute(const std::string& name, const std::string& value) {
        // current_ holds the tag opened last, so a codename attribute on another element is not
        // taken for the provider's.
        if (provider_ && current_ == "search_provider" && badges_ == 0 && name == "codename") {
            provider_->codeName = value;
        }
    }

    void cdata(const std::string& value) {
        if (provider_ && inName_ && badges_ == 0) {
            provider_->name = cut(value);
        }
    }

    void close(const std::string& name) {
        current_.clear();
        if (name == "badge" && badges_ > 0) {
            --badges_;
        } else if (name == "name") {
            inName_ = false;
        } else if (name == "search_provider" && provider_) {
            // A provider whose code name could not go into a query path is
            // not offered at all.
            if (SearchProviderClient::validCodeName(provider_->codeName)) {
                // Only a refusal by the sink sets refused_. A provider skipped for its code name
                // leaves it unchanged, so reading goes on with the next one.
                refused_ = !sink_.addProvider(provider_);
            }
            provider_.reset();
        }
    }

private:
    OnlineSearchSink& sink_;
    std::unique_ptr<OnlineSearchProvider> provider_;
    std::string current_;
    // Number of badge elements now open; close never takes it below 0.
    int badges_ = 0;
    bool inName_ = false;
    bool refused_ = false;
};

}  // namespace

bool parseOnlineResults(std::string_view text, const std::string& providerName, OnlineSearchSink& sink,
                        const std::atomic<bool>* cancel) {
    XmlStringSource source(text.data(), text.size());
    ResultReader reader(providerName, sink);
    return readAnswer(source, reader, cancel) == AnswerOutcome::Complete;
}

bool parseOnlineProviders(std::string_view text, OnlineSearchSink& sink, const std::atomic<bool>* cancel) {
    XmlStringSource source(text.data(), text.size());
    ProviderReader reader(sink);
    return readAnswer(source, reader, cancel) == AnswerOutcome::Complete;
}

// Both pointers name members of SearchTransport, the first base class, so they are already
// constructed when StreamedAnswerClient receives them.
SearchProviderClient::SearchProviderClient(std::string serviceAddress, const RequestParameters* request)
    : StreamedAnswerClient(&http, &worker), serviceAddress_(std::move(serviceAddress)), request_(request) {}

SearchProviderClient::~SearchProviderClient() {
    // Cancelled here, while the overrides and members that a running job calls back into still
    // exist.
    cancelRequest();
}

bool SearchProviderClient::validCodeName(std::string_view codeName) {
    if (codeName.empty() || codeName.size() > kLongestCodeName) {
        return false;
    }
    for (const char c : codeName) {
        // The ranges are spelled out so that the locale has no say and bytes outside ASCII fail.
        // "abc-1" passes, while "a/b" and a name of 33 characters do not.
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

void SearchProviderClient::setProvider(std::string codeName, std::string name) {
    // The check runs before the move, so it sees the full name. The display name is stored even
    // when the code name is refused.
    providerCode_ = validCodeName(codeName) ? std::move(codeName) : std::string();
    providerName_ = cut(name);
}

template <class Request>
bool SearchProviderClient::forward(SearchResultSink& sink, const std::atomic<bool>* abortFlag, Request request) {
    // The adapter and sink_ are in place before the request runs, since the first record may
    // arrive while request is still waiting.
    records_.target = &sink;
    setSink(&records_);
    const bool sent = request(abortFlag);
    // The request returns only at its end or on the abort flag, so a false searchDone_ means that
    // it was aborted and still runs.
    if (!searchDone_) {
        cancelRequest();
    }
    // The engine's sink belongs to the caller and may be gone after the return, so the client must
    // not keep it.
    setSink(nullptr);
    return sent;
}

bool SearchProviderClient::listProviders(SearchResultSink& sink, const std::atomic<bool>* abortFlag) {
    // The single argument selects the overload that sends and waits, not this one again.
    return forward(sink, abortFlag, [this](const std::atomic<bool>* cancel) { return listProviders(cancel); });
}

bool SearchProviderClient::query(const std::string& text, int32_t x, int32_t y, SearchResultSink& sink,
                                 const std::atomic<bool>* abortFlag) {
    return forward(sink, abortFlag, [&, this](const std::atomic<bool>* cancel) { return query(text, x, y, cancel); });
}

// A request that ended still holds the worker until its completion returns:
// wait for that moment, but refuse while a request runs.
bool SearchProviderClient::ready() const {
    // Waits at most 100 times 10 ms, about one second. While searchDone_ is false the loop is
    // skipped and a busy client is refused at once.
    for (int i = 0; i < 100 && searchDone_ && busy(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return request_ != nullptr && !serviceAddress_.empty() && !busy();
}

void SearchProviderClient::waitForEnd(const std::atomic<bool>* cancel) const {
    // searchDone_ starts out true, so a call that started nothing returns at once. With a null
    // cancel only the end of the request stops the wait.
    while (!searchDone_ && !(cancel != nullptr && cancel->load())) {
        std::this_thread::sleep_for(kWaitStep);
    }
}

bool SearchProviderClient::listProviders(const std::atomic<bool>* cancel) {
    bool sent = false;
    if (ready()) {
        // Both flags are set before the start, because the job may dispatch elements, or even
        // finish, before startRequest returns.
        providers_ = true;
        searchDone_ = false;
        sent = startRequest(
            serviceAddress_ + "/rovu/search/providers",
            {ResponseBuffer::filter("search_providers", false), ResponseBuffer::filter("search_provider", false)});
        searchDone_ = searchDone_ || !sent;
    }
    waitForEnd(cancel);
    return sent;
}

bool SearchProviderClient::query(const std::string& text, int32_t x, int32_t y, const std::atomic<bool>* cancel) {
    bool sent = false;
    const double lon = unitsToDegreesD(x);
    const double lat = unitsToDegreesD(y);
    // An unknown position (outside the world) is not sent.
    const bool inWorld = lon >= -180 && lon <= 180 && lat >= -90 && lat <= 90;
    // The position is tested first, so a query from outside the world does not spend time waiting
    // in ready().
    if (inWorld && ready() && !providerCode_.empty()) {
        char longitude[32];
        char latitude[32];
        // "%f" writes six decimals. The longest longitude, "-180.000000", takes 11 characters and
        // the end mark, well within 32.
        std::snprintf(longitude, sizeof longitude, "%f", lon);
        std::snprintf(latitude, sizeof latitude, "%f", lat);
        // Whole results only: a field cut out on its own would leave its
        // result without it.
        std::vector<XmlElementText> filters{ResponseBuffer::filter("results", false),
                                            ResponseBuffer::filter("result", false)};
        providers_ = false;
        searchDone_ = false;
        // Only the provider's code becomes part of the path; the user's text travels as a posted
        // field.
        sent = startPost(serviceAddress_ + "/rovu/search/provider/" + HttpClient::escape(providerCode_) + "/query",
                         {{"longitude", longitude}, {"latitude", latitude}, {"query", text}}, std::move(filters));
        searchDone_ = searchDone_ || !sent;
    }
    waitForEnd(cancel);
    return sent;
}

void SearchProviderClient::onJobStarted() {
    if (sink_ != nullptr) {
        sink_->begin();
    }
}

// Called for each element cut from the answer. The parse functions make a new reader every time,
// so no half-read record carries over from one element to the next.
void SearchProviderClient::dispatch(const XmlElementText& element, const std::atomic<bool>* stop) {
    if (sink_ == nullptr) {
        return;
    }
    if (providers_) {
        parseOnlineProviders(element.text, *sink_, stop);
    } else {
        parseOnlineResults(element.text, providerName_, *sink_, stop);
    }
}

// Runs for whole, failed and cancelled requests alike, so the sink hears end() in each case.
void SearchProviderClient::onRequestDone(bool, bool) {
    if (sink_ != nullptr) {
        sink_->end();
    }
    // Must stay last: once it is set, the waiting caller may return and forward may take the sink
    // away, which must not happen during end().
    searchDone_ = true;
}

}  // namespace korvel
