#include "screens/store/StoreListDialog.h"

#include "content/OnlineContent.h"
#include "core/text/LanguageTable.h"
#include "core/text/TextUtil.h"
#include "screens/content/StoreItems.h"
#include "screens/store/StorePanes.h"
#include "screens/store/UpdateDialog.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

#include <algorithm>

namespace korvel {

namespace {

uint16_t languageId() {
    return static_cast<uint16_t>(LanguageTable::global().language() & 0xFFFF);
}

}  // namespace

StoreListDialog::StoreListDialog(OnlineContent* content, uint32_t id, int mode)
    : OnlineListDialog(content), id_(id), mode_(mode) {}

StoreListDialog::~StoreListDialog() {
    detach();
}

StoreClient* StoreListDialog::client() const {
    return content_ != nullptr ? content_->storeClient() : nullptr;
}

OnlineListDialog::Request StoreListDialog::request() {
    StoreClient* store = client();
    if (store == nullptr) {
        return Request::Offline;
    }
    store->setObserver(this);
    const int started = mode_ == kModeCatalogue ? store->requestCategory(id_, languageId())
                                                : store->requestProductList(languageId(), id_);
    return started != 0 ? Request::Started : Request::Refused;
}

void StoreListDialog::detach() {
    if (StoreClient* store = client(); store != nullptr) {
        store->setObserver(nullptr);
        store->cancel();
    }
}

void StoreListDialog::onShow() {
    BaseSearchDialog::onShow();
    const bool catalogue = mode_ == kModeCatalogue;
    bottomBar.setRightCaption(storeText(catalogue ? kTextNext : kTextInstall, catalogue ? "Next" : "Install").c_str());
}

bool StoreListDialog::onStoreRecord(std::unique_ptr<StoreCategory>& record) {
    const bool known = record->kind == StoreCategory::kCategory || record->kind == StoreCategory::kProduct;
    if (mode_ != kModeCatalogue || record->id == 0 || !known) {
        return false;
    }
    std::unique_lock<std::mutex> lock = lockResults();
    records_.push_back(std::move(record));
    return true;
}

bool StoreListDialog::onUpdateEntry(std::unique_ptr<UpdateEntry>& entry) {
    if (mode_ == kModeCatalogue || entry->address.empty() || entry->localPath.empty()) {
        return false;
    }
    if (UpdateManager* manager = content_->updateManager(); manager != nullptr) {
        manager->checkListedEntry(*entry);
    }
    entry->selected = entry->needsDownload;
    std::unique_lock<std::mutex> lock = lockResults();
    entry->sequence = static_cast<uint32_t>(entries_.size());
    entries_.push_back(std::move(entry));
    return true;
}

// Runs under the results lock.
void StoreListDialog::fillResults(bool /*queryEmpty*/) {
    resultPane.container().setItems(nullptr, 0);
    clearResultItems(true);
    shownRecords_.clear();
    shownInstallRows_.clear();
    if (mode_ == kModeCatalogue) {
        for (const std::unique_ptr<StoreCategory>& record : records_) {
            if (rejected(record->name)) {
                continue;
            }
            resultItems.push_back(new StoreRowItem(static_cast<int32_t>(record->kind), record->name.c_str(), nullptr,
                                                   nullptr, nullptr, static_cast<int32_t>(record->id), 0));
            shownRecords_.push_back(record.get());
        }
    } else {
        installRows_ = buildInstallRows(entries_);
        for (size_t i = 0; i < installRows_.size(); ++i) {
            const StoreInstallRow& row = installRows_[i];
            if (rejected(row.name)) {
                continue;
            }
            auto* item = new StoreDownloadItem;
            item->title = row.name;
            item->subtitle = row.sizeText;
            item->chosen = row.checked ? 1 : 0;
            item->installed = row.installed ? 1 : 0;
            item->upToDate = row.upToDate ? 1 : 0;
            item->checkable = 1;
            item->fallbackIconPattern = row.iconName;
            resultItems.push_back(item);
            shownInstallRows_.push_back(i);
        }
    }
    resultPane.container().setItems(&resultItems, 0);
    if (mode_ != kModeCatalogue && loaded_) {
        bottomBar.rightButton.setFlag(kFlagVisible, totalToDownload(installRows_).toDownload != 0);
    }
}

void StoreListDialog::handleCommand(int code) {
    if (code == ENKey_Soft1 || code == kCommandClose) {
        leave();
        return;
    }
    if (code == ENKey_Ok || code == ENKey_No || (code == ENKey_Yes && pendingQuestion_ != kInstallQuestion)) {
        pendingQuestion_ = kNoQuestion;
        return;
    }
    if (code == ENKey_Yes) {
        pendingQuestion_ = kNoQuestion;
        install();
        return;
    }
    if (mode_ == kModeCatalogue && (code == ENKey_Enter || code == ENKey_Soft2)) {
        openSelected();
    } else if (mode_ != kModeCatalogue && (code == ENKey_Enter || code == kCommandToggle)) {
        toggleSelected();
    } else if (mode_ != kModeCatalogue && code == ENKey_Soft2) {
        startInstall();
    } else {
        BaseSearchDialog::handleCommand(code);
    }
}

// A category opens its own catalogue list; a product the install list of
// its files.
void StoreListDialog::openSelected() {
    const int index = resultPane.container().selectedItem();
    const StoreCategory* record = nullptr;
    {
        std::unique_lock<std::mutex> lock = lockResults();
        if (index >= 0 && static_cast<size_t>(index) < shownRecords_.size()) {
            record = shownRecords_[static_cast<size_t>(index)];
        }
    }
    DialogStack* stack = DialogStack::current();
    if (record == nullptr || stack == nullptr) {
        return;
    }
    const bool category = record->kind == StoreCategory::kCategory;
    stack->show(new StoreListDialog(content_, record->id, category ? kModeCatalogue : kModeProductInstall));
}

void StoreListDialog::toggleSelected() {
    const int index = resultPane.container().selectedItem();
    std::unique_lock<std::mutex> lock = lockResults();
    if (index < 0 || static_cast<size_t>(index) >= shownInstallRows_.size()) {
        return;
    }
    StoreInstallRow& row = installRows_[shownInstallRows_[static_cast<size_t>(index)]];
    row.checked = !row.checked;
    const uint64_t selected = toggleInstallRow(entries_, row);
    fillResults(query().empty());
    bottomBar.rightButton.setFlag(kFlagVisible, selected != 0);
    resultPane.container().setSelectedItem(index);
    invalidate();
}

void StoreListDialog::startInstall() {
    InstallTotals totals;
    bool anyEntry = false;
    {
        std::unique_lock<std::mutex> lock = lockResults();
        totals = totalToDownload(installRows_);
        anyEntry = !entries_.empty();
    }
    if (totals.toDownload == 0) {
        if (!anyEntry) {
            showMessage(kTextNothingToInstall, "There is nothing to install.", false);
        }
        return;
    }
    FileSystemFolders folders;
    if (!installFits(folders.freeSpace(content_->dataFolder()), totals)) {
        showMessage(kTextNoSpace, "Not enough free space!", false);
        return;
    }
    DialogStack* stack = DialogStack::current();
    if (stack == nullptr) {
        return;
    }
    pendingQuestion_ = kInstallQuestion;
    showStorePane(*stack, true, kTextDownloadQuestion, "You are about to download %s!%sAre you sure?",
                  formatByteSize(totals.toDownload, 2), [this](int result) { handleCommand(result); });
}

void StoreListDialog::install() {
    UpdateManager* manager = content_ != nullptr ? content_->updateManager() : nullptr;
    if (manager == nullptr) {
        return;
    }
    UpdateEntries selection;
    {
        std::unique_lock<std::mutex> lock = lockResults();
        selection = std::move(entries_);
        entries_.clear();
    }
    DialogStack* stack = DialogStack::current();
    if (stack == nullptr || !manager->queueStoreSelection(selection)) {
        return;
    }
    leave();
    stack->show(UpdateDialog::openStoreDownload(*stack, content_));
}

}  // namespace korvel
