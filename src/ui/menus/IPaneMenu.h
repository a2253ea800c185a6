// The band menu: large buttons slid over the bottom of the screen under a
// veil, the dialog beneath still visible. The caller builds its buttons,
// keeps them, and hears the one picked (and how long it was held) through
// onMenuItem (the index of the button in the caller's list) after the
// menu has closed. Long lists turn pages with a page button; the close
// button always stands at the bottom.
#pragma once

#include "core/threading/Stopwatch.h"
#include "ui/UIDialog.h"
#include "ui/bars/SoftKeyBar.h"

#include <string>
#include <vector>

namespace korvel {

class RasterCanvas;

// The page arithmetic of the band for a number of rows that fit.
struct PaneMenuPages {
    // Rows that fit a band of height h (the row height and gap follow h).
    static int rowsPerPage(int height);
    // One page while the items and the close button fit; otherwise pages of
    // rowsPerPage - 2 items (the close and page buttons take two rows), at
    // least one item a page however few rows fit.
    static int pageCount(int items, int rowsPerPage);
    // The items a page holds when `fixedButtons` rows are taken.
    static int itemsPerPage(int rowsPerPage, int fixedButtons);
};

class IPaneMenu : public UIDialog {
public:
    static constexpr int kDialogId = 87;
    static constexpr int kCloseText = 81;
    static constexpr int kPageText = 214;

    // The dialog on top of the stack now hears the pick; the buttons are
    // the caller's and must outlive the menu.
    explicit IPaneMenu(std::vector<SoftKeyBar*> items);
    ~IPaneMenu() override;

    const char* getClassName() const override { return "IPaneMenu"; }
    const char* getBaseClassName() const override { return "IPaneMenu"; }
    int getBaseDialogId() const override { return kDialogId; }
    int getDialogId() const override { return kDialogId; }
    void onShow() override;
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void paint(RasterCanvas& canvas) override;
    void handleEvent(int kind, intptr_t code) override;
    void handlePointer(int kind, PointerEvent& event) override;

    int rowsPerPage() const { return rowsPerPage_; }
    int pageCount() const { return pageCount_; }
    int currentPage() const { return currentPage_; }
    int selectedIndex() const { return selectedIndex_; }
    // The buttons of the current page: close, the page's items, page.
    const std::vector<SoftKeyBar*>& shown() const { return children_; }
    const SoftKeyBar& closeButton() const { return close_; }
    const SoftKeyBar& pageButton() const { return page_; }

private:
    void rebuildPage();
    void placeButtons();
    void activateSelected();
    void nextPage();
    void selectItem(int index);
    SoftKeyBar* buttonAt(UIPoint point) const;
    void styleButton(SoftKeyBar& button) const;

    RasterCanvas* canvas_ = nullptr;
    SoftKeyBar close_;
    SoftKeyBar page_;
    std::vector<SoftKeyBar*> items_;
    std::vector<SoftKeyBar*> children_;
    SoftKeyBar* pressed_ = nullptr;
    std::string closeCaption_, pageCaption_;
    Stopwatch pressTimer_;
    int rowsPerPage_ = 0;
    int selectedIndex_ = 0;
    int pageCount_ = 1;
    int currentPage_ = 1;
    int bandTop_ = 0;
    bool resetOnLayout_ = true;
};

}  // namespace korvel
