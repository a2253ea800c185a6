// The one screen manager: the dialogs from the root (normally the map
// screen) to the top, the canvas they are drawn on, input dispatch to the
// top dialog, the repaint and copy of its dirty rectangles, and the 90 ms
// tick for animated content. The frame buffer and the copy to the display
// belong to the platform's screen surface, which derives from this class.
// Every dialog on the stack knows it (UIDialog::dialogStack), and so does
// every element of their trees; what they ask of the program goes through
// the stack's host.
#pragma once

#include "core/threading/Stopwatch.h"
#include "core/threading/TimerSlot.h"
#include "ui/Rect.h"
#include "ui/elements/BusyIndicator.h"
#include "ui/input/GestureStroke.h"
#include "ui/input/MacroRecorder.h"
#include "ui/input/WinKeypad.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace korvel {

class OnScreenKeyboard;
class RasterCanvas;
class StackHost;
class UIDialog;

class DialogStack : private KeypadHost {
public:
    // Dirty rectangles covering this share of the screen (percent) or more
    // are copied as one full screen.
    static constexpr uint32_t kFullCopyPercent = 40;

    // The canvas loads its fonts from fontFolder ("" for the built-in ones);
    // the host (not owned) outlives the stack.
    DialogStack(std::string_view fontFolder, StackHost& host);
    // Dialogs still on the stack forget it.
    ~DialogStack() override;
    DialogStack(const DialogStack&) = delete;
    DialogStack& operator=(const DialogStack&) = delete;

    // What the stack and its dialogs ask of the program.
    StackHost& host() const { return host_; }

    // The platform's screen surface.
    virtual void recreateFrame() = 0;
    // Makes `frame` hold screenWidth x screenHeight pixels.
    virtual void allocateFrame() = 0;
    virtual void releaseFrame() = 0;
    // Copies rect (the whole screen for null or whole) from the frame to
    // the display; nothing while suspended.
    virtual void copyToScreen(const Rect* rect, bool whole) = 0;
    virtual void onScreenResized(int width, int height);
    virtual void flush();
    virtual void onPointerDown(UIPoint point, bool live);

    // Stack operations.
    void show(UIDialog* dialog);
    // Lays the top dialog out again for its new keyboard state.
    void prepareTop(UIDialog* dialog) { prepare(dialog); }
    void prepare(UIDialog* dialog);
    void close(UIDialog* dialog, bool keep);
    void moveToPending(UIDialog* dialog);
    void purgePending();
    void popTo(UIDialog* dialog);
    void closeToRoot();
    void destroyAll();
    void makeRoot(UIDialog* dialog, bool keep);
    void insertAbove(UIDialog* dialog, UIDialog* anchor);
    UIDialog* previousOf(const UIDialog* dialog) const;
    UIDialog* findByName(const char* name) const;
    bool isOnStack(const UIDialog* dialog) const;
    void relayoutAll();
    void reloadAll();
    void closeMarked();
    // A dialog with tick receivers is ticked while it is listed here.
    void addPeriodicListener(UIDialog* dialog);
    void removePeriodicListener(UIDialog* dialog);

    // Input; live is false for events replayed from a macro file.
    void onKeyDown(int key, bool live, int extra);
    void onKeyUp(int key, bool live, int extra);
    void onPointerMove(UIPoint point, bool live);
    void onPointerRelease(UIPoint point, bool live);
    // One tick of the 90 ms rhythm; the timer service calls it.
    void tick();

    // The wait indicator: an animated busy mark drawn over whatever dialog
    // is on top while a request of a screen runs (a store answer, a
    // community transfer, a folder listing). Its frame advances with the
    // tick; hiding it repaints the top dialog.
    void showWaitIndicator();
    void hideWaitIndicator();
    bool waitIndicatorShown() const { return waitShown_; }
    const BusyIndicator& waitIndicator() const { return wait_; }

