// The first settings screen: one row per settings group; choosing one opens
// the settings list at that group. A last row starts or stops the recording
// of a UI macro where the device profile allows it.
#pragma once

#include "screens/ScreenId.h"
#include "screens/settings/SettingsHost.h"
#include "ui/DialogId.h"
#include "ui/dialogs/BaseListDialog.h"
#include "ui/lists/ListItem.h"

#include <array>
#include <vector>

namespace korvel {

class SettingsGroupDialog : public BaseListDialog {
public:
    static constexpr int kRowSlots = 10;
    static constexpr int kMacroRow = 9;

    explicit SettingsGroupDialog(const SettingsContext& context);
    ~SettingsGroupDialog() override;

    const char* getClassName() const override { return "SettingsGroupDialog"; }
    int getDialogId() const override { return kSettingsGroupDialog; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleCommand(int code) override;

    // The group number each shown row hands to the settings list (-1: the
    // macro row).
    const std::vector<int>& groupNumbers() const { return numbers_; }

private:
    void fillRows();
    bool recording() const;

    SettingsContext context_;
    std::array<RowItem, kRowSlots> rows_;
    std::vector<ListItem*> shown_;
    std::vector<int> numbers_;
};

}  // namespace korvel
