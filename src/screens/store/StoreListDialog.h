// The content store's list: the catalogue (mode 0: the categories and
// products of one category) or the install list (modes 1 and 3: one row per
// product of a product list, with sizes and check marks). Records arrive on
// the store client's job thread and become rows on the next refresh.
// Without online services the list says so and goes.
#pragma once

#include "content/StoreIcons.h"
#include "content/StoreInstallRows.h"
#include "screens/store/OnlineListDialog.h"
#include "ui/elements/TabBar.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class StoreListDialog : public OnlineListDialog, public IconReceiver {
public:
    static constexpr int kDialogId = 95;
    enum Mode : int { kModeCatalogue = 0, kModeInstall = 1, kModeProductInstall = 3 };
    // Captions of the two tabs of modes 0 and 1.
    enum TabText : int { kTextStoreTab = 520, kTextInstallTab = 541 };
    // `content` is borrowed (null or offline: the list says so). `id` is the
    // category (mode 0) or the product (mode 3, 0 for all) shown.
    StoreListDialog(const StoreContext& context, OnlineContent* content, uint32_t id, int mode);
    ~StoreListDialog() override;

    const char* getClassName() const override { return "StoreListDialog"; }
    int getDialogId() const override { return kDialogId; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void onShow() override;
    void handleCommand(int code) override;
    void onTick() override;
    // The client's connection failed (30) or the user aborted it (32).
    void onConnectionEvent(int code) override;
    // The client's answer came incomplete, event 89.
    void onStoreEvent(intptr_t param) override;

    void fillResults(bool queryEmpty) override;

    // The store client's reports (job thread).
    bool onStoreRecord(std::unique_ptr<StoreCategory>& record) override;
    bool onUpdateEntry(std::unique_ptr<UpdateEntry>& entry) override;
    // A downloaded icon (HTTP thread).
    void onIconSaved(const std::string& file) override;

    int mode() const { return mode_; }
    // The key of the selected tab ("store" or "install"), "" without tabs.
    std::string selectedTab() const;
    TabBar tabBar;

protected:
    int stripAboveBar() const override;

private:
    enum Question : int { kNoQuestion = 0, kInstallQuestion = 1, kConnectionShown = 2, kStoreMessageShown = 3 };
    enum Text : int { kTextIncomplete = 563 };

    Request request() override;
    void detach() override;
    StoreClient* client() const;
    void openSelected();
    void toggleSelected();
    void startInstall();
    void install();
    void switchTab();
    // Closes every store list on top of the stack; the client stops.
    void closeStoreLists();
    // The rows' icons: set when their files are there, fetched once when not.
    void fetchIcons(const std::vector<IconRequest>& missing);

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
    std::vector<std::unique_ptr<TabEntry>> tabEntries_;
    int iconSize_ = 0;
    bool iconsRequested_ = false;
    // Mode 1 asks the install question by itself once its list is there
    // and its rows were made from the whole list: the service marks the list
    // complete before the screen has refreshed its rows, and a question
    // asked from rows of a list still coming would find nothing to download.
    bool autoInstall_ = false;
    bool rowsOfWholeList_ = false;
};

}  // namespace korvel
