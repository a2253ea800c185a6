#include "screens/route/RouteListDialog.h"

#include "navigation/routing/RouteFinder.h"
#include "ui/DialogStack.h"

namespace korvel {
namespace {

constexpr DialogDescriptor kDescriptor{0, 79, 80, 68, 84};

}  // namespace

RouteListDialog::RouteListDialog(const MenuContext& context, RouteMenuHost& route, RouteFinder* finder,
                                 uint32_t eventMask)
    : BaseListDialog(&kDescriptor), context_(context), routeHost_(route), finder_(finder), listener_(*this, eventMask) {
    if (finder_ != nullptr) finder_->addListener(&listener_);
}

RouteListDialog::~RouteListDialog() {
    listPane.container().setItems(nullptr, 0);
    if (finder_ != nullptr) finder_->removeListener(&listener_);
}

void RouteListDialog::clearItems() {
    listPane.container().setItems(nullptr, 0);
    items_.clear();
    clearRows();
    route_.reset();
}

void RouteListDialog::buildItems() {
    clearItems();
    if (finder_ == nullptr) return;
    route_ = finder_->currentRoute();
    if (route_ == nullptr) return;
    buildRows(items_);
    listPane.container().setItems(&items_, 0);
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
}

void RouteListDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    BaseListDialog::layout(rect, canvas);
    followCar(true);
}

void RouteListDialog::onRouteEvent(int event, intptr_t /*parameter*/) {
    switch (uint32_t(event)) {
        case RouteEvent::RerouteStarted:
            clearItems();
            break;
        case RouteEvent::ComputationEnded:
            buildItems();
            context_.stack.prepareTop(context_.stack.top());
            updateListArea();
            break;
        case RouteEvent::GuidanceInstruction:
            followCar(false);
            break;
        default:
            if (!onOwnEvent(uint32_t(event))) return;
            break;
    }
    invalidate();
}

}  // namespace korvel
