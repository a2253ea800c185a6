#include "content/SearchProviderClient.h"

#include "content/AnswerReader.h"
#include "core/text/TextUtil.h"
#include "geometry/WorldUnits.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace korvel {

namespace {

constexpr auto kWaitStep = std::chrono::milliseconds(300);

const char* const kResultFields[] = {"title",     "latitude", "longitude", "description", "phone_number", "fax_number",
                                     "photo_url", "email",    "url",       "street_name", "category_name"};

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

class ResultReader : public AnswerHandler {
public:
    ResultReader(const std::string& providerName, OnlineSearchSink& sink) : providerName_(providerName), sink_(sink) {}

    bool stopped() const { return refused_; }

    void start(const std::string& name) {
        if (name == "result") {
            result_ = std::make_unique<OnlineSearchResult>();
        } else if (result_) {
            for (const char* field : kResultFields) {
                if (name == field) {
                    field_ = name;
                }
            }
        }
    }

    // Only CDATA carries a value; plain text is not read.
    void cdata(const std::string& value) {
        if (!result_ || field_.empty()) {
            return;
        }
        if (field_ == "latitude" || field_ == "longitude") {
            int count = 0;
            const double degrees = stringToDouble(value, &count);
            if (count > 0 && degrees >= -180 && degrees <= 180) {
                (field_ == "latitude" ? result_->y : result_->x) = degreesToUnits(static_cast<float>(degrees));
            }
        } else if (std::string* target = resultField(*result_, field_)) {
            *target = value;
        }
    }

    void close(const std::string& name) {
        if (name == "result" && result_) {
            result_->provider = providerName_;
            result_->icon = "online_poi_marker";
            refused_ = !sink_.addResult(result_);
            result_.reset();
        } else if (name == field_) {
            field_.clear();
        }
    }

private:
    const std::string& providerName_;
    OnlineSearchSink& sink_;
    std::unique_ptr<OnlineSearchResult> result_;
    std::string field_;
    bool refused_ = false;
};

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
        if (provider_ && current_ == "search_provider" && badges_ == 0 && name == "codename") {
            provider_->codeName = value;
        }
    }

    void cdata(const std::string& value) {
        if (provider_ && inName_ && badges_ == 0) {
            provider_->name = value;
        }
    }

    void close(const std::string& name) {
        current_.clear();
        if (name == "badge" && badges_ > 0) {
            --badges_;
        } else if (name == "name") {
            inName_ = false;
        } else if (name == "search_provider" && provider_) {
            refused_ = !sink_.addProvider(provider_);
            provider_.reset();
        }
    }

private:
    OnlineSearchSink& sink_;
    std::unique_ptr<OnlineSearchProvider> provider_;
    std::string current_;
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

SearchProviderClient::SearchProviderClient(std::string serviceAddress, const RequestParameters* request)
    : StreamedAnswerClient(&http, &worker), serviceAddress_(std::move(serviceAddress)), request_(request) {}

SearchProviderClient::~SearchProviderClient() {
    cancelRequest();
}

void SearchProviderClient::setProvider(std::string codeName, std::string name) {
    providerCode_ = std::move(codeName);
    providerName_ = std::move(name);
}

// A request that ended still holds the worker until its completion returns:
// wait for that moment, but refuse while a request runs.
bool SearchProviderClient::ready() const {
    for (int i = 0; i < 100 && searchDone_ && busy(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return request_ != nullptr && !serviceAddress_.empty() && !busy();
}

void SearchProviderClient::waitForEnd(const std::atomic<bool>* cancel) const {
    while (!searchDone_ && !(cancel != nullptr && cancel->load())) {
        std::this_thread::sleep_for(kWaitStep);
    }
}

bool SearchProviderClient::listProviders(const std::atomic<bool>* cancel) {
    bool sent = false;
    if (ready()) {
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
    if (ready() && !providerCode_.empty()) {
        char longitude[32];
        char latitude[32];
        std::snprintf(longitude, sizeof longitude, "%f", unitsToDegreesD(x));
        std::snprintf(latitude, sizeof latitude, "%f", unitsToDegreesD(y));
        // Whole results only: a field cut out on its own would leave its
        // result without it.
        std::vector<XmlElementText> filters{ResponseBuffer::filter("results", false),
                                            ResponseBuffer::filter("result", false)};
        providers_ = false;
        searchDone_ = false;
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

void SearchProviderClient::onRequestDone(bool, bool) {
    if (sink_ != nullptr) {
        sink_->end();
    }
    searchDone_ = true;
}

}  // namespace korvel
