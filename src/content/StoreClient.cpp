/*
 * Builds the request addresses for the catalogue, a product and the update service's product list,
 * and hands the parsed answers to the current observer. The request methods go through start, and
 * the job then calls onJobStarted, dispatch for each element and onRequestDone. The observer slot
 * is atomic and read anew for each callback, so it can be changed while an answer arrives.
 * setServiceAddresses has to come first, because a request with an empty address is refused.
 */
#include "content/StoreClient.h"

#include "content/UpdateManager.h"

#include <algorithm>

namespace korvel {

StoreClient::StoreClient(UpdateManager* manager, const RequestParameters* request, AppEventPoster* events)
    : StreamedAnswerClient(manager != nullptr ? &manager->httpClient() : nullptr,
                           manager != nullptr ? &manager->jobThread() : nullptr),
      manager_(manager),
      request_(request),
      events_(events) {}

StoreClient::~StoreClient() {
    cancel();
}

void StoreClient::setServiceAddresses(std::string catalogue, std::string updates, std::string channel) {
    catalogue_ = std::move(catalogue);
    updates_ = std::move(updates);
    channel_ = std::move(channel);
}

// Every value is escaped: texts from the device and the settings end no
// parameter and add none.
std::string StoreClient::commonQuery(uint16_t language, const char* channel) const {
    // request_ is used without a test here, so callers must have refused a null one before.
    const RequestParameters& r = *request_;
    // Only a null channel falls back to the configured one; an empty string is sent as an empty
    // channel.
    const std::string chosen = channel != nullptr ? channel : channel_;
    return "model=" + HttpClient::escape(r.model) + "&device_id=" + HttpClient::escape(r.deviceId) +
           "&lang=" + std::to_string(language) + "&version=" + HttpClient::escape(r.version) +
           "&oem=" + HttpClient::escape(r.oemName) + "&appname=" + HttpClient::escape(r.appName) +
           "&channel=" + HttpClient::escape(chosen);
}

int StoreClient::start(std::string address, std::vector<XmlElementText> filters) {
    // The minimum keeps resize from padding a short address with zero bytes. In catalogue
    // addresses a cut hits the channel first, as it comes last.
    address.resize(std::min(address.size(), kMaxAddress));
    lastAddress_ = address;
    // Cleared before the start, since the job sets it again when a product-detail tag arrives; a
    // value left from an earlier request would be passed on with this one's records.
    detail_ = false;
    return startRequest(address, std::move(filters)) ? 1 : 0;
}

int StoreClient::requestCategory(uint32_t id, uint16_t language, const char* channel) {
    if (request_ == nullptr || catalogue_.empty()) {
        return 0;
    }
    // Id 0 leaves the number out: 0 gives "/category/?" and 7 gives "/category/7?".
    const std::string path = id == 0 ? "/category/?" : "/category/" + std::to_string(id) + "?";
    return start(catalogue_ + path + commonQuery(language, channel),
                 {ResponseBuffer::filter("category", true), ResponseBuffer::filter("product", true)});
}

int StoreClient::requestProduct(uint32_t id, uint16_t language, const char* channel) {
    if (request_ == nullptr || catalogue_.empty()) {
        return 0;
    }
    // Comes after the tests, so a call refused for lack of an address leaves the running request
    // alone.
    cancelRequest();
    // For product-detail the start tag alone is cut out, so it can be dispatched, and set detail_,
    // before the products that follow it.
    return start(catalogue_ + "/product/" + std::to_string(id) + "?" + commonQuery(language, channel),
                 {ResponseBuffer::filter("product-detail", true, true, true), ResponseBuffer::filter("product", true)});
}

int StoreClient::requestProductList(uint16_t language, uint32_t productId) {
    if (request_ == nullptr || updates_.empty() || manager_ == nullptr) {
        return 0;
    }
    const RequestParameters& r = *request_;
    // The language is written as a signed number here, unlike in commonQuery: 65535 becomes "-1".
    const std::string device = "id=" + HttpClient::escape(r.deviceId) + "&model=" + HttpClient::escape(r.model) +
                               "&appname=" + HttpClient::escape(r.appName) +
                               "&version=" + HttpClient::escape(r.version) + "&oem=" + HttpClient::escape(r.oemName) +
                               "&lang=" + std::to_string(static_cast<int16_t>(language));
    // With an id, such as 7, the address asks for "/product/?product_id=7" and names the channel.
    // With 0 it asks for the list, with skip_base and no channel.
    const std::string address = productId != 0 ? updates_ + "/product/?product_id=" + std::to_string(productId) + "&" +
                                                     device + "&channel=" + HttpClient::escape(channel_)
                                               : updates_ + "/?" + device + "&skip_base=doit";
    return start(address, {ResponseBuffer::filter("products", true)});
}

bool StoreClient::downloadFiles(const std::vector<std::pair<std::string, std::string>>& files,
                                HttpDownloadListener* listener, bool notify) {
    // Stays false for an empty list. Each pass overwrites it, so a file that could not be queued
    // does not stop the ones after it.
    bool queued = false;
    for (const auto& [address, file] : files) {
        HttpDownloadOptions options;
        options.followRedirects = true;
        options.reportPath = notify;
        options.kind = DownloadKind::Image;
        queued = http_ != nullptr && http_->downloadFile(address.c_str(), file.c_str(), listener, options) == 0;
    }
    return queued;
}

void StoreClient::cancel() {
    cancelRequest();
}

void StoreClient::release(StoreObserver* observer) {
    // The slot is emptied before the cancel, so when onRequestDone then loads it, the released
    // observer is not called.
    if (clearObserver(observer_, observer)) {
        cancelRequest();
    }
}

void StoreClient::onJobStarted() {
    // Loaded once into a local, so the test and the call use the same pointer even if the slot
    // changes in between.
    if (StoreObserver* observer = observer_.load()) {
        observer->onStarted();
    }
}

void StoreClient::dispatch(const XmlElementText& element, const std::atomic<bool>* stop) {
    if (element.name == "category" || element.name == "product") {
        // This object is the record sink, so each record comes back through onStoreRecord.
        parseStoreRecords(element.text, detail_, *this, stop);
    } else if (element.name == "products" && manager_ != nullptr) {
        manager_->readProductList(
            element.text,
            [this](std::unique_ptr<UpdateEntry>& entry) {
                // Looked up for each entry, as the observer may change in the middle of a list;
                // without one the entry counts as not kept.
                StoreObserver* observer = observer_.load();
                return observer != nullptr && observer->onUpdateEntry(entry);
            },
            stop);
    } else if (element.name == "product-detail") {
        // The tag brings no record itself; it marks the records that follow in the same request as
        // details.
        detail_ = true;
    }
}

bool StoreClient::onStoreRecord(std::unique_ptr<StoreCategory>& record) {
    StoreObserver* observer = observer_.load();
    return observer != nullptr && observer->onStoreRecord(record);
}

void StoreClient::onRequestDone(bool whole, bool cancelled) {
    if (StoreObserver* observer = observer_.load()) {
        observer->onFinished();
    }
    // Sent after the observer has heard the end. A cancelled request is left out, because its
    // missing rest is expected.
    if (!whole && !cancelled && events_ != nullptr) {
        events_->notify(kEventStoreAnswerIncomplete, 0);
    }
}

// A connection that cannot be made is told at once; the job still ends and
// the observer hears onFinished.
void StoreClient::onAnswerFailed(int code) {
    // Other codes raise no event here; onRequestDone reports an answer that did not arrive whole.
    if (code == kHttpConnectFailed && events_ != nullptr) {
        events_->notify(kEventConnectionError, 0);
    }
}

}  // namespace korvel
