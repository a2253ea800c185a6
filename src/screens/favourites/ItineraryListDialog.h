// The waypoints of one itinerary, in their order: the user moves, deletes,
// marks and adds waypoints, saves the itinerary (mode 1), routes through
// it (mode 4) or, for the itinerary being navigated (modes 4 and 12),
// changes the running itinerary once he confirms the changes.
#pragma once

#include "favourites/CategoryRecord.h"
#include "favourites/PointItem.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/PlaceReceiver.h"
#include "ui/dialogs/BaseListDialog.h"
#include "ui/lists/ListItem.h"
#include "ui/menus/PopupMenu.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

class RoutingConfirmationDialog;
class RunningItinerary;

// What an itinerary list is opened with.
struct ItineraryData {
    CategoryRecord category;
    std::vector<PointItem> waypoints;
    // The route finder's current itinerary.
    bool isCurrent = false;
};

class ItineraryListDialog : public BaseListDialog, public PlaceReceiver {
public:
    static constexpr int kDialogId = 37;
    enum Mode : int { kModeEdit = 1, kModeFromMap = 2, kModeNavigate = 4, kModeRunning = 12 };
    enum Command : int {
        kCommandView = 388,
        kCommandDelete = 208,
        kCommandMoveUp = 344,
        kCommandMoveDown = 343,
        kCommandAddAbove = 350,
        kCommandAddBelow = 351,
        kCommandVisited = 361,
        kCommandNotVisited = 362,
        kCommandNext = 365,
        kCommandAddWaypoint = 114,
        kCommandNavigate = 367,
    };
    // The changes made to the running itinerary, applied once confirmed.
    enum EditOp : int { kOpUp = 1, kOpDown = 2, kOpReached = 3, kOpCurrent = 4, kOpDelete = 5 };
    struct Edit {
        int32_t index = -1;
        int op = 0;
        int value = 0;
    };

    // Without data: a new itinerary (of the group "itinerary").
    ItineraryListDialog(const FavouritesContext& context, int mode, std::unique_ptr<ItineraryData> data,
                        bool saveAllowed);
    ~ItineraryListDialog() override;

    const char* getClassName() const override { return "ItineraryListDialog"; }
    int getDialogId() const override { return kDialogId; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void onShow() override;
    void handleCommand(int code) override;
    void itemChosen(int commandId) override;
    // A chosen place becomes a waypoint at the insert position.
    void addPlace(const std::string& name, int32_t x, int32_t y, int kind) override;

    // The popup menu of the selected row.
    std::vector<PopupMenuEntry> rowMenu() const;
    // Applies the recorded changes to the running itinerary; false when a
    // question was asked instead (or nothing could be applied).
    bool applyEdits(bool confirmed);
    // The route through the waypoints for the preview: the search's
    // percentage of the leg being routed shows as the progress over all
    // legs; once the route is done (or failed) its pane closes and the
    // preview or the failure shows.
    void onRouteProgress(uint32_t percent);
    void onRouteCalculated();

    const std::string& title() const { return title_; }
    int mode() const { return mode_; }
    const CategoryRecord& category() const { return data_->category; }
    const std::vector<PointItem>& waypoints() const { return data_->waypoints; }
    const std::vector<PointItem>& removed() const { return removed_; }
    size_t rowCount() const { return rows_.size(); }
    const RowItem& row(size_t i) const { return *rows_[i]; }
    bool changed() const { return changed_; }
    int selectedIndex() const;
    void selectRow(int index) { listPane.container().setSelectedItem(index); }
    // Stores the waypoints of the category in their order, deletes the
    // removed ones (the itinerary editor saves through this too).
    static void storeWaypoints(FavouritesHost& host, const CategoryRecord& category,
                               const std::vector<PointItem>& waypoints, const std::vector<PointItem>& removed);

private:
    void buildRows();
    std::string rowTitle(const PointItem& point) const;
    void updateDistances();
    void record(int32_t index, int op, int value);
    void swap(int a, int b);
    void markTo(int index);
    void ask(int textId);
    void save();
    void navigate();
    void openMenu();
    void leave();

    FavouritesHost& host_;
    DialogStack& stack_;
    int mode_;
    std::unique_ptr<ItineraryData> data_;
    std::vector<PointItem> removed_;
    RunningItinerary* running_ = nullptr;
    // Whether the list was laid out once: the first layout shows the next
    // destination of a running itinerary.
    bool laidOut_ = false;
    bool newItinerary_ = false;
    bool saveAllowed_;
    bool changed_ = false;
    bool changedSinceRoute_ = true;
    int insertIndex_ = -1;
    int pendingQuestion_ = 0;
    std::vector<Edit> edits_;
    // The pane of the route computed for the preview; only compared with
    // the stack's top, as it goes with the stack.
    RoutingConfirmationDialog* routingDialog_ = nullptr;
    std::vector<std::unique_ptr<RowItem>> rows_;
    std::vector<ListItem*> rowPointers_;
    std::string title_;
};

}  // namespace korvel
