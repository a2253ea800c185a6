// The content store's list: the catalogue (mode 0: the categories and
// products of one category) or the install list (modes 1 and 3: one row per
// product of a product list, with sizes and check marks). Records arrive on
// the store client's job thread and become rows on the next refresh.
// Without online services the list says so and goes.
#pragma once

#include "content/StoreInstallRows.h"
#include "screens/store/OnlineListDialog.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class StoreListDialog : public OnlineListDialog {
public:
    static constexpr int kDialogId = 95;
    enum Mode : int { kModeCatalogue = 0, kModeInstall = 1, kModeProductInstall = 3 };
    // `content` is borrowed (null or offline: the list says so). `id` is the
    // category (mode 0) or the product (mode 3, 0 for all) shown.
    StoreListDialog(OnlineContent* content, uint32_t id, int mode);
    ~StoreListDialog() override;

    const char* getClassName() const override { return "StoreListDialog"; }
    int getDialogId() const override { return kDialogId; }
    void onShow() override;
    void handleCommand(int code) override;

    void fillResults(bool queryEmpty) override;

    // The store client's reports (job thread).
    bool onStoreRecord(std::unique_ptr<StoreCategory>& record) override;
    bool onUpdateEntry(std::unique_ptr<UpdateEntry>& entry) override;

    int mode() const { return mode_; }

private:
    enum Question : int { kNoQuestion = 0, kInstallQuestion = 1 };

    Request request() override;
    void detach() override;
    StoreClient* client() const;
    void openSelected();
    void toggleSelected();
    void startInstall();
    void install();

    uint32_t id_;
    int mode_;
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
