// The root of every screen: a component laid out to the whole screen that
// collects the dirty rectangles of its tree, paints its dirty children and
// the registered regions, turns key releases into commands, keeps the tick
// receivers the stack serves while it is the top, and a small property
// store. The dialog stack links dialogs through `next` and tells each
// dialog the stack it is shown on.
#pragma once

#include "core/threading/TimerSlot.h"
#include "ui/Rect.h"
#include "ui/UIComponent.h"
#include "ui/input/KeypadKeys.h"
#include "ui/text/KeyboardMode.h"

#include <array>
#include <cstdint>
#include <vector>

namespace korvel {

class DialogStack;
class TickReceiver;

enum KeyboardState : int {
    kKeyboardShown = 0,
    kKeyboardMinimised = 1,
    kKeyboardHidden = 2,
};

// Event kinds of handleEvent.
enum UIEventKind : int {
    kEventKindKeyUp = 1,  // a key release, or a command reported by a child
    kEventKindKeyDown = 2,
};

class UIDialog : public UIComponent {
public:
    static constexpr size_t kListCapacity = 10;

    UIDialog();
    // Leaves the stack's tick list; armed timers are cancelled.
    ~UIDialog() override;

    // The stack this dialog is shown on (also while others cover it); null
    // before it is shown and after it left the stack.
    DialogStack* dialogStack() const override;
    // Set by the stack as it shows the dialog, cleared as the dialog leaves
    // it. Joining hands the stack the dialog's tick receivers and lets the
    // dialog's tree take what it needs of the stack.
    void setDialogStack(DialogStack* stack);

    const char* getClassName() const override { return "undefined"; }
    void paint(RasterCanvas& canvas) override;
    void invalidate() override;
    void registerEvent(TickReceiver* receiver) override;
    void unregisterEvent(TickReceiver* receiver) override;
    void invalidateRect(const Rect& rect) override;
    void handleEvent(int kind, intptr_t id) override;
    // The global commands; nothing on a dialog that is on no stack.
    void handleCommand(int id) override;

    // Subclasses (re)build their texts and content; called before each layout.
    virtual void onShow() {}
    virtual const char* getBaseClassName() const { return "undefined"; }
    virtual int getBaseDialogId() const { return 0; }
    // What a screen declares about the keys every screen shares: whether
    // the volume keys change the program's volume while it is on top (else
    // they reach it as keys), how it takes a phone keypad's keys, whether
    // the navigation-menu key opens the navigation menu over it (else
    // edit screens take it as OK), whether it ignores the global menu
    // commands, and whether it is one of the menus those commands show.
    virtual bool takesVolumeKeys() const { return false; }
    virtual KeypadKeys keypadKeys() const { return KeypadKeys::Letters; }
    virtual bool menuKeyOpensMenu() const { return false; }
    virtual bool ignoresGlobalCommands() const { return false; }
    virtual bool isGlobalMenu() const { return false; }
    // The macro recorder records the pen relative to the map cursor while
    // this screen is on top, and drops repeated moves to the same point.
    virtual bool recordsPenAtMapCursor() const { return false; }
    virtual int getDialogId() const { return 0; }
    // The data connection's outcome as it reaches the screen: connected or
    // not (29), failed (30), abandoned by the user (32).
    virtual void onConnectionEvent(int /*code*/) {}
    // Transfers of the HTTP client that have no listener of their own: a
    // download's progress in percent, a file download finished or failed
    // (with the client's code), a download into memory finished or failed,
    // and a cancelled transfer.
    virtual void onDownloadProgress(int /*percent*/) {}
    virtual void onDownloadFinished(intptr_t /*param*/) {}
    virtual void onDownloadFailed(int /*code*/) {}
    virtual void onMemoryDownloadFinished(intptr_t /*param*/) {}
    virtual void onMemoryDownloadFailed(int /*code*/) {}
    virtual void onTransferCancelled(intptr_t /*param*/) {}
    virtual void onStoreEvent(intptr_t /*param*/) {}
    // A recognised swipe; by default a release at its end point.
    virtual void onSwipe(int direction, int speed, UIPoint start, UIPoint end);
    // Replayed keys that carry an extra value.
    virtual void handleKey(int /*extra*/, int /*kind*/, int /*key*/) {}
    virtual void setProperty(int32_t key, intptr_t value);
    virtual void removeProperty(int32_t key);
    virtual void clearProperties();
    virtual intptr_t getProperty(int32_t key) const;
    virtual void onRemoved() {}
    virtual void setActive(bool active);
    virtual void onFirstActivate() {}
    // The screen position of the focused item; (0x7FFFFFFF, 0x7FFFFFFF) for none.
    virtual UIPoint getFocusedPosition() const { return {0x7FFFFFFF, 0x7FFFFFFF}; }
    virtual int commandIndexAt(UIPoint /*point*/) { return -1; }
    virtual int commandAt(UIPoint /*point*/) { return 0; }
    // The item hook: the entry (its command) of a pop-up menu opened over
    // this dialog was chosen.
    virtual void itemChosen(int /*commandId*/) {}
    // A location screen opened by this dialog reports the chosen world position.
    virtual void onLocationChosen(UIPoint /*position*/) {}
    // A pop-up menu's entry was chosen after the pen held it this long.
    virtual void onMenuItem(int commandId, uint32_t /*heldMilliseconds*/) { itemChosen(commandId); }
    virtual void onQuitAnswer(int result);
    // The screen's own tick receiver when it lies at the root, served while
    // other dialogs cover it (the map screen keeps guiding); none by default.
    virtual TickReceiver* coveredTickReceiver() { return nullptr; }
    // The dialog beneath this one shows something new (the map screen's new
    // frame); a pane that shows a picture of it takes a new one. Nothing by
    // default: a full-screen dialog shows nothing of it.
    virtual void onBeneathChanged() {}
    // The screen redraws itself while the pen drags over it, so the stack
    // does not flush after each move.
    virtual bool drawsWhileDragging() const { return false; }

    // Pointer input from the stack, through the hit test.
    void pointerPress(UIPoint point) { dispatchPointer(kPointerPress, point); }
    void pointerMove(UIPoint point) { dispatchPointer(kPointerMove, point); }
    void pointerRelease(UIPoint point) { dispatchPointer(kPointerRelease, point); }

    void setInputMode(int mode) { inputMode = mode; }
    // Applies the device profile: a disabled keyboard stays hidden, and one
    // that starts minimised opens minimised unless forced.
    void setKeyboardState(int state, bool force);
    const std::vector<TickReceiver*>& tickReceivers() const { return tickReceivers_; }

    // Managed by the dialog stack: the dialog above, or the next to delete.
    UIDialog* next = nullptr;
    std::array<TimerSlot, 4> timers;
    RectArray dirtyRects;
    uint32_t dirtyArea = 0;
    int32_t keyboardState = kKeyboardHidden;
    int32_t inputMode = kKeyboardLetters;
    bool firstActivationDone = false;
    // Set to have the stack's closeMarked close this dialog.
    bool closeMarked = false;

    // The last global command handled by any dialog.
    static int lastGlobalCommand;

protected:
    void loadInputMode();
    void dispatchPointer(int kind, UIPoint point);

private:
    struct DialogProperty {
        int32_t key;
        intptr_t value;
    };

    DialogStack* stack_ = nullptr;
    std::vector<TickReceiver*> tickReceivers_;
    std::vector<DialogProperty> properties_;
};

}  // namespace korvel
