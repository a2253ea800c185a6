// The content store's page of one product: its icon, name and description,
// asked for once the page shows, and the way to its installation (the
// install list of the account menu). A category record shows its name.
#pragma once

#include "content/StoreClient.h"
#include "content/StoreIcons.h"
#include "screens/content/StoreItems.h"
#include "screens/store/StoreHost.h"
#include "ui/TickReceiver.h"
#include "ui/dialogs/BaseListDialog.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace korvel {

class OnlineContent;

class StoreProductDialog : public BaseListDialog, public StoreObserver, public TickReceiver, public IconReceiver {
public:
    // Language texts of the page.
    enum Text : int {
        kTextOpen = 521,
        kTextGet = 549,
        kTextGetQuestion = 551,
    };
    // Rebuilds wait at least this long after the page last looked.
    static constexpr int64_t kTickMicroseconds = 250000;

    // `content` is borrowed (null or offline: the page shows the record as
    // it came and never loads).
    StoreProductDialog(const StoreContext& context, OnlineContent* content, const StoreCategory& record);
    ~StoreProductDialog() override;

    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void onShow() override;
    void setActive(bool active) override;
    void handleCommand(int code) override;

    // The store client's reports (job thread).
    void onStarted() override;
    void onFinished() override;
    bool onStoreRecord(std::unique_ptr<StoreCategory>& record) override;
    // A downloaded icon (HTTP thread).
    void onIconSaved(const std::string& file) override;
    void onTick() override;

    bool loading() const { return loading_.load(); }
    const StoreCategory& record() const { return *record_; }

protected:
    // The content's store client (null offline).
    virtual StoreClient* client() const;

private:
    enum Question : int { kNoQuestion = 0, kGetQuestion = 2 };

    bool isProduct() const { return record_->kind == StoreCategory::kProduct; }
    void load();
    // The stack's wait indicator on and the right soft key off while the
    // details load; the reverse once they are in.
    void showBusy();
    void showIdle();
    void rebuild();
    void queueIcon();
    void setCaptions();
    void openInstallList();

    StoreHost& host_;
    DialogStack& stack_;
    OnlineContent* content_;
    // Replaced by the product's details on the job thread, under recordLock_.
    std::unique_ptr<StoreCategory> record_;
    std::mutex recordLock_;
    std::vector<ListItem*> rows_;
    std::string iconFile_;
    std::atomic<bool> loading_{false};
    std::atomic<bool> rebuildRequested_{false};
    bool requested_ = false;
    bool busyShown_ = false;
    bool iconRequested_ = false;
    int pendingQuestion_ = kNoQuestion;
    int iconSize_ = 0;
    int64_t lastTick_ = 0;
};

}  // namespace korvel
