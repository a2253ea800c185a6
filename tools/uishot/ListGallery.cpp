/*
 * Shows list, question, progress, notice and level dialogs filled with fixed sample content. Each
 * sample dialog fills itself in its constructor and, where positions matter, finishes its state in
 * layout. The question and progress pages first put a ListSample on the stack and then the pane
 * above it.
 */
#include "ListGallery.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/UIDialog.h"
#include "ui/dialogs/BaseInfoDialog.h"
#include "ui/dialogs/BaseSettingDialog.h"
#include "ui/lists/ListItem.h"
#include "ui/lists/ListPane.h"
#include "ui/panes/OptionPane.h"
#include "ui/panes/ProgressPane.h"

#include <memory>
#include <string>
#include <vector>

namespace korvel {

namespace {

// Thirty generic rows, some with a second line or greyed, the third selected.
class ListSample : public UIDialog {
public:
    ListSample() {
        for (int i = 0; i < 30; ++i) {
            auto item = std::make_unique<RowItem>();
            item->setText(("Destination " + std::to_string(i + 1)).c_str());
            // The tests use different divisors, so the features meet in varying combinations.
            // Destination 5 (i = 4) has both a second line and an icon; Destination 28 (i = 27) is
            // greyed and has a secondary icon.
            if (i % 3 == 1) item->setExtraText("Vaduz, Liechtenstein");
            if (i % 4 == 0) item->setIcon("fuel", "pois", nullptr);
            if (i % 5 == 2) {
                item->setSecondaryIcon("parking");
                item->secondaryIconFolder = "pois";
            }
            item->enabled = i % 7 == 6 ? 0 : 1;
            items_.push_back(item.get());
            owned_.push_back(std::move(item));
        }
        pane_.container().setItems(&items_, 0);
        addChild(&pane_);
    }
    ~ListSample() override { removeAllChildren(); }
    const char* getClassName() const override { return "ListSample"; }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        pane_.layout(r, canvas);
        // Two key-downs lead from the first row to the third. They are sent after the pane's
        // layout, and a further layout sends them again.
        pane_.container().handleKey(kEventKindKeyDown, 3);
        pane_.container().handleKey(kEventKindKeyDown, 3);
    }

private:
    std::vector<std::unique_ptr<ListItem>> owned_;
    std::vector<ListItem*> items_;
    // Declared last and so destroyed first, while the rows it was given still exist.
    ListPane pane_;
};

// A notice with a long text and its check strip.
class NoticeSample : public BaseInfoCheckBox {
public:
    NoticeSample() {
        text_ =
            "<b>Speed cameras</b><br>The positions of fixed speed cameras come from a list that may be "
            "out of date. Warnings are given as a help only; keep to the limits at all times.<br><br>"
            "Drive carefully and watch the road, not the screen.";
        checkPanel.label = "Do not show again";
    }
    const char* getClassName() const override { return "NoticeSample"; }
};

// A level screen at 60 %.
class LevelSample : public BaseSettingDialog {
public:
    LevelSample() : BaseSettingDialog(&kDefaultListDescriptor, 1, 0) {
        hasPanel = true;
        panel.label = "Automatic";
    }
    const char* getClassName() const override { return "LevelSample"; }
    void layout(const Rect& rect, RasterCanvas& canvas) override {
        BaseSettingDialog::layout(rect, canvas);
        const Rect& f = frameRect();
        // The track takes the middle third of the frame, inset by 8 at the sides: a frame from 0
        // to 90 gives 30 to 60. frameRect() is read after the base class has done its layout.
        setTrack(f.left + 8, f.top + (f.bottom - f.top) / 3, f.right - 8, f.bottom - (f.bottom - f.top) / 3, 60);
    }
};

}  // namespace

bool showListPage(DialogStack& stack, const std::string& page) {
    if (page == "list") {
        stack.show(new ListSample);
    } else if (page == "question") {
        stack.show(new ListSample);
        stack.show(
            new OptionPane(stack, 2, "Do you want to set <b>Home</b> to this place?<br>Vaduz, Städtle 1", nullptr));
    } else if (page == "progress-pane") {
        stack.show(new ListSample);
        auto channel = ProgressChannel::create();
        auto* pane = new ProgressPane(stack, nullptr, "Copying maps", channel, false);
        stack.show(pane);
        // The progress is reported once the pane is on the stack, so the page shows a copy under
        // way and not one at its start.
        pane->onDownloadProgress(64);
    } else if (page == "notice") {
        stack.show(new NoticeSample);
    } else if (page == "level") {
        stack.show(new LevelSample);
    } else {
        return false;
    }
    return true;
}

}  // namespace korvel
