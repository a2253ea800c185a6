// What the two POI visibility screens share: one tick row per group or
// category, the state each row had when the screen was first filled (kept
// across refills, so that only real changes are applied), the toggle of
// every row, and the applying of the changes when the screen is left.
#pragma once

#include "screens/poi/PoiHost.h"
#include "search/PoiVisibilityStore.h"
#include "ui/dialogs/BaseListDialog.h"
#include "ui/rows/PoiRowItem.h"

#include <memory>
#include <vector>

namespace korvel {

class PoiSelectionDialog : public BaseListDialog {
public:
    static constexpr int kTitleText = 13;
    // What the tick row reports when its box was toggled.
    static constexpr int kRowToggled = -23;
    static constexpr int kToggleAll = 16;

    PoiSelectionDialog(const PoiContext& context, PoiSource source);
    ~PoiSelectionDialog() override;

    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleCommand(int code) override;

    PoiSource source() const { return source_; }
    bool selectAllNext() const { return selectAllNext_; }
    size_t rowCount() const { return rows_.size(); }
    PoiRowItem& row(size_t i) { return *rows_[i]; }
    // Applies the changes since the rows were first filled; true when any
    // row had changed.
    bool applyChanges();

protected:
    struct Entry {
        uint32_t id = 0;
        bool favourites = false;
        // Ticking the row shows it partly: some of its categories are hidden.
        bool partlyShown = false;
        // The favourites' groups and categories number their own ids, which
        // meet those of the map's: a row is the pair of kind and id.
        bool sameRow(const Entry& other) const { return id == other.id && favourites == other.favourites; }
    };
    // Lists the entries with their titles, icons and visibility; false
    // without a store.
    virtual void listEntries(PoiVisibilityStore& store) = 0;
    virtual void setShown(PoiVisibilityStore& store, const Entry& entry, bool shown) = 0;
    // Tells the program which table changed, after the changes were applied.
    virtual void announceChange() = 0;

    // Refills the rows; the state a row had at the first fill survives.
    void refill();
    // Appends a row for the listing.
    void addRow(const Entry& entry, std::string title, const std::string& icon, bool visible);
    PoiVisibilityStore* store() const;
    int selectedRow() const;
    const PoiContext& context() const { return context_; }

    std::vector<Entry> entries_;

private:
    void toggleAll();
    void onRowToggled(int index);
    void updateSelectAllNext();

    PoiContext context_;
    PoiSource source_;
    std::vector<std::unique_ptr<PoiRowItem>> rows_;
    std::vector<ListItem*> items_;
    // The state of each entry at the first fill, by kind and id.
    std::vector<std::pair<Entry, SelectionState>> firstStates_;
    bool selectAllNext_ = true;
};

}  // namespace korvel
