// The content store's list: the catalogue (mode 0: the categories and
// products of one category) or the install list (modes 1 and 3: one row per
// product of a product list, with sizes and check marks). Records arrive on
// the store client's job thread and become rows on the next refresh.
// Without online services the list says so and goes.
#pragma once

#include "content/StoreClient.h"
#include "content/StoreInstallRows.h"
#include "search/SearchWords.h"
#include "ui/search/BaseSearchDialog.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class OnlineContent;

class StoreListDialog : public BaseSearchDialog, public StoreObserver {
public:
    static constexpr int kDialogId = 95;
    enum Mode : int { kModeCatalogue = 0, kModeInstall = 1, kModeProductInstall = 3 };
    // Language texts of the store lists.
    enum Text : int {
        kTextNext = 322,
        kTextInstall = 370,
        kTextNoSpace = 505,
        kTextDownloadQuestion = 503,
        kTextConnectionFailed = 515,
        kTextNothingToInstall = 526,
        kTextIncomplete = 563,
        kTextOffline = 590,
    };

    // `content` is borrowed (null or offline: the list says so). `id` is the
    // category (mode 0) or the product (mode 3, 0 for all) shown.
    StoreListDialog(OnlineContent* content, uint32_t id, int mode);
    ~StoreListDialog() override;

    const char* getClassName() const override { return "StoreListDialog"; }
    int getDialogId() const override { return kDialogId; }
    void onShow() override;
    void handleCommand(int code) override;

    // The search base's hooks.
    void startSearch(const std::string& text) override;
    void fillResults(bool queryEmpty) override;
    void onActivated(bool active) override;

    // The store client's reports (job thread).
    void onStarted() override;
    void onFinished() override;
    bool onStoreRecord(std::unique_ptr<StoreCategory>& record) override;
    bool onUpdateEntry(std::unique_ptr<UpdateEntry>& entry) override;

    int mode() const { return mode_; }
    bool loaded() const { return loaded_; }

private:
    enum Question : int { kNoQuestion = 0, kInstallQuestion = 1, kMessageShown = 3 };

    StoreClient* client() const;
    void load();
    void showMessage(int textId, const char* fallback, bool closesList);
    void openSelected();
    void toggleSelected();
    void startInstall();
    void install();
    void leave();
    bool rejected(const std::string& name);

    OnlineContent* content_;
    uint32_t id_;
    SearchWords words_;
    int mode_;
    bool requested_ = false;
    bool loaded_ = false;
    int pendingQuestion_ = kNoQuestion;
    // Both written by the job thread under the results lock.
    std::vector<std::unique_ptr<StoreCategory>> records_;
    UpdateEntries entries_;
    // What the shown rows stand for: a record (mode 0) or an install row.
    std::vector<const StoreCategory*> shownRecords_;
    std::vector<StoreInstallRow> installRows_;
    std::vector<size_t> shownInstallRows_;
};

}  // namespace korvel
