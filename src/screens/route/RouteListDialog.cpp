/*
 * Ties a list of rows to the life of a route. Route events arrive through the listener and clear
 * the rows, rebuild them or let them follow the car. The shared route is held for as long as the
 * rows point into it, so it is taken before they are built and released after they are gone.
 */
#include "screens/route/RouteListDialog.h"

#include "navigation/routing/RouteView.h"
#include "ui/DialogStack.h"

namespace korvel {
namespace {

constexpr DialogDescriptor kDescriptor{0, 79, 80, 68, 84};

}  // namespace

RouteListDialog::RouteListDialog(const MenuContext& context, RouteMenuHost& route, RouteView* view, uint32_t eventMask)
    : BaseListDialog(&kDescriptor), context_(context), routeHost_(route), view_(view), listener_(*this, eventMask) {
    if (view_ != nullptr) view_->addListener(&listener_);
}

RouteListDialog::~RouteListDialog() {
    // The list holds the address of items_, so it is detached before that member is destroyed.
    listPane.container().setItems(nullptr, 0);
    if (view_ != nullptr) view_->removeListener(&listener_);
}

// Works from the user to the used: the list lets go of the pointers, then the rows go, and last
// the route they point into.
void RouteListDialog::clearItems() {
    listPane.container().setItems(nullptr, 0);
    items_.clear();
    clearRows();
    route_.reset();
}

void RouteListDialog::buildItems() {
    clearItems();
    if (view_ == nullptr) return;
    // Must be set before buildRows, since route() dereferences it. Without a view or a route the
    // list stays empty.
    route_ = view_->currentRoute();
    if (route_ == nullptr) return;
    buildRows(items_);
    listPane.container().setItems(&items_, 0);
    if (!bounds_.isEmpty()) listPane.updateScrollBar();
}

void RouteListDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    BaseListDialog::layout(rect, canvas);
    // Follows after the base layout because scrolling needs the new bounds.
    followCar(true);
}

void RouteListDialog::onRouteEvent(uint32_t event) {
    switch (event) {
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
            // An event nobody handles returns before the redraw.
            if (!onOwnEvent(event)) return;
            break;
    }
    invalidate();
}

}  // namespace korvel
