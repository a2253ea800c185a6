// An element with children: the paint and hit-test order, the selection of
// one child, the dirty regions that elements painted on their own register
// at the root, and the entry points for events, pointer input and commands.
// A component does not own its children.
#pragma once

#include "ui/UIElement.h"

#include <cstdint>
#include <vector>

namespace korvel {

class RasterCanvas;

class UIComponent : public UIElement {
public:
    static constexpr size_t kChildCapacity = 10;
    static constexpr size_t kRegionCapacity = 5;

    // An element registered to be painted by itself within rect.
    struct RegionEntry {
        UIElement* element = nullptr;
        Rect rect;
    };

    UIComponent();
    // Drops the regions of its subtree and lets go of its children.
    ~UIComponent() override;

    void update() override;
    void setOwner(UIOwner* owner) override;
    void paint(RasterCanvas& canvas) override;
    void select() override;
    void deselect() override;
    void invalidate() override;
    void setParent(UIComponent* parent) override;
    // Passes the stack on to every child.
    void joinStack(DialogStack& stack) override;

    // A child added to a shown dialog joins its stack at once.
    virtual void addChild(UIElement* child);
    virtual void removeChild(UIElement* child);
    virtual void removeAllChildren();
    virtual UIElement* childAt(int index) const;
    // The position of the child; 0 for null or no children, the count when absent.
    virtual int indexOf(const UIElement* child) const;
    virtual bool contains(const UIElement* child) const;
    virtual void layout(const Rect& rect, RasterCanvas& canvas);
    virtual void invalidateRect(const Rect& rect);
    virtual void invalidateIntersecting(const Rect& rect);
    virtual void addDirtyRegion(const Rect& rect, UIElement* element, int replace);
    virtual bool selectChild(UIElement* child);
    virtual bool selectAt(int index);
    virtual bool deselectAt(int index);
    virtual bool selectNext();
    virtual bool selectPrevious();
    virtual void saveChildFlags();
    virtual void restoreChildFlags();
    // The hit test: fills out with the target and the element under point.
    virtual void componentAt(PointerEvent& out, UIPoint point);
    virtual void handleEvent(int /*kind*/, intptr_t /*id*/) {}
    virtual void handlePointer(int /*kind*/, PointerEvent& /*event*/) {}
    virtual void handleCommand(int /*id*/) {}

    // Removes the region entries of the element and of everything below it.
    void dropRegionsOf(const UIElement* element);
    // Takes a dying child out of the child array.
    void forgetChild(const UIElement* child);

    int childCount() const { return int(children_.size()); }
    int selectedIndex() const { return selectedIndex_; }
    const std::vector<RegionEntry>& regions() const { return regions_; }
    uint32_t selectionColour;

protected:
    // Sets the canvas clip to this component's bounds.
    void clipToBounds(RasterCanvas& canvas) const;
    // Paints a dirty visible element in the child or region pass.
    void paintElement(UIElement& element, RasterCanvas& canvas, bool regionPass);
    void resetRegions();

    std::vector<UIElement*> children_;
    std::vector<RegionEntry> regions_;
    int selectedIndex_ = -1;
    std::vector<uint32_t> savedChildFlags_;

private:
    // Fills out for a touchable element hit at point; false when the
    // element does not take the point.
    bool hitElement(UIElement* element, PointerEvent& out, UIPoint point);
    void fillHit(PointerEvent& out, UIComponent* target, UIElement* element, UIPoint point) const;
    // Lets go of a child leaving this component: its regions and its link back.
    void detach(UIElement* child);
};

// Whether element lies in the subtree below ancestor (or is it).
bool isWithin(const UIElement* element, const UIElement* ancestor);

}  // namespace korvel
