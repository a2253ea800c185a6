/*
 * Runs the pane that accompanies a route computation: first its progress, then a summary that is
 * accepted by key or by itself after a delay. Each tick goes through advance, which polls the
 * search, moves the progress display, picks up changed rows and counts down to the automatic
 * answer. refreshSummary switches from progress to summary through summaryShown_, which also
 * changes what the confirm keys mean. Key and automatic answers go through answer, which detaches
 * the pane from the screen before closing it. An itinerary leg uses the same pane but reports
 * through callbacks and does not wait.
 */
#include "screens/map/RoutingConfirmationDialog.h"

#include "core/text/LanguageTable.h"
#include "graphics/canvas/RasterCanvas.h"
#include "screens/map/MapDialog.h"
#include "ui/KeyCodes.h"
#include "ui/PointerEvent.h"
#include "ui/TickReceiver.h"
#include "ui/text/UiFonts.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace korvel {

namespace {

constexpr int kMessageId = 105, kOkText = 96;

ChoiceOption option(int textId, const char* name, const char* icon) {
    ChoiceOption o;
    o.text = presentString(textId, 6);
    o.name = name;
    o.iconName = icon;
    return o;
}

// What the pane's answer does once it has left the stack.
OptionPane::ResultCallback answerHandler(MapDialog& screen, int mode) {
    // The callback holds the mode by value and not the pane, so it can run after the pane has
    // closed. The screen is held by reference and must outlive it.
    return [&screen, mode](UIDialog* /*beneath*/, int result) {
        if (result == ENKey_Cancel && mode == RoutingConfirmationDialog::kRoute) {
            screen.cancelRoute();
        } else if (result == ENKey_Ok && mode == RoutingConfirmationDialog::kRoute) {
            screen.showConfigMessage();
        }
    };
}

}  // namespace

RoutingConfirmationDialog::RoutingConfirmationDialog(DialogStack& stack, MapDialog& screen, int mode)
    : OptionPane(stack, 5, kMessageId, answerHandler(screen, mode)), screen_(screen), mode_(mode) {
    // The selectors receive pointers to these lists, so the lists are filled first.
    buildChoices();
    modeRow_ = std::make_unique<ChoiceSelector>(&modeList_);
    tollRow_ = std::make_unique<ChoiceSelector>(&tollList_);
    choices_ = screen.screenHost().routeChoices();
    modeRow_->selectByName(choices_.mode);
    tollRow_->selectByName(choices_.avoidTolls ? "true" : "false");
    for (ChoiceSelector* row : {modeRow_.get(), tollRow_.get()}) {
        addChild(row);
        // Hidden rows stay children but take no part in layout, focus or change tracking. rows_
        // and rowIndex_ run in parallel.
        if (row->isVisible()) {
            rows_.push_back(row);
            // Taken after the stored choices were selected, so that setting them up does not count
            // as a change by the user.
            rowIndex_.push_back(row->currentIndex());
        }
    }
    addChild(&progress_);
    addChild(&summary_);
    summary_.setFlag(kFlagVisible, false);
    progress_.setState(RouteProgressPanel::kSearching, 0, 0, 0, 0);
    registerEvent(this);
}

RoutingConfirmationDialog::~RoutingConfirmationDialog() {
    // answer has already made this call when the pane closed through it; here it covers a pane
    // that is destroyed without an answer.
    screen_.confirmationGone(this);
    unregisterEvent(this);
    // The children are members and are destroyed before the base class, so they are taken out of
    // its child list while they still exist.
    removeChild(&summary_);
    removeChild(&progress_);
    for (ChoiceSelector* row : {modeRow_.get(), tollRow_.get()}) {
        removeChild(row);
    }
}

void RoutingConfirmationDialog::buildChoices() {
    modeOptions_ = {option(88, "fastest", "stopwatch"), option(89, "shortest", "tape_measure2"),
                    option(91, "pedestrian", "step")};
    tollOptions_ = {option(92, "false", "wallet_open"), option(93, "true", "wallet_closed_delete")};
    // The lists hold pointers into the option containers, so they are rebuilt after the options
    // have been assigned.
    modeList_.clear();
    tollList_.clear();
    for (ChoiceOption& o : modeOptions_) {
        modeList_.push_back(&o);
    }
    for (ChoiceOption& o : tollOptions_) {
        tollList_.push_back(&o);
    }
}

