/*
 * Shows one dialog with check-box, selection, toggler and button rows in fixed states. The
 * constructor creates all rows and then gives the finished list to the pane; layout places the
 * pane and moves the selection with key events. The dialog owns the rows and the toggler's
 * options, while the pane and the toggler work on vectors of raw pointers to them.
 */
#include "RowGallery.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/UIDialog.h"
#include "ui/lists/ListPane.h"
#include "ui/rows/ButtonRowItem.h"
#include "ui/rows/CheckBoxRowItem.h"
#include "ui/rows/PoiRowItem.h"
#include "ui/rows/TogglerRowItem.h"

#include <memory>
#include <vector>

namespace korvel {
namespace {

// Two check-box rows, three selection rows (checked, partly, unchecked),
// a toggler and two buttons.
class RowSample : public UIDialog {
public:
    RowSample() {
        auto check = add<CheckBoxRowItem>();
        check->setTitle("Automatic day and night");
        check->setSecondText("Switches the map colours at dusk");
        check->checked = 1;
        add<CheckBoxRowItem>()->setTitle("Show speed cameras");
        const char* names[] = {"Fuel", "Parking", "Restaurants"};
        const char* icons[] = {"fuel", "parking", "restaurant"};
        for (int i = 0; i < 3; ++i) {
            auto poi = add<PoiRowItem>();
            poi->text = names[i];
            poi->iconName = icons[i];
            poi->iconFolder = "pois";
            // Gives three states: Fuel is checked, Parking is checked and partial, Restaurants is
            // neither.
            poi->selection.checked = i < 2 ? 1 : 0;
            poi->selection.partial = i == 1 ? 1 : 0;
        }
        for (const char* text : {"Day", "Night", "Automatic"}) {
            // Each option has its own allocation, so the pointer stored beside it stays valid when
            // options_ grows.
            options_.push_back(std::make_unique<TogglerOption>(TogglerOption{text, text}));
            optionPointers_.push_back(options_.back().get());
        }
        auto toggler = add<TogglerRowItem>();
        toggler->setOptions(&optionPointers_);
        toggler->title = "Map colours";
        // The options must be set before this call, as the name is looked up among them.
        toggler->selectByName("Automatic");
        auto button = add<ButtonRowItem>();
        button->title = "Add a stop";
        button->subtitle = "Before the destination";
        add<ButtonRowItem>()->title = "Clear the route";
        pane_.container().setItems(&items_, 0);
        addChild(&pane_);
    }
    ~RowSample() override { removeAllChildren(); }
    const char* getClassName() const override { return "RowSample"; }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        pane_.layout(r, canvas);
        // Counted from the first row, three steps lead to Parking, the partly checked one.
        for (int i = 0; i < 3; ++i) pane_.container().handleKey(kEventKindKeyDown, 3);
    }

private:
    template <typename Item>
    Item* add() {
        // The unique_ptr in owned_ keeps the row alive; items_ holds the same row as the plain
        // pointer the pane needs.
        auto item = std::make_unique<Item>();
        Item* raw = item.get();
        items_.push_back(raw);
        owned_.push_back(std::move(item));
        return raw;
    }

    std::vector<std::unique_ptr<ListItem>> owned_;
    std::vector<ListItem*> items_;
    std::vector<std::unique_ptr<TogglerOption>> options_;
    std::vector<TogglerOption*> optionPointers_;
    ListPane pane_;
};

}  // namespace

bool showRowPage(DialogStack& stack, const std::string& page) {
    // An unknown name is turned away before anything is built.
    if (page != "rows") return false;
    stack.show(new RowSample);
    return true;
}

}  // namespace korvel
