// The choice of the categories of one POI group that the map shows.
#pragma once

#include "screens/ScreenId.h"
#include "screens/poi/PoiSelectionDialog.h"

namespace korvel {

class PoiCategoriesSelectionDialog : public PoiSelectionDialog {
public:
    // Keeps the low 16 bits of the group id.
    PoiCategoriesSelectionDialog(const PoiContext& context, uint32_t groupId, PoiSource source);
    ~PoiCategoriesSelectionDialog() override;

    const char* getClassName() const override { return "PoiCategoriesSelectionDialog"; }
    int getDialogId() const override { return kPoiCategoriesSelectionDialog; }
    uint16_t groupId() const { return groupId_; }

protected:
    void listEntries(PoiVisibilityStore& store) override;
    void setShown(PoiVisibilityStore& store, const Entry& entry, bool shown) override;
    void announceChange() override;

private:
    uint16_t groupId_;
};

}  // namespace korvel
