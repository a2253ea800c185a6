// A leaf of the user-interface tree: bounds in screen coordinates, a flag
// word, a parent and a background colour. Changes mark the element dirty
// and travel up to the dialog at the root, which repaints them.
#pragma once

#include "ui/PointerEvent.h"
#include "ui/Rect.h"
#include "ui/UIObject.h"

#include <cstdint>

namespace korvel {

class DialogStack;
class RasterCanvas;
class TickReceiver;
class UIComponent;

// The flag word shared by every element.
enum UIFlag : uint32_t {
    kFlagVisible = 0x1,
    kFlagEnabled = 0x2,
    kFlagActive = 0x4,
    kFlagContainer = 0x8,
    kFlagDirty = 0x10,
    kFlagSelected = 0x20,
    kFlagPressed = 0x40,
    kFlagOpaque = 0x100,
    kFlagRegionPainted = 0x400,
    kFlagTouchable = 0x1000,
    kFlagRightToLeft = 0x8000,
};

class UIElement : public UIObject {
public:
    static constexpr uint32_t kDefaultFlags = kFlagVisible | kFlagEnabled | kFlagDirty | kFlagTouchable;

    UIElement();
    // Leaves its owner and drops the dirty regions it registered.
    ~UIElement() override;

    void setOwner(UIOwner* owner) override;
    virtual const char* getClassName() const { return "undefined"; }
    virtual void paint(RasterCanvas& /*canvas*/) {}
    virtual void select();
    virtual void deselect();
    virtual void invalidate();
    virtual void paintBackground(RasterCanvas& canvas);
    void setBounds(UIPoint topLeft, UIPoint bottomRight) {
        setBounds(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void setBounds(const Rect& r) { setBounds(r.left, r.top, r.right, r.bottom); }
    virtual void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void setPressed(bool pressed);
    // The element's hit code; 0 for elements that take no input.
    virtual int hitTest() { return 0; }
    virtual void setParent(UIComponent* parent) { parent_ = parent; }
    // Tick receivers registered here are kept by the dialog at the root.
    virtual void registerEvent(TickReceiver* receiver);
    virtual void unregisterEvent(TickReceiver* receiver);
    // Asks the root to repaint this element by itself within rect.
    virtual void notifyParent(const Rect& rect);
    // The stack the dialog at the root of this element's tree is shown on;
    // null while that dialog is on no stack (or the tree has no dialog).
    virtual DialogStack* dialogStack() const;
    // The canvas of that stack; null while there is none.
    RasterCanvas* stackCanvas() const;
    // This element's tree became part of a dialog shown on stack: the dialog
    // was shown, or the element joined a shown dialog. Widgets that draw
    // with the stack's canvas take what they need of it here.
    virtual void joinStack(DialogStack& /*stack*/) {}

    const Rect& bounds() const { return bounds_; }
    UIComponent* parent() const { return parent_; }
    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }
    bool hasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
    void setFlag(uint32_t flag, bool on) { flags_ = on ? (flags_ | flag) : (flags_ & ~flag); }
    bool isVisible() const { return hasFlag(kFlagVisible); }
    bool isDirty() const { return hasFlag(kFlagDirty); }
    bool isContainer() const { return hasFlag(kFlagContainer); }
    // The component without parent above this element (itself for a root).
    const UIElement* root() const;
    UIElement* root();

    uint32_t backgroundColour;

protected:
    // Marks the parent dirty and hands it this element's bounds.
    void invalidateParent();

    Rect bounds_;
    uint32_t flags_ = kDefaultFlags;
    UIComponent* parent_ = nullptr;
};

}  // namespace korvel
