#include "screens/route/RoadBookDialog.h"

#include "core/text/TextFold.h"
#include "mapdata/RouteSegment.h"
#include "navigation/routing/RouteFinder.h"
#include "screens/menus/MenuHost.h"
#include "screens/menus/MenuSupport.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/UiHost.h"

#include <mutex>

namespace korvel {
namespace {

constexpr DialogDescriptor kDescriptor{0, 79, 80, 68, 84};
constexpr int kApplicationNameEntry = 3;

// The edition whose book shows the distance and time in one line.
bool editionFormat() {
    std::string name;
    return uiHost().customisationText(kApplicationNameEntry, name) && accentFoldedEquals(name, "Zelkor");
}

}  // namespace

RoadBookDialog::RoadBookDialog(RouteFinder* finder) : BaseListDialog(&kDescriptor), finder_(finder) {
    if (finder_ != nullptr) finder_->addListener(&listener_);
    buildEntries();
}

RoadBookDialog::~RoadBookDialog() {
    clearEntries();
    if (finder_ != nullptr) finder_->removeListener(&listener_);
}

const RouteSegment* RoadBookDialog::carSegment() const {
    return finder_ != nullptr ? finder_->guidance().currentSegment() : nullptr;
}

void RoadBookDialog::clearEntries() {
    listPane.container().setItems(nullptr, 0);
    items_.clear();
    entries_.clear();
}

void RoadBookDialog::buildEntries() {
    clearEntries();
    if (finder_ == nullptr) return;
    std::lock_guard<std::recursive_mutex> hold(finder_->routeLock());
    if (finder_->currentRoute() == nullptr) return;
    entries_ = RoadBookEntry::build(*finder_->currentRoute(), editionFormat());
    const RouteSegment* car = carSegment();
    for (const auto& entry : entries_) {
        entry->updateDistance(car);
        items_.push_back(entry.get());
    }
    listPane.container().setItems(&items_, 0);
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
}

void RoadBookDialog::onShow() {
    BaseListDialog::onShow();
    std::string title = finder_ != nullptr ? finder_->destination().name : std::string();
    if (title.empty()) title = menuText(kNoDestinationText);
    if (headerBar.title() != title) headerBar.setTitle(title.c_str());
}

void RoadBookDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    BaseListDialog::layout(rect, canvas);
    markPassed();
}

void RoadBookDialog::markPassed() {
    const RouteSegment* car = carSegment();
    if (car == nullptr || entries_.empty()) return;
    size_t next = 0;
    for (; next < entries_.size(); ++next) {
        if (entries_[next]->maneuverSegment->sequence >= car->sequence) break;
        entries_[next]->ahead = false;
    }
    if (next < entries_.size() && !bounds_.isEmpty()) scrollToItem(int(next));
}

void RoadBookDialog::onRouteEvent(int event, intptr_t /*parameter*/) {
    DialogStack* stack = DialogStack::current();
    switch (uint32_t(event)) {
        case RouteEvent::RerouteStarted:
            clearEntries();
            break;
        case RouteEvent::ComputationEnded:
            buildEntries();
            if (stack != nullptr) stack->prepareTop(stack->top());
            updateListArea();
            break;
        case RouteEvent::GuidanceInstruction:
            markPassed();
            break;
        case kDistanceEvent:
            if (auto* entry = dynamic_cast<RoadBookEntry*>(selectedItem())) entry->updateDistance(carSegment());
            break;
        default:
            return;
    }
    invalidate();
}

void RoadBookDialog::handleCommand(int code) {
    if (code != ENKey_Enter) {
        BaseListDialog::handleCommand(code);
        return;
    }
    auto* entry = dynamic_cast<RoadBookEntry*>(selectedItem());
    if (entry == nullptr) return;
    // The start is no maneuver: the map shows none.
    menuHost().showManeuver(entry->isStart ? nullptr : entry->maneuverSegment);
    if (DialogStack* stack = DialogStack::current()) stack->closeToRoot();
    uiHost().refreshMapScreen();
}

}  // namespace korvel
