// The content store's client: catalogue categories and products, a
// product's details, and the product list of the update service whose files
// the update manager installs. Answers are parsed on the update manager's
// job thread while they arrive and handed to the current observer.
#pragma once

#include "content/RequestParameters.h"
#include "content/StoreRecords.h"
#include "content/StreamedAnswerClient.h"
#include "content/UpdateEntry.h"
#include "core/events/AppEvents.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvel {

class UpdateManager;

// Receives a request's records on the job thread.
class StoreObserver {
public:
    virtual ~StoreObserver() = default;
    virtual void onStarted() = 0;
    virtual void onFinished() = 0;
    // A catalogue record; true when the observer keeps it.
    virtual bool onStoreRecord(std::unique_ptr<StoreCategory>& /*record*/) { return false; }
    // A file of the product list; true when the observer keeps it.
    virtual bool onUpdateEntry(std::unique_ptr<UpdateEntry>& /*entry*/) { return false; }
};

// Clears the slot when it still holds `observer` (a dialog that goes must
// not stop the request of the dialog that followed it); true when it did.
inline bool clearObserver(std::atomic<StoreObserver*>& slot, StoreObserver* observer) {
    return slot.compare_exchange_strong(observer, nullptr);
}

class StoreClient : public StreamedAnswerClient, private StoreRecordSink {
public:
    // Longest request address; a longer one is cut.
    static constexpr size_t kMaxAddress = 255;

    // Borrows the update manager's HTTP client and job thread (none without
    // a manager: then no request starts).
    StoreClient(UpdateManager* manager, const RequestParameters* request, AppEventPoster* events);
    ~StoreClient() override;

    // The catalogue ("/otastore") and update service ("/updates") addresses.
    void setServiceAddresses(std::string catalogue, std::string updates, std::string channel);
    void setObserver(StoreObserver* observer) { observer_ = observer; }
    // Forgets the observer and stops its request, unless another observer
    // took the client over since.
    void release(StoreObserver* observer);

    // 1 when started, 0 when refused (busy, no address, no transport).
    int requestCategory(uint32_t id, uint16_t language, const char* channel = nullptr);
    // Stops a running request first. The answer may be in before the call
    // returns.
    virtual int requestProduct(uint32_t id, uint16_t language, const char* channel = nullptr);
    int requestProductList(uint16_t language, uint32_t productId);
    // Queues {address, file} downloads (icons) for the listener; true when
    // the last one was queued.
    bool downloadFiles(const std::vector<std::pair<std::string, std::string>>& files, HttpDownloadListener* listener,
                       bool notify);
    void cancel();
    // Whether an offer waits for the user at the store: set when the
    // program learns of one (a trigger file, the store's status event),
    // cleared when the user declines it. The start-up asks about it.
    void setStatus(bool pending) { pending_ = pending; }
    bool pendingQuery() const { return pending_; }
    // The address of the last request, as sent.
    const std::string& lastAddress() const { return lastAddress_; }
    const std::string& catalogueAddress() const { return catalogue_; }

private:
    std::string commonQuery(uint16_t language, const char* channel) const;
    int start(std::string address, std::vector<XmlElementText> filters);

    void onJobStarted() override;
    void dispatch(const XmlElementText& element, const std::atomic<bool>* stop) override;
    void onRequestDone(bool whole, bool cancelled) override;
    void onAnswerFailed(int code) override;
    bool onStoreRecord(std::unique_ptr<StoreCategory>& record) override;

    UpdateManager* manager_;
    const RequestParameters* request_;
    AppEventPoster* events_;
    std::string catalogue_;
    std::string updates_;
    std::string channel_;
    std::string lastAddress_;
    // Set by the dialogs, read by the job.
    std::atomic<StoreObserver*> observer_{nullptr};
    bool detail_ = false;
    std::atomic<bool> pending_{false};
};

}  // namespace korvel
