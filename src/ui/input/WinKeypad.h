// Multi-tap text entry on a phone keypad: repeated presses of a digit key
// step through its letters (2: a, b, c, 2), the pending letter is committed
// to the top dialog after a second without a press or when another key
// comes, and a few keys become commands of the dialog on top.
#pragma once

#include <cstdint>
#include <string>

#include "core/threading/TimerSlot.h"
#include "ui/input/KeypadKeys.h"

namespace korvel {

// What the keypad needs of the dialog stack.
class KeypadHost {
public:
    virtual ~KeypadHost() = default;
    // How the dialog on top takes the keys (letters without one).
    virtual KeypadKeys topDialogKeys() = 0;
    // Hands the event (kind, code) to the dialog on top.
    virtual void sendToTop(int kind, int code) = 0;
    // The on-screen keyboard's encoding; empty when none is shown.
    virtual std::string keyboardEncoding() = 0;
    virtual bool rightToLeft() = 0;
};

class WinKeypad {
public:
    static constexpr uint32_t kCommitMs = 1000;

    struct Row {
        int key;
        int letters[4];
        int digit;
    };

    explicit WinKeypad(KeypadHost& host);
    virtual ~WinKeypad() = default;

    // A letter of a tap key is waiting for its commit.
    virtual bool isPending() const;
    // The code or command the dialog should see for `key`.
    virtual int translate(int key);
    virtual bool isTapKey(int key) const;
    // A press of `key` steps the letter still pending in a text: the field
    // must drop that letter before it takes the next one of the row.
    bool replacesPending(int key);
    // The commit timer: the top dialog receives the pending key.
    void commit();

    int lastKey() const { return lastKey_; }
    bool hebrew() const { return table_ != kLatin; }

    static const Row kLatin[10];
    static const Row kHebrew[10];

private:
    static void onCommitTimer(uint32_t id, void* self);
    int dialogMapping(int code);
    const Row* rowOf(int key) const;

    KeypadHost& host_;
    int lastKey_ = 0;
    int tapCount_ = 0;
    TimerSlot commitTimer_;
    const Row* table_ = kLatin;
};

}  // namespace korvel
