/*
 * Shows the text entry screen, an editor's field list and a pop-up menu, with texts and icons
 * supplied by the samples themselves. showEntryPage chooses the dialog by name. Where a base class
 * sets up its own captions or cells, the sample calls the base method first and then puts its
 * values on top, so that order has to stay.
 */
#include "EntryGallery.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/dialogs/BaseEditDialog.h"
#include "ui/grid/IconGrid.h"
#include "ui/lists/ListPane.h"
#include "ui/menus/PopupMenu.h"
#include "ui/rows/EditableRowItem.h"
#include "ui/text/OnScreenKeyboard.h"

#include <memory>
#include <optional>
#include <vector>

namespace korvel {
namespace {

// The sample has no language tables: its texts are given here.
class EntrySample : public BaseEditDialog {
public:
    explicit EntrySample(bool keyboardOpen)
        : BaseEditDialog(nullptr, "name", 30, kKeyboardLetters, "Cafe at the Rhine", kEditWords, -1) {
        // Set in the constructor, so the state is in place before the dialog is shown; with the
        // keyboard open the base's own state is kept.
        if (!keyboardOpen) keyboardState = kKeyboardMinimised;
    }
    void onShow() override {
        BaseEditDialog::onShow();
        setTitleText("Enter name");
        bottomBar.setLeftCaption("Cancel");
        bottomBar.setRightCaption("OK");
    }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        // The key's caption is given again after each base layout, so the sample's text is the one
        // that remains.
        BaseEditDialog::layout(r, canvas);
        okKey.setCaption("OK");
    }
};

// A favourite editor's field list: a filled field, a wrapped note, an
// empty field showing its label alone, and a locked one, the second selected.
class EditorSample : public UIDialog {
public:
    EditorSample() {
        setFlag(kFlagOpaque, true);
        add("Name", std::string("Cafe at the Rhine"), 0);
        add("Note", std::string("Terrace facing the river, closed on Mondays; parking behind the church"), 0);
        add("Phone", std::nullopt, 0);
        add("Category", std::string("Food and drink"), 1);
        // The list is handed over by address once all four rows are in it.
        pane_.container().setItems(&items_, 0);
        addChild(&pane_);
    }
    ~EditorSample() override { removeAllChildren(); }
    const char* getClassName() const override { return "EditorSample"; }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        pane_.layout(r, canvas);
        // The selection is made through the list's own key handling, which comes after the layout
        // so that the rows already have their places.
        pane_.container().handleKey(kEventKindKeyDown, 3);
    }

private:
    // An empty optional means the row has no value, which differs from an empty string; the phone
    // row uses it.
    void add(const char* label, std::optional<std::string> value, uint8_t locked) {
        auto item = std::make_unique<EditableRowItem>();
        item->label = label;
        item->value = std::move(value);
        item->locked = locked;
        items_.push_back(item.get());
        owned_.push_back(std::move(item));
    }

    std::vector<std::unique_ptr<EditableRowItem>> owned_;
    std::vector<ListItem*> items_;
    // Declared last and so destroyed first, before the pointers and rows that its container refers
    // to.
    ListPane pane_;
};

struct MenuSample {
    const char* icon;
    const char* caption;
    bool enabled;
};
constexpr MenuSample kMenuSamples[] = {{"fuel", "Fuel", true},      {"parking", "Parking", true},
                                       {"hotel", "Hotels", false},  {"cafe", "Cafes", true},
                                       {"museum", "Museums", true}, {"hospital", "Hospitals", true}};

// A pop-up menu whose icons are the demo card's POI pictures
// ("pois/<size>/<name>"); one entry disabled, so five are offered.
class MenuSampleDialog : public PopupMenu {
public:
    explicit MenuSampleDialog(DialogStack& stack) : PopupMenu(stack, entries()) {
        for (size_t i = 0; i < std::size(kMenuSamples); ++i) {
            // Captions are matched by command number, which is the index plus one here and in
            // entries(); change both together.
            grid()->setCaptionOverride(int(i) + 1, kMenuSamples[i].caption);
        }
    }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        PopupMenu::layout(r, canvas);
        IconGrid& g = *grid();
        for (int i = 0; i < g.cellCount(); ++i) {
            IconGridButton& c = *g.cell(i);
            // The icon size is known once the base has laid out the grid. With size 48 the fuel
            // cell gets "pois/48/fuel". The name is built from baseName() and not from iconName,
            // which this line overwrites.
            c.iconName = "pois/" + std::to_string(g.iconSize()) + "/" + c.baseName();
            c.dropIcon();
        }
        g.updateCells();
    }

private:
    // Static because it runs to supply the base constructor's argument, when no part of this
    // object exists yet.
    static std::vector<PopupMenuEntry> entries() {
        std::vector<PopupMenuEntry> list;
        for (size_t i = 0; i < std::size(kMenuSamples); ++i) {
            list.push_back({int(i) + 1, 0, kMenuSamples[i].icon, kMenuSamples[i].enabled});
        }
        return list;
    }
};

}  // namespace

bool showEntryPage(DialogStack& stack, const std::string& page) {
    if (page == "text-entry" || page == "text-entry-closed") {
        stack.show(new EntrySample(page == "text-entry"));
    } else if (page == "editor-rows") {
        stack.show(new EditorSample);
    } else if (page == "popup-menu") {
        stack.show(new EditorSample);
        // The rows are flushed through the stack first, so that the menu opens over them.
        stack.flush();
        stack.show(new MenuSampleDialog(stack));
    } else {
        return false;
    }
    return true;
}

}  // namespace korvel
