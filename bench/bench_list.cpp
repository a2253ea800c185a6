// Scrolling a list of 1,000 generic rows: the time of one scroll step
// (rows rebuilt at the new position and the frame painted) and the number
// of rows built per step.
#include "fakes/FakeHosts.h"
#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/MemoryDialogStack.h"
#include "ui/UIDialog.h"
#include "ui/lists/ListItem.h"
#include "ui/lists/ListPane.h"
#include "ui/theme/UIScheme.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvel;

// The screens run without the program: the hosts' fakes answer for it.
test::FakeHosts fakeHosts;

class ListScreen : public UIDialog {
public:
    ListScreen() { addChild(&pane); }
    ~ListScreen() override { removeAllChildren(); }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        pane.layout(r, canvas);
    }
    ListPane pane;
};

void BM_ScrollStep(benchmark::State& state) {
    MemoryDialogStack surface{fakeHosts.stack};
    surface.onScreenResized(480, 800);
    UIScheme::current().readDpi(&surface.canvas(), nullptr);
    std::vector<std::unique_ptr<RowItem>> owned;
    std::vector<ListItem*> items;
    for (int i = 0; i < 1000; ++i) {
        owned.push_back(std::make_unique<RowItem>());
        owned.back()->setText(("Destination " + std::to_string(i)).c_str());
        owned.back()->setExtraText("Vaduz, Liechtenstein");
        items.push_back(owned.back().get());
    }
    auto* screen = new ListScreen;
    screen->pane.container().setItems(&items, 0);
    surface.show(screen);
    surface.flush();
    ContainerPane& container = screen->pane.container();
    float percent = 0;
    uint64_t steps = 0;
    container.resetRowsBuilt();
    for (auto _ : state) {
        percent += 0.37f;  // about one row and a half of 1,000
        if (percent > 100) percent = 0;
        container.scrollToPercent(percent);
        surface.flush();
        ++steps;
    }
    state.counters["rows_built_per_step"] = double(container.rowsBuilt()) / double(steps);
    state.counters["rows_on_screen"] = container.childCount();
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMicrosecond);

}  // namespace
