// The list of favourite categories (user kind: the groups "user" and
// "community") or of saved itineraries (itinerary kind: the group
// "itinerary"), sorted by a tab, from which the user opens a category's
// favourites, edits, creates, exports and deletes categories. Opened in
// other modes it lets another screen choose a category (the favourite
// editor, mode 2) or leads the find, navigate-to and itinerary menus to a
// favourite (modes 3, 4, 9, 14). In mode 13 a category is also published
// to the community service or shared by text message; a category shared
// with the user is downloaded once the list has loaded.
#pragma once

#include "core/threading/TimerSlot.h"
#include "favourites/CategoryRecord.h"
#include "screens/community/CommunityDownload.h"
#include "screens/favourites/FavouriteRowItem.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/FavouritesSearch.h"
#include "ui/TickReceiver.h"
#include "ui/dialogs/BaseListDialog.h"
#include "ui/menus/PopupMenu.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvel {

class CommunityClient;
class ProgressChannel;

class FavouritesCategoriesDialog : public BaseListDialog, public FavouritesSearchListener, public TickReceiver {
public:
    static constexpr int kDialogId = 25;
    enum Kind : int { kUserKind = 0, kItineraryKind = 1 };
    enum Mode : int {
        kModeManage = 1,
        kModeChoose = 2,
        kModeFind = 3,
        kModeNavigate = 4,
        kModeItinerary = 9,
        kModeManageShared = 13,
        kModeHandOver = 14,
    };
    // Commands of the category menu and of the dialog's menu (each is
    // also the language text of its caption).
    enum Command : int {
        kCommandShow = 320,
        kCommandExport = 234,
        kCommandEdit = 138,
        kCommandDelete = 208,
        kCommandNewCategory = 114,
        kCommandNewItinerary = 359,
        kCommandImport = 211,
        kCommandPublish = 299,
        kCommandShare = 169,
    };
    // The question or transfer that the next pane result answers.
    enum Question : int {
        kNoQuestion = 0,
        kDeleteQuestion = 1,
        kRegistrationQuestion = 2,
        kPublishQuestion = 4,
        kShareQuestion = 5,
        kMediaQuestion = 6,
    };
    // A failed transfer is told this long after the worker reported it.
    static constexpr uint32_t kMessageDelayMs = 500;

    // Called with the dialog on top once this one closed and the chosen
    // category's id in decimal.
    using ChosenCallback = std::function<void(UIDialog* top, const std::string& categoryId)>;

    FavouritesCategoriesDialog(const FavouritesContext& context, int mode, int groupKind, ChosenCallback chosenCallback,
                               int32_t categoryToSelect, UIDialog* targetDialog, UIDialog* returnDialog);
    ~FavouritesCategoriesDialog() override;

    // The user's categories, whose favourite chosen goes to targetDialog;
    // the lists then pop back to returnDialog.
    static FavouritesCategoriesDialog* createForHandOver(const FavouritesContext& context, UIDialog* targetDialog,
                                                         UIDialog* returnDialog);
    // Mode 1 on the user's categories, downloading the category that
    // another user shared (its community id) once the list has loaded.
    static FavouritesCategoriesDialog* createForSharedCategory(const FavouritesContext& context, uint32_t serverId);
    // The dialog a menu opens by mode (the itinerary kind when the mode
    // carries MenuHost::kItinerariesScreen); null for a mode it has none for.
    static FavouritesCategoriesDialog* createForMenu(const FavouritesContext& context, int menuMode);

    const char* getClassName() const override { return "FavouritesCategoriesDialog"; }
    int getDialogId() const override { return kDialogId; }
    bool ignoresGlobalCommands() const override { return true; }
    void onShow() override;
    void handleCommand(int code) override;
    void setActive(bool active) override;
    // The end of a connection attempt (30) or its abort (32) ends the wait.
    void onConnectionEvent(int code) override;
    void reloadTabs() override;
    // An entry of the category menu or of the dialog's menu was chosen.
    void itemChosen(int commandId) override;
    void onTick() override;

    // The search's reports.
    void onSearchStarted() override;
    void onSearchFinished() override;
    bool onCategoryResult(int recordKind, std::unique_ptr<CategoryRecord> record) override;

    // Deletes the results and rows and runs the category search again.
    void reload();

