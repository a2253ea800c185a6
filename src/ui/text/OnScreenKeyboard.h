// The program's own soft keyboard, drawn over the lower part of the top
// dialog: one layout set per text encoding of the interface language, keys
// that send their codes to the top dialog as key downs and key ups, delete
// keys that repeat while held, and a phone keypad whose keys cycle through
// their characters when tapped again within half a second.
#pragma once

#include "ui/TickReceiver.h"
#include "ui/UIComponent.h"
#include "ui/text/KeyboardKey.h"
#include "ui/text/KeyboardLayouts.h"
#include "ui/text/KeyboardMode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class DialogStack;
class UIDialog;

class OnScreenKeyboard : public UIComponent, public TickReceiver {
public:
    static constexpr uint32_t kRepeatDelayMs = 300;
    static constexpr uint32_t kMultiTapMs = 500;
    static constexpr int kHeightPercent = 60;

    // The keyboard of stack: it belongs to no dialog, and serves the
    // stack's top one.
    explicit OnScreenKeyboard(DialogStack& stack);
    ~OnScreenKeyboard() override;

    DialogStack* dialogStack() const override { return &stack_; }

    // The key tables of the encoding (others: the Latin set); null does nothing.
    void setLayout(const char* encoding);
    // The preferred letters layout, else the setting "Keyboard": "abc",
    // "qwerty", anything else the phone keypad.
    void loadMode();
    void setMode(int mode);
    void layout(const Rect& rect, RasterCanvas& canvas) override;
    void invalidate() override;
    void rebuild();
    void removeAllKeys();

    // Pen input from the dialog stack, in screen coordinates.
    void onPress(UIPoint point);
    void onMove(UIPoint point);
    void onRelease(UIPoint point);
    // A dialog's own delete button repeats its code with the keyboard's timing.
    void startKeyRepeat(int code);
    void stopKeyRepeat();
    void hide();
    void onTick() override;

    int mode() const { return mode_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    const std::vector<std::unique_ptr<KeyboardKey>>& keys() const { return keys_; }
    const KeyboardKey* pressedKey() const { return pressedKey_; }
    bool multiTapActive() const { return multiTapKey_ != nullptr; }
    const std::string& encoding() const { return encoding_; }

    int preferredMode = kKeyboardFromSetting;

private:
    enum Activity : uint32_t { kRepeating = 1, kMultiTapping = 2 };

    KeyTable tableFor(int mode, bool landscape) const;
    KeyGrid gridFor(int mode, bool landscape) const;
    void buildKeys(KeyTable table, bool fromRight);
    KeyboardKey* keyAt(UIPoint point) const;
    void pressKey(KeyboardKey* key);
    void releasePressed();
    void sendToTop(int kind, int code);
    void startRepeatIfDelete(int code);
    void runFunction(uint16_t code);
    void commitMultiTap();
    void listen();
    void stopListeningIfIdle();

    RasterCanvas* canvas_ = nullptr;
    int mode_ = kKeyboardLetters;
    int columns_ = 0;
    int rows_ = 0;
    DialogStack& stack_;
    int availableWidth_ = 0;
    int availableHeight_ = 0;
    const KeyboardTableSet* tables_;
    std::string encoding_;
    std::vector<std::unique_ptr<KeyboardKey>> keys_;
    KeyboardKey* pressedKey_ = nullptr;
    KeyboardKey* multiTapKey_ = nullptr;
    uint32_t multiTapElapsed_ = 0;
    uint32_t repeatElapsed_ = 0;
    int repeatCode_ = 0;
    uint32_t activity_ = 0;
    UIDialog* listeningTo_ = nullptr;
};

}  // namespace korvel
