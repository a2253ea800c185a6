#include "ui/input/WinKeypad.h"

namespace korvel {

namespace {

constexpr int kKeyEvent = 1;
constexpr int kMaxTap = 5;

}  // namespace

const WinKeypad::Row WinKeypad::kLatin[10] = {
    {131, {32, 0, 0, 0}, 48},        {49, {45, 39, 46, 34}, 49},      {50, {97, 98, 99, 0}, 50},
    {51, {100, 101, 102, 0}, 51},    {52, {103, 104, 105, 0}, 52},    {53, {106, 107, 108, 0}, 53},
    {54, {109, 110, 111, 0}, 54},    {127, {112, 113, 114, 115}, 55}, {174, {116, 117, 118, 0}, 56},
    {175, {119, 120, 121, 122}, 57},
};

const WinKeypad::Row WinKeypad::kHebrew[10] = {
    {131, {32, 0, 0, 0}, 48},           {49, {45, 39, 46, 34}, 49},
    {50, {1491, 1492, 1493, 0}, 50},    {51, {1488, 1489, 1490, 0}, 51},
    {52, {1502, 1504, 1501, 1503}, 52}, {53, {1497, 1499, 1500, 1498}, 53},
    {54, {1494, 1495, 1496, 0}, 54},    {127, {1512, 1513, 1514, 1512}, 55},
    {174, {1510, 1511, 1509, 0}, 56},   {175, {1505, 1506, 1508, 1507}, 57},
};

WinKeypad::WinKeypad(KeypadHost& host) : host_(host) {}

bool WinKeypad::isPending() const {
    return rowOf(lastKey_) != nullptr;
}

bool WinKeypad::isTapKey(int key) const {
    return key == 127 || key == 131 || key == 174 || key == 175;
}

// A row answers to the keypad's own code and to its digit: a computer
// keyboard's digit keys give the digits, not the keypad's codes of 0, 7, 8
// and 9 (the codes of 8 and 9 are the volume keys there).
const WinKeypad::Row* WinKeypad::rowOf(int key) const {
    for (int i = 0; i < 10; ++i) {
        if (table_[i].key == key || table_[i].digit == key) return &table_[i];
    }
    return nullptr;
}

bool WinKeypad::replacesPending(int key) {
    const KeypadKeys keys = host_.topDialogKeys();
    return key == lastKey_ && rowOf(key) != nullptr && keys != KeypadKeys::Digits && keys != KeypadKeys::Shortcuts;
}

void WinKeypad::onCommitTimer(uint32_t /*id*/, void* self) {
    static_cast<WinKeypad*>(self)->commit();
}

void WinKeypad::commit() {
    host_.sendToTop(kKeyEvent, lastKey_);
    lastKey_ = 0;
}

int WinKeypad::translate(int key) {
    const std::string encoding = host_.keyboardEncoding();
    if (!encoding.empty()) table_ = encoding == "HEBREW" ? kHebrew : kLatin;
    commitTimer_.restartOnce(kCommitMs, &WinKeypad::onCommitTimer, this);
    if (key != lastKey_) {
        tapCount_ = 1;
        // Another key commits the letter of the previous one.
        host_.sendToTop(kKeyEvent, lastKey_);
    } else {
        ++tapCount_;
    }
    if (tapCount_ > kMaxTap) tapCount_ = 1;
    const Row* row = rowOf(key);
    if (!row) return dialogMapping(key);
    lastKey_ = key;
    if (host_.topDialogKeys() == KeypadKeys::Digits) return dialogMapping(row->digit);
    int character = tapCount_ <= 4 ? row->letters[tapCount_ - 1] : row->digit;
    if (character == 0) {
        // A row with fewer letters: the digit, and the next press starts over.
        character = row->digit;
        tapCount_ = 0;
    }
    return dialogMapping(character);
}

int WinKeypad::dialogMapping(int code) {
    const KeypadKeys keys = host_.topDialogKeys();
    if (keys == KeypadKeys::EnterConfirms && code == 1) return host_.rightToLeft() ? 10 : 11;
    if (keys == KeypadKeys::MenuKeyIsSoftRight && code == -25) return 11;
    if (keys != KeypadKeys::Shortcuts) return code;
    switch (code) {
        case 10:
            return 9;
        case 11:
            return 8;
        case 15:
            return 6;
        case -29:
            return 7;
        case -20:
            return 0;
        case 32:
        case 48:
            // The command is delivered again by the following commit.
            return lastKey_ = -38;
        case 45:
            return lastKey_ = -8;
        case 97:
        case 1491:
            return lastKey_ = -22;
        default:
            return code;
    }
}

}  // namespace korvel
