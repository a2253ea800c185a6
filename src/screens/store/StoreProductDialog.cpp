/*
 * Shows one catalogue record as a page with a single row, and asks for the product's details when
 * its description is empty. Reports from other threads only replace record_ under recordLock_ or
 * set flags; onTick() turns those flags into the wait indicator, the button state and a rebuilt
 * row. Confirming the install question leaves the page for the install list.
 */
#include "screens/store/StoreProductDialog.h"

#include "content/OnlineContent.h"
#include "core/threading/TimeValue.h"
#include "graphics/canvas/RasterCanvas.h"
#include "screens/ScreenId.h"
#include "screens/store/StoreListDialog.h"
#include "screens/store/StorePanes.h"
#include "ui/DialogId.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

namespace korvel {

StoreProductDialog::StoreProductDialog(const StoreContext& context, OnlineContent* content, const StoreCategory& record)
    : host_(context.host), stack_(context.stack), content_(content), record_(record.copy()) {
    bottomBar.rightButton.setEnabled(false);
    registerEvent(this);
}

StoreProductDialog::~StoreProductDialog() {
    unregisterEvent(this);
    if (content_ != nullptr) {
        content_->icons().forget(this);
    }
    // The content's own client: a subclass that gave another is gone by now.
    if (StoreClient* store = StoreProductDialog::client(); store != nullptr) {
        store->release(this);
    }
    // The pane must drop its pointer to the rows before they are deleted. rebuild() keeps the same
    // order.
    listPane.container().setItems(nullptr, 0);
    for (ListItem* row : rows_) {
        delete row;
    }
}

StoreClient* StoreProductDialog::client() const {
    return content_ != nullptr ? content_->storeClient() : nullptr;
}

void StoreProductDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    BaseListDialog::layout(rect, canvas);
    iconSize_ = canvas.iconStep;
    // The first row is built only after the icon size is set, because queueIcon() needs a size of
    // at least 1.
    if (rows_.empty()) {
        rebuild();
    }
}

void StoreProductDialog::onShow() {
    BaseListDialog::onShow();
    setCaptions();
}

void StoreProductDialog::setActive(bool active) {
    BaseListDialog::setActive(active);
    if (active) {
        load();
        return;
    }
    // A page covered by a question or another screen stops its request; it
    // asks again when it is back.
    showIdle();
    // Clearing requested_ lets load() ask again on return. A request that has already finished
    // keeps the flag, so the details are not fetched twice.
    if (StoreClient* store = client(); store != nullptr && loading_.load()) {
        store->release(this);
        requested_ = false;
    }
}

// The description comes with the product's details; a record that has one
// (or a category) shows at once.
void StoreProductDialog::load() {
    StoreClient* store = client();
    if (store == nullptr) {
        bottomBar.rightButton.setEnabled(true);
        return;
    }
    store->setObserver(this);
    // Starts the interval afresh, so onTick() does nothing until a full kTickMicroseconds has
    // passed.
    lastTick_ = TimeValue::now().totalMicroseconds();
    bool missing = false;
    {
        std::lock_guard<std::mutex> guard(recordLock_);
        missing = isProduct() && static_cast<const StoreProduct&>(*record_).description.empty();
    }
    if (!requested_ && missing) {
        // The answer may finish on the transfer thread before the request
        // call returns: the page is busy from before it asks.
        loading_ = true;
        requested_ = store->requestProduct(record_->id, storeLanguageId()) != 0;
        // A refused request leaves requested_ false, so the next activation tries again; loading_
        // must be reset or the page would stay busy.
        if (!requested_) {
            loading_ = false;
        }
    }
    bottomBar.rightButton.setEnabled(!loading_.load());
    bottomBar.rightButton.invalidate();
}

void StoreProductDialog::onStarted() {
    loading_ = true;
}

void StoreProductDialog::onFinished() {
    loading_ = false;
    rebuildRequested_ = true;
}

bool StoreProductDialog::onStoreRecord(std::unique_ptr<StoreCategory>& record) {
    // Anything but a product is left with the caller, and the page keeps the record it has.
    if (record->kind != StoreCategory::kProduct) {
        return false;
    }
    std::lock_guard<std::mutex> guard(recordLock_);
    record_ = std::move(record);
    return true;
}

void StoreProductDialog::onIconSaved(const std::string& /*file*/) {
    rebuildRequested_ = true;
}

