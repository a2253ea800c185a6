// The recent destinations on the installed maps, newest first: towns,
// streets with their house numbers, crossings, postal-code streets,
// coordinates, points of interest and favourites. A pick goes where the
// screen's mode says and refreshes the destination's date; the list can be
// cleared after a question.
#pragma once

#include "screens/ScreenId.h"
#include "screens/search/SearchHost.h"
#include "screens/search/SearchResultItem.h"
#include "ui/dialogs/BaseListDialog.h"

#include <memory>
#include <vector>

namespace korvel {

class RecentDialog : public BaseListDialog {
public:
    static constexpr int kClearQuestionText = 203;

    RecentDialog(const SearchContext& context, uint32_t mode, UIDialog* callbackTarget, UIDialog* returnDialog);
    ~RecentDialog() override;

    const char* getClassName() const override { return "RecentDialog"; }
    int getDialogId() const override { return kRecentDialog; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleCommand(int code) override;
    // The highlighted destination's position; records it again (its date
    // moves to now). Unset without one.
    UIPoint getFocusedPosition() const override;

    void fillItems();
    const std::vector<std::unique_ptr<SearchResultItem>>& items() const { return items_; }

private:
    const SearchResultItem* selected() const;
    void pick();

    SearchHost& search_;
    DialogStack& stack_;
    uint32_t searchMode_;
    UIDialog* callbackTarget_;
    UIDialog* returnDialog_;
    std::vector<std::unique_ptr<SearchResultItem>> items_;
    std::vector<ListItem*> rows_;
    int32_t pendingQuestion_ = 0;
};

// A favourite's own picture: a plain file name inside the data folder, as
// its full path; empty for a name that could leave the folder.
std::string favouriteImagePath(const std::string& dataFolder, const std::string& name);

}  // namespace korvel
