// The favourites of one category, filtered by the typed start of their
// names, nearest first, at most 40. What choosing one does depends on the
// mode the list was opened in: details (1, 13), details or the map (3),
// navigation (4), a waypoint of the itinerary being edited (9), or the
// place handed to the screen that asked for it (14).
#pragma once

#include "favourites/PointItem.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/FavouritesSearch.h"
#include "ui/NamedFields.h"
#include "ui/search/BaseSearchDialog.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class FavouritesListDialog : public FavouritesSearchListener, public BaseSearchDialog, public NamedFields {
public:
    static constexpr int kDialogId = 26;
    static constexpr size_t kMaxResults = 40;
    // The search base's field kind of this list.
    static constexpr int kFieldKind = 8;
    // The scale at which the map shows a chosen favourite.
    static constexpr float kShowScale = 2.7f;
    enum Mode : int {
        kModeManage = 1,
        kModeFind = 3,
        kModeNavigate = 4,
        kModeItinerary = 9,
        kModeManageShared = 13,
        kModeHandOver = 14,
    };

    // targetDialog receives the chosen place in mode 14, returnDialog is
    // where the list pops back to; neither is owned.
    FavouritesListDialog(const FavouritesContext& context, int32_t categoryId, int mode, UIDialog* targetDialog,
                         UIDialog* returnDialog);
    ~FavouritesListDialog() override;
    // The list of the launch action: every category, navigating.
    static FavouritesListDialog* create(const FavouritesContext& context);

    const char* getClassName() const override { return "FavouritesListDialog"; }
    int getDialogId() const override { return kDialogId; }
    void onShow() override;
    void handleCommand(int code) override;

    // The search base's hooks.
    void startSearch(const std::string& text) override;
    void fillResults(bool queryEmpty) override;
    void onActivated(bool active) override;

    // The search's reports.
    void onSearchStarted() override { onSearchProgress(); }
    void onSearchFinished() override { AbstractSearchDialog::onSearchFinished(); }
    bool onPointResult(int pointKind, std::unique_ptr<PointItem> point) override;

    std::vector<NamedField> namedFields() const override;

    int32_t categoryId() const { return categoryId_; }
    int mode() const { return mode_; }
    const std::string& title() const { return title_; }
    bool returningFromDetails() const { return returningFromDetails_; }
    size_t resultCount() const { return points_.size(); }
    const PointItem& result(size_t i) const { return *points_[i]; }
    // The selected result's index, or -1 for none.
    int selectedIndex() const;

private:
    void showDetails(const PointItem& point);
    void showOnMap(const PointItem& point);
    void navigate(const PointItem& point);
    void addToItinerary(const PointItem& point);
    void handOver(const PointItem& point);
    void goBack();
    void addRecent(const PointItem& point);

    FavouritesHost& host_;
    DialogStack& stack_;
    int32_t categoryId_;
    int mode_;
    UIDialog* targetDialog_;
    UIDialog* returnDialog_;
    bool returningFromDetails_ = false;
    bool searched_ = false;
    std::string title_;
    std::vector<std::unique_ptr<PointItem>> points_;
};

}  // namespace korvel