    UIDialog* root() const { return root_; }
    UIDialog* top() const { return top_; }
    RasterCanvas& canvas() { return *canvas_; }
    // The on-screen keyboard, drawn over the top dialog while its keyboard
    // state is 0; laid out to the whole screen.
    OnScreenKeyboard& keyboard() { return *keyboard_; }
    const Rect& screenRect() const { return screenRect_; }
    uint16_t screenWidth() const { return screenWidth_; }
    // The frame the dialogs are painted into (screenWidth x screenHeight), null while there is none.
    const uint16_t* framePixels() const { return frame; }
    uint16_t screenHeight() const { return screenHeight_; }
    const std::vector<UIDialog*>& periodicListeners() const { return periodicListeners_; }
    // Records live input while a UI macro is being recorded.
    MacroRecorder& macroRecorder() { return macroRecorder_; }
    // A phone keypad's multi-tap entry: every key passes through it (on
    // devices whose profile names one); null while there is none.
    void useKeypad(bool on);
    WinKeypad* keypad() const { return keypad_.get(); }
    bool tickPending() const { return tickTimer_.id() != 0; }

    bool locked = false;
    // While non-zero nothing is painted or copied (the window is hidden).
    int32_t suspended = 0;
    bool gesturesEnabled = true;
    uint32_t idleCounter = 0;
    int32_t pointerState = 5;
    bool inputPanelShown = false;

protected:
    uint16_t* frame = nullptr;

private:
    static void onTickTimer(uint32_t id, void* stack);
    // Keys 10 and 11 trade places in right-to-left layouts.
    static int mirrorSoftKey(int key);
    void deliverKey(int kind, int key, bool live, int extra);
    void endInput();
    // Shows and paints the keyboard over the top dialog, or hides it.
    void flushKeyboard();
    bool keyboardOpen() const;
    // Moves every dialog above `dialog` to the pending list, lowest first.
    void pendAbove(UIDialog* dialog);
    // Takes a dialog off the stack: kept inactive by its owner, or pending.
    void leave(UIDialog* dialog, bool keep);
    void countIdleTime();
    void recordKey(int kind, int key, bool live, int extra);
    void recordPointer(int kind, UIPoint point, bool live);
    // KeypadHost: the keypad reads the top dialog and hands it its commits.
    KeypadKeys topDialogKeys() override;
    void sendToTop(int kind, int code) override;
    std::string keyboardEncoding() override;
    bool rightToLeft() override;
    // Centres the wait indicator on the screen (above an open keyboard).
    void placeWaitIndicator();
    // Marks the indicator's place dirty in the top dialog; the indicator
    // keeps no parent, so no dialog it outlives is ever reached through it.
    void invalidateWaitIndicator();
    // Before the top paints: content changing under the indicator is
    // repainted whole and saved again as its background.
    void prepareWaitIndicator();

    UIDialog* root_ = nullptr;
    UIDialog* top_ = nullptr;
    UIDialog* preparationTop_ = nullptr;
    UIDialog* pendingHead_ = nullptr;
    uint16_t screenWidth_ = 0;
    uint16_t screenHeight_ = 0;
    StackHost& host_;
    std::unique_ptr<RasterCanvas> canvas_;
    std::unique_ptr<OnScreenKeyboard> keyboard_;
    // The input mode the keyboard's keys were last built for (none at first).
    static constexpr int kNoKeysBuilt = -1;
    int keyboardInputMode_ = kNoKeysBuilt;
    // The open keyboard took the press of the pen's stroke: its moves and its
    // release go to the keyboard too. A stroke begun on a screen without an
    // open keyboard never reaches the keys, which stay laid out (and may
    // still be flagged visible) after the screen that showed them.
    bool strokeOnKeyboard_ = false;
    Rect screenRect_;
    TimerSlot tickTimer_;
    std::vector<UIDialog*> periodicListeners_;
    GestureStroke stroke_;
    MacroRecorder macroRecorder_;
    std::unique_ptr<WinKeypad> keypad_;
    BusyIndicator wait_;
    bool waitShown_ = false;
    // The dialog the indicator's background was saved from.
    const UIDialog* waitOver_ = nullptr;
    Stopwatch strokeClock_;
    Stopwatch pressClock_;
};

}  // namespace korvel
