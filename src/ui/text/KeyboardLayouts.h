// The key tables of the on-screen keyboard: one set per text encoding of
// the interface language, each with its letters, qwerty, extended letters,
// symbols, digits, numeric pad, coordinate pad and phone keypad.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace korvel {

// Codes the keyboard handles itself; they are never sent.
enum KeyboardFunction : uint16_t {
    kKeyExtended = 3,
    kKeyLetters = 5,
    kKeySymbols = 19,
    kKeyDigits = 20,
    kKeyHide = 28,
};

struct KeyRecord {
    uint16_t code;  // 0: a character key sending its label's (current) character
    const char* label;
    uint8_t portraitSpan = 1;
    uint8_t landscapeSpan = 1;
};

using KeyTable = std::span<const KeyRecord>;

struct KeyGrid {
    int columns;
    int rows;
};

struct KeyboardTableSet {
    const char* encoding;
    KeyTable letters;
    KeyTable lettersLandscape;  // its own landscape table, or the letters again
    KeyGrid lettersPortraitGrid;
    KeyGrid lettersLandscapeGrid;
    KeyTable qwerty;
    KeyGrid qwertyGrid;
    KeyTable extended;
    KeyTable symbols;
    KeyTable digits;
    KeyTable numeric;
    KeyTable coordinates;
    KeyTable phone;
    // The letters and qwerty rows fill from the right edge.
    bool rightToLeftRows;
};

// The set of the encoding; the ISO-8859-1 set for any other name.
const KeyboardTableSet& keyboardTables(std::string_view encoding);

bool isKeyboardFunction(uint16_t code);

}  // namespace korvel
