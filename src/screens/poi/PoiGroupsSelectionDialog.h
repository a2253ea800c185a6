// The choice of the POI groups the map shows: a tick row per group, partly
// ticked when some of the group's categories are hidden. Opening a row
// applies the changes so far and shows the group's categories.
#pragma once

#include "screens/ScreenId.h"
#include "screens/poi/PoiSelectionDialog.h"

namespace korvel {

class PoiGroupsSelectionDialog : public PoiSelectionDialog {
public:
    // The favourites groups when the messaging can open web pages (their
    // feeds come from the web), else the map's groups.
    static PoiGroupsSelectionDialog* open(const PoiContext& context);
    PoiGroupsSelectionDialog(const PoiContext& context, PoiSource source);
    ~PoiGroupsSelectionDialog() override;

    const char* getClassName() const override { return "PoiGroupsSelectionDialog"; }
    int getDialogId() const override { return kPoiGroupsSelectionDialog; }
    void handleCommand(int code) override;

protected:
    void listEntries(PoiVisibilityStore& store) override;
    void setShown(PoiVisibilityStore& store, const Entry& entry, bool shown) override;
    void announceChange() override;
};

}  // namespace korvel
