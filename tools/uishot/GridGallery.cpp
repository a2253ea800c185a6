/*
 * Shows an icon-grid menu of five entries, either on its first page with one cell pressed or after
 * turning to the second. The table of entries is built once and shared, while captions are set per
 * dialog and matched by command number. Icon names, page turn and press all depend on the grid's
 * cells, so they follow the base layout.
 */
#include "GridGallery.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/grid/GridMenuDialog.h"

#include <string>

namespace korvel {
namespace {

struct Sample {
    const char* icon;
    int command;
    const char* caption;
};
constexpr Sample kSamples[] = {{"fuel", 1, "Fuel"},
                               {"parking", 2, "Parking"},
                               {"hotel", 3, "Hotels"},
                               {"hospital", 4, "Hospitals"},
                               {"museum", 5, "Museums and sights"}};

const GridMenuTable& sampleTable() {
    // The dialog takes a pointer to the table, so it is static; the lambda fills it on the first
    // call and it stays constant afterwards.
    static const GridMenuTable table = [] {
        GridMenuTable t;
        t.header.iconSizes = {24, 32, 48, 64, 96, 128};
        for (const Sample& s : kSamples) {
            GridMenuItem item;
            item.iconName = s.icon;
            item.commandId = s.command;
            item.cellFactory = &IconGridButton::create;
            item.enabled = s.command == 3 ? 0 : 1;  // one disabled cell
            t.items.push_back(item);
        }
        // A default item closes the list after the five samples; it gets no caption, as the
        // captions come from kSamples.
        t.items.push_back(GridMenuItem{});
        return t;
    }();
    return table;
}

// A grid menu whose icons come from the demo card's POI pictures
// ("pois/<size>/<name>") and whose texts are given here, as the sample has
// no language tables.
class GridSample : public GridMenuDialog {
public:
    explicit GridSample(bool secondPage) : GridMenuDialog(&sampleTable(), "GridSample", 4), secondPage_(secondPage) {
        setTitle("%s", {"Points of interest"});
        for (const Sample& s : kSamples) setItemCaption("%s", s.command, {s.caption});
    }
    void onShow() override {
        GridMenuDialog::onShow();
        toolBar.setLeftCaption("Back");
        toolBar.setRightCaption("Map");
    }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        GridMenuDialog::layout(r, canvas);
        IconGrid& g = *grid();
        for (int i = 0; i < g.cellCount(); ++i) {
            IconGridButton& c = *g.cell(i);
            c.iconName = "pois/" + std::to_string(g.iconSize()) + "/" + c.baseName();
            c.dropIcon();
        }
        if (secondPage_) {
            // Turning the page starts a slide, which is stepped to its end at once so that the
            // page is shown at rest.
            g.pageForward();
            while (g.slideRunning()) g.slideStep();
        } else {
            g.updateCells();
            // Cell 1 is the second one, as counting starts at 0. The point lies halfway across it
            // and 5 pixels below its top: with edges 80 and 159, x is 119.
            g.pressAt({(g.cell(1)->bounds().left + g.cell(1)->bounds().right) / 2, g.cell(1)->bounds().top + 5}, true);
        }
    }

private:
    bool secondPage_;
};

}  // namespace

bool showGridPage(DialogStack& stack, const std::string& page) {
    if (page != "grid-menu" && page != "grid-menu-page2") return false;
    // Both valid names have passed the check above, so one comparison is enough to tell the pages
    // apart.
    stack.show(new GridSample(page == "grid-menu-page2"));
    return true;
}

}  // namespace korvel