void StoreProductDialog::onTick() {
    const int64_t now = TimeValue::now().totalMicroseconds();
    // Calls that come too soon are dropped without loss: the flags stay set until a later tick
    // handles them.
    if (now - lastTick_ < kTickMicroseconds) {
        return;
    }
    lastTick_ = now;
    if (loading_.load()) {
        showBusy();
        return;
    }
    // The first tick after loading ends removes the indicator and forces a rebuild, which also
    // enables the button.
    if (busyShown_) {
        showIdle();
        rebuildRequested_ = true;
    }
    // The flag is read and cleared in one step before rebuild(), so an icon or answer arriving
    // meanwhile sets it again for the next tick.
    if (rebuildRequested_.exchange(false)) {
        rebuild();
        bottomBar.rightButton.setEnabled(true);
        bottomBar.invalidate();
    }
}

void StoreProductDialog::showBusy() {
    // busyShown_ pairs the calls: however many ticks pass while loading, the indicator is shown
    // once and hidden once.
    if (busyShown_) {
        return;
    }
    busyShown_ = true;
    bottomBar.rightButton.setEnabled(false);
    bottomBar.invalidate();
    stack_.showWaitIndicator();
}

void StoreProductDialog::showIdle() {
    bottomBar.rightButton.setEnabled(true);
    bottomBar.invalidate();
    if (!busyShown_) {
        return;
    }
    busyShown_ = false;
    stack_.hideWaitIndicator();
}

void StoreProductDialog::rebuild() {
    auto* item = new StoreProductItem;
    {
        // Another thread may replace record_ at this moment, so name and description are copied
        // under one lock and belong to the same record.
        std::lock_guard<std::mutex> guard(recordLock_);
        item->title = record_->name;
        if (isProduct()) {
            item->description = static_cast<const StoreProduct&>(*record_).description;
        }
    }
    if (!iconRequested_) {
        queueIcon();
    }
    if (!iconFile_.empty() && iconReady(iconFile_)) {
        item->imagePath = iconFile_;
        item->ownPicture = 1;
    }
    listPane.container().setItems(nullptr, 0);
    for (ListItem* row : rows_) {
        delete row;
    }
    rows_.assign(1, item);
    listPane.container().setItems(&rows_, 0);
    if (!bounds_.isEmpty()) {
        listPane.updateScrollBar();
    }
    setCaptions();
    invalidate();
}

// A product's icon is asked for once the row's icon size is known.
void StoreProductDialog::queueIcon() {
    StoreClient* store = client();
    // Returning here leaves iconRequested_ unset, so each later rebuild() tries again, for
    // instance once a record with an icon id has arrived.
    if (store == nullptr || !isProduct() || iconSize_ < 1 || record_->iconId.empty() ||
        store->catalogueAddress().empty()) {
        return;
    }
    iconRequested_ = true;
    const IconRequest icon = catalogueIcon(store->catalogueAddress(), content_->iconFolder(), record_->kind,
                                           record_->id, record_->iconId, iconSize_);
    // Remembered so that the rebuild after onIconSaved() can find the file and set the row's
    // picture.
    iconFile_ = icon.second;
    content_->icons().fetch({icon}, this);
}

void StoreProductDialog::setCaptions() {
    std::string name;
    {
        std::lock_guard<std::mutex> guard(recordLock_);
        name = record_->name;
    }
    headerBar.setTitle(name.c_str());
    bottomBar.setRightCaption(isProduct() ? storeText(kTextGet, "Get").c_str() : storeText(kTextOpen, "Open").c_str());
}

void StoreProductDialog::handleCommand(int code) {
    // For a category this key falls through to the base dialog, as only products can be installed.
    if (code == ENKey_Soft2 && isProduct()) {
        pendingQuestion_ = kGetQuestion;
        showStorePane(stack_, true, kTextGetQuestion, "Do you want to install this product?%s", "",
                      [this](int result) { handleCommand(result); });
    } else if (code == ENKey_Yes && pendingQuestion_ == kGetQuestion) {
        pendingQuestion_ = kNoQuestion;
        openInstallList();
    } else if (code == ENKey_Yes || code == ENKey_No || code == ENKey_Ok) {
        pendingQuestion_ = kNoQuestion;
    } else {
        BaseListDialog::handleCommand(code);
    }
}

// The product's files are installed from the install list of the account
// menu: the page and the lists under it go.
void StoreProductDialog::openInstallList() {
    if (StoreClient* store = client(); store != nullptr) {
        store->release(this);
    }
    // The stack is rebuilt from the root: first the account menu, if the program has one, then the
    // install list for all products (id 0). Closing the list thus leads back to the menu.
    stack_.closeToRoot();
    if (UIDialog* menu = host_.createScreen(kMyKorvelMenuDialog); menu != nullptr) {
        stack_.show(menu);
    }
    stack_.show(new StoreListDialog({host_, stack_}, content_, 0, StoreListDialog::kModeInstall));
}

}  // namespace korvel
