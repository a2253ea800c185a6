// A list screen for the list tests: a dialog holding one list pane that
// gets every pen event, a small images archive with the row icons, and
// helpers that fill the list with generic items.
#pragma once

#include "TestScreen.h"
#include "datafile/ZbiArchive.h"
#include "graphics/cache/ImageCache.h"
#include "support/TempDir.h"
#include "ui/lists/ListItem.h"
#include "ui/lists/ListPane.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace korvel::test {

class ListDialog : public ProbeDialog {
public:
    ListDialog() : ProbeDialog("ListDialog") { addChild(&pane); }
    ~ListDialog() override { removeAllChildren(); }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        pane.layout(listRect.isEmpty() ? r : listRect, canvas);
    }
    void handlePointer(int kind, PointerEvent& event) override {
        ProbeDialog::handlePointer(kind, event);
        pane.handlePointer(kind, event);
    }
    void handleEvent(int kind, intptr_t id) override {
        pane.handleEvent(kind, id);
        ProbeDialog::handleEvent(kind, id);
    }
    ListPane pane;
    Rect listRect;
};

// A row item of a given height, not of the standard one.
class TallItem : public RowItem {
public:
    explicit TallItem(int height) : height_(height) { standardHeight = 0; }
    UIRow* createRow() override;

private:
    int height_;
};

struct ListTest : ::testing::Test {
    ListTest();
    ~ListTest() override;

    // n generic items "Row 0" ... (owned here).
    std::vector<ListItem*>* rows(int n);
    ListDialog* showList(std::vector<ListItem*>* items);
    ContainerPane& container() { return list->pane.container(); }
    void press(int x, int y) { screen.onPointerDown({x, y}, true); }
    void move(int x, int y) { screen.onPointerMove({x, y}, true); }
    void release(int x, int y) { screen.onPointerRelease({x, y}, true); }

    TempDir dir;
    ZbiArchive images;
    ImageCache cache;
    TestScreen screen{240, 320};
    std::vector<std::unique_ptr<ListItem>> owned;
    std::vector<ListItem*> items;
    ListDialog* list = nullptr;
    int rowHeight = 0;
};

}  // namespace korvel::test
