/*
 * Sends changes and requests up the parent links. Invalidating an element marks it and its parent
 * dirty and hands its bounds to the parent's invalidateRect, while tick registration and the stack
 * lookup climb until an override answers or the tree ends.
 */
#include "ui/UIElement.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/DialogStack.h"
#include "ui/ElementColours.h"
#include "ui/ToolkitEnvironment.h"
#include "ui/UIComponent.h"

namespace korvel {

UIElement::UIElement() : backgroundColour(defaultBackgroundColour()) {
    // Virtual calls in a constructor stay at this class, so a subclass override of setPressed does
    // not run here.
    setPressed(false);
}

UIElement::~UIElement() {
    if (owner_ != nullptr) {
        owner_->leave(this);
    }
    // Neither the root's region list nor the parent's child array may keep
    // a pointer to a dead element.
    if (parent_ != nullptr) {
        // The root is looked up first, while parent_ still leads to it.
        if (auto* top = dynamic_cast<UIComponent*>(root())) {
            top->dropRegionsOf(this);
        }
        parent_->forgetChild(this);
    }
}

// Null just leaves the current owner. update() runs last, when the new owner is already in place.
void UIElement::setOwner(UIOwner* owner) {
    if (owner_ != nullptr) {
        owner_->leave(this);
    }
    owner_ = owner;
    if (owner_ != nullptr) {
        owner_->join(this);
        update();
    }
}

const UIElement* UIElement::root() const {
    const UIElement* element = this;
    while (element->parent_ != nullptr) {
        element = element->parent_;
    }
    return element;
}

UIElement* UIElement::root() {
    return const_cast<UIElement*>(static_cast<const UIElement*>(this)->root());
}

void UIElement::select() {
    flags_ |= kFlagSelected;
    invalidate();
}

void UIElement::deselect() {
    flags_ &= ~kFlagSelected;
    invalidate();
}

void UIElement::invalidate() {
    flags_ |= kFlagDirty;
    invalidateParent();
}

void UIElement::invalidateParent() {
    if (parent_ != nullptr && parent_->isContainer()) {
        // The flag is set directly, because calling the parent's invalidate() would mark its whole
        // area instead of these bounds.
        parent_->setFlag(kFlagDirty, true);
        parent_->invalidateRect(bounds_);
    }
}

void UIElement::paintBackground(RasterCanvas& canvas) {
    // The dirty flag is read but not cleared here.
    if (!isDirty()) {
        return;
    }
    canvas.setFillColor(backgroundColour);
    canvas.fillRect(bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
}

void UIElement::setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    bounds_ = Rect{left, top, right, bottom};
    // The text direction is sampled on each call, so a later change reaches the element with its
    // next setBounds.
    setFlag(kFlagRightToLeft, toolkitEnvironment().rightToLeft());
}

void UIElement::setPressed(bool pressed) {
    setFlag(kFlagPressed, pressed);
}

// Without a dialog above, the request ends silently at the root.
void UIElement::registerEvent(TickReceiver* receiver) {
    if (parent_ != nullptr) {
        parent_->registerEvent(receiver);
    }
}

void UIElement::unregisterEvent(TickReceiver* receiver) {
    if (parent_ != nullptr) {
        parent_->unregisterEvent(receiver);
    }
}

DialogStack* UIElement::dialogStack() const {
    return parent_ != nullptr ? parent_->dialogStack() : nullptr;
}

RasterCanvas* UIElement::stackCanvas() const {
    DialogStack* stack = dialogStack();
    return stack != nullptr ? &stack->canvas() : nullptr;
}

void UIElement::notifyParent(const Rect& rect) {
    if (parent_ != nullptr) {
        parent_->addDirtyRegion(rect, this, 1);
    }
}

}  // namespace korvel