    int mode() const { return mode_; }
    int groupKind() const { return groupKind_; }
    const std::vector<int32_t>& groupIds() const { return groupIds_; }
    const std::string& title() const { return title_; }
    const std::string& rightCaption() const { return rightCaption_; }
    size_t rowCount() const { return rows_.size(); }
    const FavouriteRowItem& row(size_t i) const { return *rows_[i]; }
    // The selected category, or null.
    const CategoryRecord* selectedCategory() const;
    int selectedIndex() const;
    // Selects a row as the user would.
    void selectRow(int index);
    // The entries the category menu offers for the selected row.
    std::vector<PopupMenuEntry> categoryMenu() const;
    // The buttons of the dialog's menu in this mode and kind.
    std::vector<PopupMenuEntry> dialogMenu() const;
    // The key of the selected sort tab ("id", "name", "type").
    std::string sortKey() const;
    int pendingQuestion() const { return pendingQuestion_; }
    bool busyWanted() const { return busyWanted_; }
    bool deletePending() const { return deletePending_; }
    // The category published for a text message only (0 when none).
    int32_t temporaryCategory() const { return temporaryCategory_; }
    bool downloadPending() const { return downloadPending_; }

private:
    void setUpRequest();
    void rebuildRows();
    void sortResults();
    void afterRebuild();
    std::unique_ptr<FavouriteRowItem> makeRow(const CategoryRecord& category) const;

    void onSelect();
    void onRight();
    void openFavouritesList(int mode, bool withDialogs);
    void openItineraryList();
    void reportAndClose();
    void addPlaceAndClose();
    void goBack();
    void openMenu();
    void openCategoryMenu();
    void editCategory();
    void newCategory();
    void askDelete();
    void deleteSelected();
    void exportSelected();
    // The folder imports are chosen in: itineraries or favourites.
    const std::string& importFolder() const;
    void chooseImport();
    void importFile(const std::string& chosen);
    // An option pane whose answer comes back to handleCommand, or to the
    // community's answer handler.
    void ask(int buttonSet, int textId, std::initializer_list<FormatArg> args = {}, bool community = false);
    void notice(int textId);

    // ---- the community
    bool communityEntryEnabled(const CategoryRecord& category, bool publish) const;
    void publishChosen();
    void shareChosen();
    void onCommunityAnswer(int result);
    void startTransfer(bool media);
    void showTransferPane();
    void onTransferDone(float value);
    void shareBySms(int32_t categoryId);
    void detachTemporary();
    void startSharedDownload();
    void onImportDone(float value);
    void showTransferFailure();
    // The stack's wait indicator follows the search and a running transfer.
    void showWaiting(bool on);
    // The client's reports (HTTP worker).
    static void onTransferFinished(void* self, int32_t localId);
    static void onTransferError(void* self, int code);
    static void onTransferProgressValue(void* self, int kind, int percent);
    static void onMessageTimer(uint32_t id, void* self);

    FavouritesHost& host_;
    DialogStack& stack_;
    int mode_;
    int groupKind_;
    ChosenCallback chosenCallback_;
    int32_t categoryToSelect_;
    UIDialog* targetDialog_;
    UIDialog* returnDialog_;
    MapPlace cursorPlace_;
    std::vector<int32_t> groupIds_;
    FavouritesSearchRequest request_;

    mutable std::mutex resultsLock_;
    std::vector<std::unique_ptr<CategoryRecord>> results_;
    bool searchDone_ = true;
    bool resultsChanged_ = false;

    std::vector<std::unique_ptr<FavouriteRowItem>> rows_;
    std::vector<ListItem*> rowPointers_;
    std::string title_;
    std::string rightCaption_;
    std::string sortedBy_;
    int pendingQuestion_ = kNoQuestion;
    bool deletePending_ = false;
    bool reloadOnActivate_ = false;
    bool selectById_ = false;
    bool selectLast_ = false;
    bool closing_ = false;
    bool firstLoad_ = true;

    CommunityClient* community_;
    uint32_t sharedCategoryId_ = 0;
    bool downloadPending_ = false;
    std::unique_ptr<CommunityDownload> download_;
    // The category a publication is about, and the one published only to
    // be shared by text message.
    int32_t publishedCategory_ = 0;
    int32_t temporaryCategory_ = 0;
    // A publication of this dialog is on the upload channel.
    bool transferRunning_ = false;
    // A transfer of this dialog runs: the wait indicator stays on after
    // the list has loaded.
    bool busyWanted_ = false;
    std::mutex transferLock_;
    std::shared_ptr<ProgressChannel> transferChannel_;
    TimerSlot messageTimer_;
};

}  // namespace korvel
