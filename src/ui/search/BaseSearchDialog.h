// The visible search screen: an edit box at the top whose text starts a
// new search at every change, the result list under it and the soft-key
// bar at the bottom (hidden while the keyboard is open). The concrete
// screens build the result records in fillResults.
#pragma once

#include "ui/elements/EditBox.h"
#include "ui/elements/IconToolBar.h"
#include "ui/lists/ListPane.h"
#include "ui/search/AbstractSearchDialog.h"

namespace korvel {

class BaseSearchDialog : public AbstractSearchDialog {
public:
    // The house-number screen, which handles the navigation-menu command itself.
    static constexpr int kHouseNumberDialogId = 75;

    explicit BaseSearchDialog(int32_t searchType = 0, uint16_t countryNumber = kNoCountry);
    ~BaseSearchDialog() override;

    const char* getClassName() const override { return "BaseSearchDialog"; }
    const char* getBaseClassName() const override { return "BaseSearchDialog"; }
    int getBaseDialogId() const override { return kBaseSearchDialog; }
    int getDialogId() const override { return kBaseSearchDialog; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void handleCommand(int code) override;
    void onShow() override;
    void onSwipe(int direction, int speed, UIPoint start, UIPoint end) override;
    int commandAt(UIPoint point) override;

    void refreshResults() override;
    void clearResults(bool all) override;
    // The rows the fill lists before the search reports (a screen's
    // provisional rows) are shown at once.
    void startSearch(const std::string& text) override;

    // Places the result list between the edit box and the lowest bar and
    // refills it.
    void layoutResults();
    const std::string& query() const { return editBox.field.text(); }

    EditBox editBox;
    ListPane resultPane;
    IconToolBar bottomBar;
    UIElement* pressedElement = nullptr;
    int16_t searchKind = 0;
    int32_t savedIndex = 0;

protected:
    Rect busyArea() const override { return resultPane.bounds(); }
    // Height kept free between the result list and the bottom bar (a tab
    // strip of the deriving screen); 0 by default.
    virtual int stripAboveBar() const { return 0; }
    // The title the edit box shows in its caption layout; the label is
    // replaced only when the text changed.
    void setCaption(const std::string& title);

private:
    void applySearchKind();
    // The enabled bar button or delete key under the point; null for none.
    UIElement* pressableAt(UIPoint point);
    // The key code a release on element sends (0 for none).
    int releaseCode(const UIElement* element) const;
    void setPressedElement(UIElement* element);
    bool userMovedInList();

    RasterCanvas* canvas_ = nullptr;
};

}  // namespace korvel
