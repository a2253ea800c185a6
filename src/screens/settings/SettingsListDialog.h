// Every user setting in one scrolling list: a header per group, then the
// group's rows. Toggler rows step through their values; action rows open
// another screen or ask a question. Edits stay in the rows, through any
// relayout, until the right soft key writes the changed rows and applies
// them; the left soft key asks before changes are dropped.
#pragma once

#include "screens/ScreenId.h"
#include "screens/settings/SettingRows.h"
#include "screens/settings/SettingsHost.h"
#include "ui/DialogId.h"
#include "ui/dialogs/BaseListDialog.h"
#include "ui/lists/ListItem.h"
#include "ui/rows/TogglerRowItem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

// A row of the list with its values.
struct SettingsListRow {
    const SettingRow* spec = nullptr;
    std::vector<TogglerOption> options;
    std::vector<TogglerOption*> optionPointers;
    std::unique_ptr<TogglerRowItem> toggler;
    std::unique_ptr<RowItem> action;
    bool interactive = true;
};

class SettingsListDialog : public BaseListDialog {
public:
    static constexpr int kGroups = 9;
    static constexpr int32_t kLeaveQuestion = 1;
    static constexpr int32_t kResetQuestion = 2;
    static constexpr int32_t kPowerOffQuestion = 3;

    // groupNumber: the group of the settings menu to show first.
    SettingsListDialog(const SettingsContext& context, int groupNumber);
    ~SettingsListDialog() override;

    const char* getClassName() const override { return "SettingsListDialog"; }
    int getDialogId() const override { return kSettingsListDialog; }
    KeypadKeys keypadKeys() const override { return KeypadKeys::MenuKeyIsSoftRight; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleCommand(int code) override;

    bool hasChanges() const;
    void saveSettings();
    // An alert file chosen for import (a name inside the speedcams folder).
    void onFileChosen(const std::string& path);

    // The row of a number when it is present, else null.
    SettingsListRow* row(int number);
    // The stored value the row shows, "" without one.
    std::string shownValue(int number) const;
    const std::vector<ListItem*>& shownItems() const { return shownItems_; }
    int groupStart(int group) const { return groupStart_[size_t(group - 1)]; }
    int32_t pendingQuestion() const { return pendingQuestion_; }

private:
    void buildRows();
    void buildValueLists();
    void buildSpeedAlarmList(const std::string& unit);
    void fillItems();
    void selectStored(SettingsListRow& entry);
    // The rows whose state follows another row's value.
    void applyDependencies();
    void onValueStepped(int number);
    void activateRow(int number);
    void applyEffect(int number);
    void applyGps(bool portChanged, bool switchChanged);
    bool changed(int number) const;
    int selectedRowNumber() const;
    void refresh();

    SettingsContext context_;
    std::array<RowItem, kGroups> headers_;
    std::array<bool, kGroups> groupPresent_{};
    std::vector<SettingsListRow> rows_;
    std::vector<ListItem*> shownItems_;
    std::array<int, kGroups> groupStart_{};
    int initialGroup_ = 0;
    int32_t pendingQuestion_ = 0;
    int32_t importPending_ = 0;
};

// The file an alert import reads: the chosen name (one leading '/' dropped)
// inside the speedcams folder; none for a name with "..", a further '/' or
// '\\', one that leaves the folder, or one not ending in ".kml" or ".csv".
std::optional<std::string> alertImportPath(const std::string& speedcamsFolder, const std::string& chosen);

}  // namespace korvel
