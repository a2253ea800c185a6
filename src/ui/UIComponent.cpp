/*
 * Implements the inner nodes of the element tree: a component passes owner, selection,
 * invalidation and stack membership down to its children, and paints and hit-tests them. It does
 * not delete its children, so the child list and the children's parent links have to be changed
 * together. Painting follows dirty flags from the root downwards. Region entries climb the other
 * way and collect at the root, so an element that is removed or destroyed must also be dropped
 * from the root's list.
 */
#include "ui/UIComponent.h"

#include "graphics/canvas/RasterCanvas.h"
#include "ui/ElementColours.h"

#include <algorithm>

namespace korvel {

// An element counts as within itself; a null element is within nothing.
bool isWithin(const UIElement* element, const UIElement* ancestor) {
    for (const UIElement* e = element; e != nullptr; e = e->parent()) {
        if (e == ancestor) {
            return true;
        }
    }
    return false;
}

UIComponent::UIComponent() : selectionColour(defaultSelectionColour()) {
    flags_ |= kFlagContainer;
    flags_ &= ~kFlagOpaque;
    children_.reserve(kChildCapacity);
    regions_.reserve(kRegionCapacity);
}

UIComponent::~UIComponent() {
    // This has to run before the children are unlinked below: dropRegionsOf finds entries deeper
    // in the subtree by climbing their parent links to this component. When this is the root, its
    // region list goes with it.
    if (auto* top = dynamic_cast<UIComponent*>(root()); top != nullptr && top != this) {
        top->dropRegionsOf(this);
    }
    for (UIElement* child : children_) {
        // A child that has since moved to another parent keeps that link. The qualified call
        // bypasses overrides, so a child component does not walk its own subtree here.
        if (child->parent() == this) {
            child->UIElement::setParent(nullptr);
        }
    }
}

void UIComponent::update() {
    for (UIElement* child : children_) {
        child->update();
    }
}

void UIComponent::setOwner(UIOwner* owner) {
    UIElement::setOwner(owner);
    for (UIElement* child : children_) {
        child->setOwner(owner);
    }
}

void UIComponent::clipToBounds(RasterCanvas& canvas) const {
    // Bounds include their last pixel while the clip ends one past it: a right edge of 239 gives
    // 240, capped at the canvas width.
    canvas.setClipRect(ClipRect{bounds_.left, bounds_.top, std::min(bounds_.right + 1, canvas.width()),
                                std::min(bounds_.bottom + 1, canvas.height())});
}

void UIComponent::paintElement(UIElement& element, RasterCanvas& canvas, bool regionPass) {
    // The background is filled in either pass; only the content waits for the pass that matches
    // the element's region flag.
    if (element.hasFlag(kFlagOpaque)) {
        element.paintBackground(canvas);
    }
    // Region-painted elements are painted by the root's region pass only.
    if (element.hasFlag(kFlagRegionPainted) == regionPass) {
        element.paint(canvas);
    }
    // A container narrows the clip to its own bounds when it paints, so the clip is set back for
    // the next sibling.
    if (element.isContainer()) {
        clipToBounds(canvas);
    }
    element.setFlag(kFlagDirty, false);
}

void UIComponent::paint(RasterCanvas& canvas) {
    clipToBounds(canvas);
    if (isVisible() && hasFlag(kFlagOpaque)) {
        paintBackground(canvas);
        invalidate();  // the background covered every child
    }
    // A child may be taken out while painting: walk a copy.
    const std::vector<UIElement*> children = children_;
    for (UIElement* child : children) {
        if (child->isVisible() && child->isDirty()) {
            paintElement(*child, canvas, false);
        }
    }
}

void UIComponent::select() {
    UIElement::select();
    for (UIElement* child : children_) {
        child->select();
    }
}

void UIComponent::deselect() {
    UIElement::deselect();
    for (UIElement* child : children_) {
        child->deselect();
    }
}

void UIComponent::invalidate() {
    UIElement::invalidate();
    for (UIElement* child : children_) {
        if (child->isVisible()) {
            child->invalidate();
        }
    }
}

void UIComponent::setParent(UIComponent* parent) {
    UIElement::setParent(parent);
    for (UIElement* child : children_) {
        // The parent stays the same, but repeating the call carries it down the whole subtree, so
        // overrides at each level run when an ancestor moves.
        child->setParent(this);
    }
}

void UIComponent::addChild(UIElement* child) {
    if (child == nullptr) {
        return;
    }
    // A child lives in one array only: the parent that takes it last paints
    // and hit-tests it, and the old one keeps no pointer that could outlive it.
    if (UIComponent* previous = child->parent(); previous != nullptr && previous != this) {
        previous->forgetChild(child);
    }
    child->setParent(this);
    children_.push_back(child);
    // A subtree built before it is on a stack joins later, when an ancestor is added and joinStack
    // walks down to it.
    if (DialogStack* stack = dialogStack()) {
        child->joinStack(*stack);
    }
}

void UIComponent::joinStack(DialogStack& stack) {
    for (UIElement* child : children_) {
        child->joinStack(stack);
    }
}

void UIComponent::detach(UIElement* child) {
    if (auto* top = dynamic_cast<UIComponent*>(root())) {
        top->dropRegionsOf(child);
    }
    // A child already taken by another parent keeps its new link.
    if (child->parent() == this) {
        child->setParent(nullptr);
    }
}

void UIComponent::removeChild(UIElement* child) {
    // The pointer is only compared until it is found in the list, so one that is not a child is
    // never dereferenced.
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (child == nullptr || it == children_.end()) {
        return;
    }
    children_.erase(it);
    detach(child);
}

void UIComponent::removeAllChildren() {
    if (children_.empty()) {
        return;
    }
    std::vector<UIElement*> removed;
    // Emptying the list first means that setParent overrides see no children here and cannot
    // disturb the loop. The swap also takes the reserved storage away, so it is reserved anew.
    removed.swap(children_);
    children_.reserve(kChildCapacity);
    for (UIElement* child : removed) {
        detach(child);
    }
}

void UIComponent::forgetChild(const UIElement* child) {
    // The parent link is left alone because addChild sets the new one right after.
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

UIElement* UIComponent::childAt(int index) const {
    return index >= 0 && index < childCount() ? children_[size_t(index)] : nullptr;
}

int UIComponent::indexOf(const UIElement* child) const {
    // The result alone does not prove membership: null or an empty list gives 0, and a stranger
    // among three children gives 3. Call contains first, as selectChild does.
    if (child == nullptr || children_.empty()) {
        return 0;
    }
    return int(std::find(children_.begin(), children_.end(), child) - children_.begin());
}

bool UIComponent::contains(const UIElement* child) const {
    return std::find(children_.begin(), children_.end(), child) != children_.end();
}

void UIComponent::resetRegions() {
    regions_.clear();
    // clear() keeps the capacity, so a list that outgrew its usual size is replaced by a small
    // one.
    if (regions_.capacity() > kRegionCapacity) {
        std::vector<RegionEntry> fresh;
        fresh.reserve(kRegionCapacity);
        regions_.swap(fresh);
    }
}

void UIComponent::layout(const Rect& rect, RasterCanvas& /*canvas*/) {
    setBounds(rect);
    // The entries hold rectangles of the previous layout.
    resetRegions();
}

void UIComponent::invalidateRect(const Rect& rect) {
    if (parent_ != nullptr) {
        // paint skips a clean child together with everything below it, so the whole chain of
        // ancestors must be dirty for the change to be reached.
        parent_->setFlag(kFlagDirty, true);
        parent_->invalidateRect(rect);
    } else {
        flags_ |= kFlagDirty;
    }
}

void UIComponent::invalidateIntersecting(const Rect& rect) {
    const std::vector<UIElement*> children = children_;
    for (UIElement* child : children) {
        if (!child->isVisible() || !Rect::intersects(child->bounds(), rect)) {
            continue;
        }
        // Containers are searched even when this component's own bounds miss the rectangle, which
        // catches children that reach outside their parent.
        if (auto* container = dynamic_cast<UIComponent*>(child); container != nullptr && child->isContainer()) {
            container->invalidateIntersecting(rect);
        } else {
            child->invalidate();
        }
    }
    if (isVisible() && Rect::intersects(bounds_, rect)) {
        invalidate();
    }
}

void UIComponent::addDirtyRegion(const Rect& rect, UIElement* element, int replace) {
    if (element == nullptr) {
        return;
    }
    // From here on the ordinary pass leaves this element's content to the region pass.
    element->setFlag(kFlagRegionPainted, true);
    if (parent_ != nullptr) {
        // Passing 1 on the way up keeps a single entry for an element reported from below the
        // root; another value given directly to the root appends without looking. A replaced entry
        // keeps its place, which matters because componentAt searches in list order.
        parent_->addDirtyRegion(rect, element, 1);
        return;
    }
    if (replace == 1) {
        for (RegionEntry& entry : regions_) {
            if (entry.element == element) {
                entry.rect = rect;
                return;
            }
        }
    }
    regions_.push_back({element, rect});
}

void UIComponent::dropRegionsOf(const UIElement* element) {
    // Climbs live parent links, so the elements in the list must still exist when this is called.
    std::erase_if(regions_, [element](const RegionEntry& entry) { return isWithin(entry.element, element); });
}

bool UIComponent::selectChild(UIElement* child) {
    if (child == nullptr || !contains(child)) {
        return false;
    }
    // The old child is deselected first, so choosing the same child again leaves it selected. An
    // index out of range is ignored.
    deselectAt(selectedIndex_);
    child->select();
    selectedIndex_ = indexOf(child);
    return true;
}

bool UIComponent::selectAt(int index) {
    UIElement* child = childAt(index);
    if (child == nullptr) {
        return false;
    }
    // The child selected before stays as it is; selectChild is the one that deselects it.
    child->select();
    selectedIndex_ = index;
    return true;
}

bool UIComponent::deselectAt(int index) {
    UIElement* child = childAt(index);
    if (child == nullptr) {
        return false;
    }
    child->deselect();
    return true;
}

bool UIComponent::selectNext() {
    // There is no wrap-around: with three children, index 2 is refused, as is a negative index.
    if (selectedIndex_ < 0 || selectedIndex_ >= childCount() - 1) {
        return false;
    }
    ++selectedIndex_;
    childAt(selectedIndex_)->select();
    return true;
}

bool UIComponent::selectPrevious() {
    // Removing children can leave the index past the end. With index 4 and two children, stepping
    // to 3 would make childAt return null.
    if (selectedIndex_ <= 0 || selectedIndex_ >= childCount()) {
        return false;
    }
    --selectedIndex_;
    childAt(selectedIndex_)->select();
    return true;
}

void UIComponent::saveChildFlags() {
    savedChildFlags_.clear();
    for (const UIElement* child : children_) {
        savedChildFlags_.push_back(child->flags());
    }
}

void UIComponent::restoreChildFlags() {
    // Flags are matched by position and only the count is checked, so children must not be
    // reordered or exchanged between saving and restoring.
    if (savedChildFlags_.size() != children_.size()) {
        return;
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->setFlags(savedChildFlags_[i]);
    }
}

void UIComponent::fillHit(PointerEvent& out, UIComponent* target, UIElement* element, UIPoint point) const {
    out.target = target;
    out.element = element;
    out.x = point.x;
    out.y = point.y;
    // Relative to the target, not the element: x 130 on a target whose left is 100 gives 30.
    out.localX = point.x - target->bounds().left;
    out.localY = point.y - target->bounds().top;
    out.extra = 0;
}

bool UIComponent::hitElement(UIElement* element, PointerEvent& out, UIPoint point) {
    if (element == nullptr || !element->bounds().contains(point)) {
        return false;
    }
    // Reached when a component stands in its own region list; the visible and touchable checks
    // below do not apply to it.
    if (element == this) {
        fillHit(out, parent_ != nullptr ? parent_ : this, this, point);
        return true;
    }
    if (!element->isVisible() || !element->hasFlag(kFlagTouchable)) {
        return false;
    }
    if (auto* container = dynamic_cast<UIComponent*>(element); container != nullptr && element->isContainer()) {
        // componentAt fills in a hit in any case, at worst the container itself, so later siblings
        // under the point are not tried.
        container->componentAt(out, point);
        return true;
    }
    // A region entry can lie deep in the tree, so its direct parent handles the event rather than
    // the root running the search.
    fillHit(out, element->parent() != nullptr ? element->parent() : this, element, point);
    return true;
}

void UIComponent::componentAt(PointerEvent& out, UIPoint point) {
    // Region entries go before the children and are tested by the element's current bounds, not
    // the stored rectangle.
    for (const RegionEntry& entry : regions_) {
        if (hitElement(entry.element, out, point)) {
            return;
        }
    }
    // The first child added wins where children overlap.
    for (UIElement* child : children_) {
        if (child != this && hitElement(child, out, point)) {
            return;
        }
    }
    // With nothing hit, the component reports itself, even for a point outside its bounds. Unless
    // it is a container or the root, its parent handles the event.
    UIComponent* target = (isContainer() || parent_ == nullptr) ? this : parent_;
    fillHit(out, target, this, point);
}

}  // namespace korvel
