// The settings page of the map templates: a header and a button for the
// day template, the same for the night template, and the switch that
// changes between them at sunrise and sunset by itself. The buttons open
// the map's template chooser; leaving the page applies the choice.
#pragma once

#include "screens/maps/MapTemplatesHost.h"
#include "ui/dialogs/BaseListDialog.h"
#include "ui/lists/ListItem.h"
#include "ui/rows/ButtonRowItem.h"
#include "ui/rows/CheckBoxRowItem.h"

#include <string>
#include <vector>

namespace korvel {

class MapTemplateListDialog : public BaseListDialog {
public:
    // Language table 6 texts.
    static constexpr int kTitleText = 66;
    static constexpr int kDayText = 423;
    static constexpr int kNightText = 424;
    static constexpr int kAutomaticText = 425;
    // Commands of the rows: a button's press and the check box's toggle.
    static constexpr int kCommandPress = 1;
    static constexpr int kCommandToggle = -23;

    MapTemplateListDialog(MapTemplatesHost& host, DialogStack& stack);
    ~MapTemplateListDialog() override;

    const char* getClassName() const override { return "MapTemplateListDialog"; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleCommand(int code) override;
    // Back on top after the chooser: the rows show the template stored.
    void setActive(bool active) override;

    // A template file name without its extension: the text before the
    // first "."; empty when there is none.
    static std::string templateTitle(const std::string& fileName);

    const RowItem& dayHeader() const { return dayHeader_; }
    const ButtonRowItem& dayButton() const { return dayButton_; }
    const RowItem& nightHeader() const { return nightHeader_; }
    const ButtonRowItem& nightButton() const { return nightButton_; }
    const CheckBoxRowItem& automaticSwitch() const { return automaticSwitch_; }
    bool automatic() const { return automatic_; }

private:
    void fillItems();

    MapTemplatesHost& host_;
    DialogStack& stack_;
    std::vector<ListItem*> items_;
    RowItem dayHeader_;
    ButtonRowItem dayButton_;
    RowItem nightHeader_;
    ButtonRowItem nightButton_;
    CheckBoxRowItem automaticSwitch_;
    std::string daySetting_;
    std::string nightSetting_;
    bool automatic_ = false;
};

}  // namespace korvel