void RoutingConfirmationDialog::onShow() {
    OptionPane::onShow();
    for (size_t i = 0; i < modeOptions_.size(); ++i) {
        // The texts are fetched again on each show. The ids must stay in the order used in
        // buildChoices, as they are matched by position.
        modeOptions_[i].text = presentString(std::array{88, 89, 91}[i], 6);
    }
    for (size_t i = 0; i < tollOptions_.size(); ++i) {
        tollOptions_[i].text = presentString(std::array{92, 93}[i], 6);
    }
    // Until the summary is there, the left key keeps the caption the base class gave it.
    if (summaryShown_) {
        setLeftCaption(buttonText(kOkText, "Ok").c_str());
    }
}

// The progress or the summary over the rows, all inside the message area.
void RoutingConfirmationDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    OptionPane::layout(rect, canvas);
    // The base class places the message, and its area is reused here for the rows and the display
    // above them; the message itself is hidden.
    const Rect area = message_.bounds();
    message_.setFlag(kFlagVisible, false);
    const int n = int(rows_.size());
    const int height = area.bottom - area.top + 1;
    // Tall enough for an icon beside the text; a fifth of the area at most.
    const int wanted = std::max({uiPointsToPixels(&canvas, 6) + 4, uiPointsToPixels(&canvas, 10), height / 5});
    // One share beyond the rows is kept for the progress or summary. With two rows in a height of
    // 200, a wanted 60 is used as it is, while 80 would need 240 and is cut to 66.
    const int rowHeight = n == 0 ? 0 : (wanted * (n + 1) <= height ? wanted : height / (n + 1));
    const int rowsTop = area.bottom - rowHeight * n + 1;
    const int width = area.right - area.left + 1;
    const int left = area.left + width / 10, right = area.right - width / 10;
    for (int i = 0; i < n; ++i) {
        // Each row ends a pixel early, which leaves a gap to the next one.
        rows_[size_t(i)]->setBounds(left, rowsTop + i * rowHeight, right, rowsTop + (i + 1) * rowHeight - 2);
        // The selector takes the light-background button colour as it is
        // placed; on this dark pane its caption needs the pane's text colour.
        rows_[size_t(i)]->setTextColour(textColour);
    }
    // The summary reads at least as large as the rows' captions.
    const int fontSize = std::max(canvas.dpi > 0 ? int(std::lround(canvas.dpi / 12.0)) : 6, rowHeight / 2);
    summary_.attachCanvas(&canvas, nullptr, fontSize);
    summary_.align = kAlignCentre | kAlignMiddle;
    summary_.colour = textColour;
    summary_.setBounds(area.left, area.top, area.right, rowsTop - 2);
    progress_.textColour = textColour;
    // Progress and summary share the same rectangle, since only one of them is visible at a time.
    progress_.setBounds(area.left, area.top, area.right, rowsTop - 2);
    invalidate();
}

void RoutingConfirmationDialog::onTick() {
    advance(TickReceiver::kTickPeriod);
}

void RoutingConfirmationDialog::advance(uint32_t elapsedMs) {
    // Once the summary is shown the search is no longer polled.
    if (!summaryShown_ && screen_.navigation() != nullptr) {
        const RouteSearchProgress p = screen_.navigation()->searchProgress();
        if (mode_ == kItineraryLeg) {
            // A leg hands its percentage to the callback, which is optional, and leaves this
            // pane's own panel as it is.
            if (legProgress) {
                legProgress(p.percent);
            }
        } else if (p.percent != progress_.percent || p.a != progress_.a) {
            // Updated only when the percentage or the first figure moved, because each searching
            // state makes the panel rebuild its text.
            progress_.setState(RouteProgressPanel::kSearching, p.percent, p.a, p.b, p.c);
        }
    }
    progress_.advance(elapsedMs);
    // Runs before the countdown, so a choice changed just before the delay ends is still stored.
    storeChangedChoices();
    // Nothing is answered while the search runs, nor a second time once a result has been
    // reported.
    if (!summaryShown_ || reported()) {
        return;
    }
    if (mode_ == kItineraryLeg) {
        // A leg is accepted on the first tick after its summary appears, without the delay.
        answer(ENKey_Ok);
        return;
    }
    confirmMs_ += elapsedMs;
    if (confirmMs_ > uint32_t(kConfirmMs)) {
        answer(ENKey_Ok);
    }
}

