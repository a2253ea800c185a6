// The ordinary list screen: a list pane between the title strip and the
// lowest bar, following the tab strip; the right soft key shows the
// focused item on the map or starts navigation to it. The deriving screen
// owns the items and hands them to the pane's container.
#pragma once

#include "ui/dialogs/BaseDialog.h"
#include "ui/lists/ListPane.h"

namespace korvel {

class ListItem;

class BaseListDialog : public BaseDialog {
public:
    // The scale at which the map shows a list's item.
    static constexpr float kItemScale = 2.7f;

    explicit BaseListDialog(const DialogDescriptor* descriptor = &kDefaultListDescriptor);
    ~BaseListDialog() override;

    const char* getClassName() const override { return "BaseListDialog"; }
    const char* getBaseClassName() const override { return "BaseListDialog"; }
    int getBaseDialogId() const override { return kBaseListDialog; }
    int getDialogId() const override { return kBaseListDialog; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int code) override;
    void onSwipe(int direction, int speed, UIPoint start, UIPoint end) override;

    // Places the list between the title strip and the lowest bar shown.
    void updateListArea();
    // Scrolls item index into view and selects it.
    void scrollToItem(int index);
    // The item at the selected index; null without one.
    ListItem* selectedItem() const;

    ListPane listPane;
};

// The modes of the place search that a list screen's right soft key acts
// on: two start navigation to the place, and a range hands the place on
// without showing it (the search screens number all of their modes).
constexpr int kTownNavigateListMode = 4;
constexpr int kNearNavigateListMode = 8;
constexpr int kFirstHandOnListMode = 9;
constexpr int kLastHandOnListMode = 11;

// What the right soft key of a list screen does with the focused position:
// start navigation in the navigate modes, nothing in the hand-on modes
// (unless allModesShow), else show it on the map; without a position, back
// to the map.
void showFocusedPosition(UIDialog& dialog, bool allModesShow);
// The same for a position and dialog mode given by the caller; stack (null
// for none) is the one the caller is shown on.
void showPositionForMode(DialogStack* stack, UIPoint position, int mode, bool allModesShow);

}  // namespace korvel
