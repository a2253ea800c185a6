// The modal pane shown while a route is computed: the search's progress and
// two choice rows (how to route, whether to avoid tolls). Once the route is
// ready it shows the route's length and time and confirms itself about 4.5
// seconds later (at once for an itinerary leg). A choice changed on it is
// stored and the route is computed again with it.
#pragma once

#include "screens/map/MapScreenHost.h"
#include "screens/map/RouteProgressPanel.h"
#include "ui/TickReceiver.h"
#include "ui/choice/ChoiceSelector.h"
#include "ui/panes/OptionPane.h"
#include "ui/text/MarkupTextPane.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class MapDialog;

class RoutingConfirmationDialog : public OptionPane, public TickReceiver {
public:
    static constexpr int kDialogId = 70;
    static constexpr int kConfirmMs = 4500;
    enum Mode { kRoute = 0, kItineraryLeg = 1 };

    RoutingConfirmationDialog(DialogStack& stack, MapDialog& screen, int mode);
    ~RoutingConfirmationDialog() override;

    const char* getClassName() const override { return "RoutingConfirmationDialog"; }
    const char* getBaseClassName() const override { return "OptionPane"; }
    int getDialogId() const override { return kDialogId; }
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void handleCommand(int command) override;
    void handlePointer(int kind, PointerEvent& event) override;
    void onShow() override;
    void onTick() override;
    // One tick of `elapsedMs`: the progress follows the search, a choice
    // changed on a row re-routes, the summary confirms.
    void advance(uint32_t elapsedMs);

    // The route is ready: its summary replaces the progress and the pane
    // offers OK.
    void refreshSummary();
    // The itinerary leg's length and time (itinerary mode).
    std::function<std::string()> itineraryText;
    // Itinerary mode: the search's percentage of the leg being routed, for
    // the opener to show on the progress; and Cancel, which drops the route
    // through the itinerary.
    std::function<void(uint32_t percent)> legProgress;
    std::function<void()> itineraryCancelled;

    RouteProgressPanel& progress() { return progress_; }
    MarkupTextPane& summary() { return summary_; }
    bool summaryShown() const { return summaryShown_; }
    int focusedRow() const { return focused_; }
    int rowCount() const { return int(rows_.size()); }
    ChoiceSelector& row(int i) { return *rows_[size_t(i)]; }
    int mode() const { return mode_; }

private:
    void buildChoices();
    void moveFocus(int step);
    void storeChangedChoices();
    void answer(int result);

    MapDialog& screen_;
    int mode_;
    std::vector<ChoiceOption> modeOptions_, tollOptions_;
    std::vector<ChoiceOption*> modeList_, tollList_;
    std::unique_ptr<ChoiceSelector> modeRow_, tollRow_;
    std::vector<ChoiceSelector*> rows_;
    // The choices as stored; a row stepped to another choice changes them.
    RouteChoices choices_;
    // The choice each row showed last (a missing setting shows the first).
    std::vector<int> rowIndex_;
    int focused_ = -1;
    RouteProgressPanel progress_;
    MarkupTextPane summary_;
    bool summaryShown_ = false;
    uint32_t confirmMs_ = 0;
    int64_t lastLapMs_ = -1;
};

}  // namespace korvel
