// The base of every icon menu: a header with a title, an icon grid built
// from a static menu table, and a tool bar with a left, a middle and a
// right button. Choosing an item opens the item's dialog over the menu or
// in its place. Items can be hidden by the OEM configuration.
#pragma once

#include "core/text/SafeFormat.h"
#include "ui/elements/IconToolBar.h"
#include "ui/grid/GridMenuTable.h"
#include "ui/grid/HeaderDialog.h"
#include "ui/grid/IconGrid.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

class GridMenuDialog : public HeaderDialog {
public:
    // The command of the tool bar's middle button.
    static constexpr int kCommandMiddleButton = -28;
    static constexpr int kNarrowScreenWidth = 240;

    // menuName names the menu in the configuration of hidden items (null:
    // none hidden); gridParameter is the grid's cells per page.
    GridMenuDialog(const GridMenuTable* table, const char* menuName, int gridParameter);
    ~GridMenuDialog() override;

    const char* getClassName() const override { return "GridMenuDialog"; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int code) override;
    void onShow() override;
    const char* getBaseClassName() const override { return "GridMenuDialog"; }
    int getBaseDialogId() const override { return kGridMenuDialog; }
    int getDialogId() const override { return kGridMenuDialog; }
    // Replayed menu choices reach the grid's cell by index.
    void handleKey(int extra, int kind, int key) override;
    // The cell under the point, for the macro recorder.
    int commandIndexAt(UIPoint point) override;
    // The command a tap at the point sends: 30 on the title button, 10, 11
    // and -28 on the tool bar's buttons that are shown and enabled.
    int commandAt(UIPoint point) override;

    // Opens the item of the command; false when nothing opened.
    virtual bool activateItem(int commandId);
    // A tap from pressPoint to releasePoint, as the macro player gives it.
    void clickAt(UIPoint pressPoint, UIPoint releasePoint);
    // A title in place of the table's; the format comes from language
    // texts, so only the given arguments are substituted.
    void setTitle(std::string_view format, std::initializer_list<FormatArg> args);
    void setItemCaption(std::string_view format, int commandId, std::initializer_list<FormatArg> args);
    IconGridButton* cellByCommand(int commandId) const;
    // A menu that fills a sparse grid with a placeholder item (of this
    // icon) hides it once three or more items are visible.
    void hidePlaceholder(std::string_view iconName);
    // Item 428 takes string 429 as its caption.
    void setItem428Caption();

    const GridMenuTable* items() const { return items_; }
    IconGrid* grid() const { return grid_.get(); }
    const Rect& frameRect() const { return frameRect_; }
    const Rect& gridRect() const { return gridRect_; }

    IconToolBar toolBar;
    // Inset of the grid inside the area between header and tool bar.
    int margin = 0;

protected:
    // The dialog an item opens: its factory's here; a menu that makes its
    // screens itself opens the item's screenId. Null when there is none.
    virtual UIDialog* createItemDialog(const GridMenuItem& item);

private:
    void hideConfiguredItems(const char* menuName);
    void hideItem(int index);
    int findItem(std::string_view iconName, bool folded) const;
    IconTextElement* toolButton(int code);
    void pressButton(IconTextElement& button, bool pressed);

    const GridMenuTable* items_ = nullptr;
    std::unique_ptr<IconGrid> grid_;
    Rect frameRect_;
    Rect gridRect_;
    std::optional<std::string> titleOverride_;
    int visibleItems_ = 0;
};

}  // namespace korvel