// A row the user stepped to another choice: the setting takes it and the
// route is computed again with it (this pane gives way to the new one).
void RoutingConfirmationDialog::storeChangedChoices() {
    bool changed = false;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const std::vector<ChoiceOption*>& list = rows_[i] == modeRow_.get() ? modeList_ : tollList_;
        const int index = rows_[i]->currentIndex();
        // Rows that have not moved are skipped, and so is an index outside the list.
        if (index == rowIndex_[i] || index < 0 || index >= int(list.size())) {
            continue;
        }
        // The new index becomes the reference, so that one step is stored once and not on each
        // tick.
        rowIndex_[i] = index;
        const std::string& name = list[size_t(index)]->name;
        if (rows_[i] == modeRow_.get()) {
            choices_.mode = name;
        } else {
            choices_.avoidTolls = name == "true";
        }
        changed = true;
    }
    if (!changed) {
        return;
    }
    // Stored once after the loop, even when both rows changed.
    screen_.screenHost().storeRouteChoices(choices_);
    // For an itinerary leg the choice is only stored; the running computation is not restarted
    // from here.
    if (mode_ == kRoute) {
        screen_.applyRouteSettings();
    }
}

void RoutingConfirmationDialog::refreshSummary() {
    std::string text;
    if (mode_ == kItineraryLeg) {
        // Without a callback the summary of a leg is empty.
        text = itineraryText ? itineraryText() : std::string();
    } else if (screen_.navigation() != nullptr) {
        text = screen_.navigation()->routeSummaryText(false);
        const std::string original = screen_.navigation()->routeSummaryText(true);
        // The second summary is added on a line of its own only when there is one.
        if (!original.empty()) {
            text += "<br><sb>" + original + "</sb>";
        }
    }
    summary_.setText(text.c_str());
    summaryShown_ = true;
    // Each new summary starts the delay afresh.
    confirmMs_ = 0;
    progress_.setFlag(kFlagVisible, false);
    summary_.setFlag(kFlagVisible, true);
    // Called after summaryShown_ is set, because onShow gives the left key its Ok caption only
    // then.
    onShow();
    invalidate();
}

// The screen forgets the pane as it closes, so that the next computation
// opens a fresh one while this one waits to be deleted.
void RoutingConfirmationDialog::answer(int result) {
    screen_.confirmationGone(this);
    // The result handler ignores legs, so a cancelled leg is reported here.
    if (result == ENKey_Cancel && mode_ == kItineraryLeg && itineraryCancelled) {
        itineraryCancelled();
    }
    closeWith(result);
}

void RoutingConfirmationDialog::moveFocus(int step) {
    const int n = int(rows_.size());
    if (n == 0) {
        return;
    }
    const int from = focused_ < 0 ? 0 : focused_;
    int next = from + step;
    // Focus wraps at both ends: with two rows, a step down from row 1 gives 2 and becomes 0, and a
    // step up from row 0 gives -1 and becomes 1.
    next = next >= n ? 0 : next < 0 ? n - 1 : next;
    if (focused_ >= 0) {
        rows_[size_t(focused_)]->setSelected(false);
        rows_[size_t(focused_)]->invalidate();
    }
    focused_ = next;
    rows_[size_t(next)]->setSelected(true);
    rows_[size_t(next)]->invalidate();
}

void RoutingConfirmationDialog::handleCommand(int command) {
    switch (command) {
        case ENKey_Up:
        case 4:
            moveFocus(-1);
            return;
        case ENKey_Down:
        case 5:
            moveFocus(1);
            return;
        case ENKey_Enter:
        case ENKey_Soft1:
        case ENKey_Soft2:
            // The same keys stop the computation while it runs and accept the route once the
            // summary is shown.
            answer(summaryShown_ ? ENKey_Ok : ENKey_Cancel);
            return;
        default:
            OptionPane::handleCommand(command);
    }
}

void RoutingConfirmationDialog::handlePointer(int kind, PointerEvent& event) {
    OptionPane::handlePointer(kind, event);
    const UIPoint point{event.x, event.y};
    ChoiceSelector* focused = focused_ >= 0 ? rows_[size_t(focused_)] : nullptr;
    // Dragging off a pressed row takes back its pressed look.
    if (kind == kPointerMove && focused != nullptr && focused->hasFlag(kFlagPressed) &&
        !focused->bounds().contains(point)) {
        focused->setPressed(false);
    }
    if (kind != kPointerPress && kind != kPointerRelease) {
        return;
    }
    // Stays -1 when no row lies under the pointer.
    int hit = -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i]->bounds().contains(point)) {
            hit = int(i);
        }
    }
    // A press anywhere outside the focused row, even on no row at all, drops the focus.
    if (kind == kPointerPress && focused != nullptr && hit != focused_) {
        focused->setSelected(false);
        focused->invalidate();
        focused_ = -1;
    }
    if (hit >= 0) {
        // Only the row under the pointer gets the event. A choice it changes is not handled here
        // but picked up by storeChangedChoices on the next tick.
        rows_[size_t(hit)]->handlePointer(kind, event);
    }
}

}  // namespace korvel
