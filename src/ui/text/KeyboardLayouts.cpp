/*
 * Holds the key tables of the on-screen keyboard and picks the set that belongs to an encoding. A
 * record has a code, a label and, for wide keys, two widths in cells, the first for a set's first
 * letters grid and the second for its second. Code 0 means that the key sends the character of its
 * label. Records carry no position, so their order and widths decide where a key lands, and the
 * widths of a letters table have to add up to the cells of its grid. Switching pages relies on the
 * key codes that isKeyboardFunction recognises.
 */
#include "ui/text/KeyboardLayouts.h"

#include "ui/KeyCodes.h"

namespace korvel {
namespace {

// The delete keys send Backspace, which the text fields delete on (the
// soft key 30 would close the entry dialogs instead).
constexpr uint16_t kDelete = ENKey_Backspace;
// Without a code of its own this key would send the first character of its label, the S of "SPC".
// The same goes for the OK key below.
constexpr uint16_t kSpace = ' ';
constexpr uint16_t kOk = ENKey_Ok;
// Coordinate entry: degree, centre, north/south and east/west.
constexpr uint16_t kDegree = 42;
// These codes share their numbers with typed characters: 45 is also what a plain "-" key sends.
// The coordinate tables have no key for those characters, so a code stays unambiguous there.
constexpr uint16_t kCentre = 92;
constexpr uint16_t kNorthSouth = 45;
constexpr uint16_t kEastWest = 43;

// Thirty records fill six by five cells at the first widths. At the second, DEL and HIDE take two
// cells each, which makes 32, or eight by four. Adding a key means rebalancing both sums.
constexpr KeyRecord kLatinLetters[] = {
    {0, "A"}, {0, "B"}, {0, "C"}, {0, "D"}, {0, "E"}, {0, "F"}, {0, "G"}, {0, "H"}, {0, "I"}, {0, "J"},
    {0, "K"}, {0, "L"}, {0, "M"}, {0, "N"}, {0, "O"}, {0, "P"}, {0, "Q"}, {0, "R"}, {0, "S"}, {0, "T"},
    {0, "U"}, {0, "V"}, {0, "W"}, {0, "X"}, {kDelete, "DEL", 1, 2}, {kSpace, "SPC"}, {kKeyHide, "HIDE", 1, 2},
    {kKeyDigits, "123"}, {0, "Y"}, {0, "Z"},
};

// Four rows of ten, then 2 + 3 + 2 + 3 cells, make ten by five. Both widths are equal because this
// layout has a single grid.
constexpr KeyRecord kLatinQwerty[] = {
    {0, "1"}, {0, "2"}, {0, "3"}, {0, "4"}, {0, "5"}, {0, "6"}, {0, "7"}, {0, "8"}, {0, "9"}, {0, "0"},
    {0, "Q"}, {0, "W"}, {0, "E"}, {0, "R"}, {0, "T"}, {0, "Y"}, {0, "U"}, {0, "I"}, {0, "O"}, {0, "P"},
    {0, "A"}, {0, "S"}, {0, "D"}, {0, "F"}, {0, "G"}, {0, "H"}, {0, "J"}, {0, "K"}, {0, "L"}, {0, "*"},
    {0, "Z"}, {0, "X"}, {0, "C"}, {0, "V"}, {0, "B"}, {0, "N"}, {0, "M"}, {0, "."}, {0, "-"}, {0, "@"},
    {kDelete, "DEL", 2, 2}, {kSpace, "SPC", 3, 3}, {kKeyHide, "HIDE", 2, 2}, {kKeyDigits, "123", 3, 3},
};

// DEL, SPC, HIDE and the page key stand at the same positions as in kLatinLetters, so they stay
// put when the page changes. Here the page key leads back to the letters.
constexpr KeyRecord kLatin1Extended[] = {
    {0, "À"}, {0, "Á"}, {0, "Â"}, {0, "Ã"}, {0, "Ä"}, {0, "Å"}, {0, "Æ"}, {0, "Ç"}, {0, "È"}, {0, "É"},
    {0, "Ê"}, {0, "Ë"}, {0, "Ì"}, {0, "Í"}, {0, "Ï"}, {0, "Ñ"}, {0, "Ò"}, {0, "Ó"}, {0, "Ô"}, {0, "Õ"},
    {0, "Ö"}, {0, "Ø"}, {0, "Ù"}, {0, "Ú"}, {kDelete, "DEL", 1, 2}, {kSpace, "SPC"}, {kKeyHide, "HIDE", 1, 2},
    {kKeyLetters, "ABC"}, {0, "Û"}, {0, "Ü"},
};

// The ISO-8859-2 set uses the plain Latin letters tables, so its accented letters can be typed
// from this page only.
constexpr KeyRecord kLatin2Extended[] = {
    {0, "Ą"}, {0, "Ł"}, {0, "Ś"}, {0, "Š"}, {0, "Ť"}, {0, "Ź"}, {0, "Ž"}, {0, "Ż"}, {0, "Á"}, {0, "Ć"},
    {0, "Č"}, {0, "É"}, {0, "Ę"}, {0, "Ě"}, {0, "Í"}, {0, "Ď"}, {0, "Ń"}, {0, "Ň"}, {0, "Ó"}, {0, "Ö"},
    {0, "Ř"}, {0, "Ů"}, {0, "Ú"}, {0, "Ű"}, {kDelete, "DEL", 1, 2}, {kSpace, "SPC"}, {kKeyHide, "HIDE", 1, 2},
    {kKeyLetters, "ABC"}, {0, "Ü"}, {0, "Ý"},
};

// Thirty-two letters and four keys give 36 cells, six by six. With those four keys doubled the sum
// is 40, eight by five.
constexpr KeyRecord kCyrillicLetters[] = {
    {0, "А"}, {0, "Б"}, {0, "В"}, {0, "Г"}, {0, "Д"}, {0, "Е"}, {0, "Ж"}, {0, "З"}, {0, "И"}, {0, "Й"},
    {0, "К"}, {0, "Л"}, {0, "М"}, {0, "Н"}, {0, "О"}, {0, "П"}, {0, "Р"}, {0, "С"}, {0, "Т"}, {0, "У"},
    {0, "Ф"}, {0, "Х"}, {0, "Ц"}, {0, "Ч"}, {0, "Ш"}, {0, "Щ"}, {0, "Ъ"}, {0, "Ы"}, {0, "Ь"}, {0, "Э"},
    {0, "Ю"}, {0, "Я"}, {kDelete, "DEL", 1, 2}, {kSpace, "SPC", 1, 2}, {kKeyHide, "HIDE", 1, 2},
    {kKeyDigits, "123", 1, 2},
};

// Letters and punctuation take up all forty upper cells, so unlike kLatinQwerty this layout has no
// digits and relies on the "123" key for them.
constexpr KeyRecord kCyrillicQwerty[] = {
    {0, "Й"}, {0, "Ц"}, {0, "У"}, {0, "К"}, {0, "Е"}, {0, "Н"}, {0, "Г"}, {0, "Ш"}, {0, "Щ"}, {0, "З"},
    {0, "Ф"}, {0, "Ы"}, {0, "В"}, {0, "А"}, {0, "П"}, {0, "Р"}, {0, "О"}, {0, "Л"}, {0, "Д"}, {0, "Ж"},
    {0, "-"}, {0, "Я"}, {0, "Ч"}, {0, "С"}, {0, "М"}, {0, "И"}, {0, "Т"}, {0, "Ь"}, {0, "Б"}, {0, "Ю"},
    {0, "Х"}, {0, "Ъ"}, {0, "Э"}, {0, "."}, {0, ","}, {0, ":"}, {0, ";"}, {0, "*"}, {0, "/"}, {0, "@"},
    {kDelete, "DEL", 2, 2}, {kSpace, "SPC", 3, 3}, {kKeyHide, "HIDE", 2, 2}, {kKeyDigits, "123", 3, 3},
};

// The same keys as kLatinLetters, except that the page key goes back to the letters instead of on
// to the digits. It gives the Cyrillic and Greek sets a way to type Latin.
constexpr KeyRecord kLatinAsExtended[] = {
    {0, "A"}, {0, "B"}, {0, "C"}, {0, "D"}, {0, "E"}, {0, "F"}, {0, "G"}, {0, "H"}, {0, "I"}, {0, "J"},
    {0, "K"}, {0, "L"}, {0, "M"}, {0, "N"}, {0, "O"}, {0, "P"}, {0, "Q"}, {0, "R"}, {0, "S"}, {0, "T"},
    {0, "U"}, {0, "V"}, {0, "W"}, {0, "X"}, {kDelete, "DEL", 1, 2}, {kSpace, "SPC"}, {kKeyHide, "HIDE", 1, 2},
    {kKeyLetters, "ABC"}, {0, "Y"}, {0, "Z"},
};

// Differs from kLatinAsExtended only in the label of the page key, which is in Arabic script
// because the letters page it returns to is Farsi.
constexpr KeyRecord kFarsiExtended[] = {
    {0, "A"}, {0, "B"}, {0, "C"}, {0, "D"}, {0, "E"}, {0, "F"}, {0, "G"}, {0, "H"}, {0, "I"}, {0, "J"},
    {0, "K"}, {0, "L"}, {0, "M"}, {0, "N"}, {0, "O"}, {0, "P"}, {0, "Q"}, {0, "R"}, {0, "S"}, {0, "T"},
    {0, "U"}, {0, "V"}, {0, "W"}, {0, "X"}, {kDelete, "DEL", 1, 2}, {kSpace, "SPC"}, {kKeyHide, "HIDE", 1, 2},
    {kKeyLetters, "الفبا"}, {0, "Y"}, {0, "Z"},
};

// Capitals that look Latin are Greek characters here, and a key sends exactly the character in its
// label, so retyping them on a Latin keyboard would change what is entered. Five punctuation keys
// bring the characters to 32, which gives the same 36 and 40 cells as in kCyrillicLetters.
constexpr KeyRecord kGreekLetters[] = {
    {0, "Α"}, {0, "Β"}, {0, "Γ"}, {0, "Δ"}, {0, "Ε"}, {0, "Ζ"}, {0, "Η"}, {0, "Θ"}, {0, "Ι"}, {0, "Ϊ"},
    {0, "Κ"}, {0, "Λ"}, {0, "Μ"}, {0, "Ν"}, {0, "Ξ"}, {0, "Ο"}, {0, "Π"}, {0, "Ρ"}, {0, "Σ"}, {0, "Τ"},
    {0, "Υ"}, {0, "Ϋ"}, {0, "Φ"}, {0, "Χ"}, {0, "Ψ"}, {0, "Ω"}, {0, "ς"}, {0, ";"}, {0, "-"}, {0, "."},
    {0, "@"}, {0, "*"}, {kDelete, "DEL", 1, 2}, {kSpace, "SPC", 1, 2}, {kKeyHide, "HIDE", 1, 2},
    {kKeyDigits, "123", 1, 2},
};

// Final sigma has a key of its own beside the capital one, and the digits take the top row as in
// kLatinQwerty.
constexpr KeyRecord kGreekQwerty[] = {
    {0, "1"}, {0, "2"}, {0, "3"}, {0, "4"}, {0, "5"}, {0, "6"}, {0, "7"}, {0, "8"}, {0, "9"}, {0, "0"},
    {0, ";"}, {0, "ς"}, {0, "Ε"}, {0, "Ρ"}, {0, "Τ"}, {0, "Υ"}, {0, "Θ"}, {0, "Ι"}, {0, "Ο"}, {0, "Π"},
    {0, "Α"}, {0, "Σ"}, {0, "Δ"}, {0, "Φ"}, {0, "Γ"}, {0, "Η"}, {0, "Ξ"}, {0, "Κ"}, {0, "Λ"}, {0, "*"},
    {0, "Ζ"}, {0, "Χ"}, {0, "Ψ"}, {0, "Ω"}, {0, "Β"}, {0, "Ν"}, {0, "Μ"}, {0, "."}, {0, "-"}, {0, "@"},
    {kDelete, "DEL", 2, 2}, {kSpace, "SPC", 3, 3}, {kKeyHide, "HIDE", 2, 2}, {kKeyDigits, "123", 3, 3},
};

constexpr KeyRecord kTurkishLetters[] = {
    {0, "A"}, {0, "B"}, {0, "C"}, {0, "Ç"}, {0, "D"}, {0, "E"}, {0, "F"}, {0, "G"}, {0, "H"}, {0, "I"},
    {0, "İ"}, {0, "J"}, {0, "K"}, {0, "L"}, {0, "M"}, {0, "N"}, {0, "O"}, {0, "P"}, {0, "R"}, {0, "S"},
    {0, "Ş"}, {0, "T"}, {0, "U"}, {0, "V"}, {kDelete, "DEL", 1, 2}, {kSpace, "SPC"}, {kKeyHide, "HIDE", 1, 2},
    {kKeyDigits, "123"}, {0, "Y"}, {0, "Z"},
};

// Ö and Ü are typed from here, since neither of the set's letters layouts has them.
constexpr KeyRecord kTurkishExtended[] = {
    {0, "Á"}, {0, "À"}, {0, "Ã"}, {0, "Â"}, {0, "Ä"}, {0, "Å"}, {0, "Ç"}, {0, "È"}, {0, "É"}, {0, "Æ"},
    {0, "Ê"}, {0, "Ë"}, {0, "Ì"}, {0, "Í"}, {0, "Î"}, {0, "Ï"}, {0, "Ñ"}, {0, "Õ"}, {0, "Ó"}, {0, "Ö"},
    {0, "Ú"}, {0, "Ü"}, {0, "."}, {0, "@"}, {kDelete, "DEL", 1, 2}, {kSpace, "SPC"}, {kKeyHide, "HIDE", 1, 2},
    {kKeyLetters, "ABC"}, {0, "-"}, {0, ""},
};

// The backslashes before the quote and the backslash belong to the C++ literal, so each of these
// labels is still a single character.
constexpr KeyRecord kSymbols[] = {
    {0, ":"}, {0, ";"}, {0, "*"}, {0, "_"}, {0, "\""}, {0, "+"}, {0, "="}, {0, "%"}, {0, "!"}, {0, "?"},
    {0, "-"}, {0, "/"}, {0, "#"}, {0, "@"}, {0, "&"}, {0, "\\"}, {0, "~"}, {0, "|"}, {0, "$"}, {0, "("},
    {0, ")"}, {0, "{"}, {0, "}"}, {0, "^"}, {kDelete, "DEL", 1, 2}, {kSpace, "SPC"}, {kKeyHide, "HIDE", 1, 2},
    {kKeyLetters, "ABC"}, {0, "."}, {0, ","},
};

// The delete key comes last and is labelled DELR, which draws its arrow pointing right. The sums
// remain 30 and 32 cells, so it ends the bottom row in either grid.
constexpr KeyRecord kRightToLeftSymbols[] = {
    {0, ":"}, {0, ";"}, {0, "*"}, {0, "_"}, {0, "\""}, {0, "+"}, {0, "="}, {0, "%"}, {0, "!"}, {0, "?"},
    {0, "-"}, {0, "/"}, {0, "#"}, {0, "@"}, {0, "&"}, {0, "\\"}, {0, "~"}, {0, "|"}, {0, "$"}, {0, "("},
    {0, ")"}, {0, "{"}, {0, "}"}, {0, "^"}, {0, ","}, {0, "."}, {kSpace, "SPC"}, {kKeyHide, "HIDE", 1, 2},
    {kKeyLetters, "ABC"}, {kDelete, "DELR", 1, 2},
};

// Twenty keys of one cell. kLatinLetters offers only "123", so from there the extended and symbol
// pages are reached through this one.
constexpr KeyRecord kDigits[] = {
    {0, "1"}, {0, "2"}, {0, "3"}, {0, "4"}, {0, "5"}, {0, "6"}, {0, "7"}, {0, "8"}, {0, "9"}, {0, "0"},
    {0, "."}, {0, ","}, {0, "-"}, {0, "+"}, {0, "@"}, {kDelete, "DEL"}, {kKeyExtended, "EXT"},
    {kKeyHide, "HIDE"}, {kKeyLetters, "ABC"}, {kKeySymbols, "#&?"},
};

// The same keys as kDigits with the delete and symbol keys swapped, so that the delete key comes
// last.
constexpr KeyRecord kRightToLeftDigits[] = {
    {0, "1"}, {0, "2"}, {0, "3"}, {0, "4"}, {0, "5"}, {0, "6"}, {0, "7"}, {0, "8"}, {0, "9"}, {0, "0"},
    {0, "."}, {0, ","}, {0, "-"}, {0, "+"}, {0, "@"}, {kKeySymbols, "#&?"}, {kKeyExtended, "EXT"},
    {kKeyHide, "HIDE"}, {kKeyLetters, "ABC"}, {kDelete, "DELR"},
};

// The numerals stand in two groups of five which, read from right to left, count 1 to 5 and then 6
// to 0. The key labelled "ABC" opens the extended page, because that is where this set keeps its
// Latin letters.
constexpr KeyRecord kFarsiDigits[] = {
    {0, "٥"}, {0, "٤"}, {0, "٣"}, {0, "٢"}, {0, "١"}, {0, "٠"}, {0, "٩"}, {0, "٨"}, {0, "٧"}, {0, "٦"},
    {0, "."}, {0, ","}, {0, "-"}, {0, "+"}, {0, "@"}, {kDelete, "DEL"}, {kKeyExtended, "ABC"},
    {kKeyHide, "HIDE"}, {kKeyLetters, "الفبا"}, {kKeySymbols, "#&?"},
};

// There is no page or hide key here; entry ends with OK. In rows of four, DEL and OK are the two
// ends of the last row.
constexpr KeyRecord kNumeric[] = {
    {0, "1"}, {0, "2"}, {0, "3"}, {0, "4"}, {0, "5"}, {0, "6"}, {0, "7"}, {0, "8"}, {kDelete, "DEL"},
    {0, "9"}, {0, "0"}, {kOk, "OK"},
};

// DELR and OK trade places, and the digits keep their order.
constexpr KeyRecord kRightToLeftNumeric[] = {
    {0, "1"}, {0, "2"}, {0, "3"}, {0, "4"}, {0, "5"}, {0, "6"}, {0, "7"}, {0, "8"}, {kOk, "OK"}, {0, "9"},
    {0, "0"}, {kDelete, "DELR"},
};

// The degree, C, N/S and E/W keys carry codes, so their labels are only for show: "N/S" sends
// kNorthSouth, never an N. With DEL two cells wide the nineteen records take twenty cells.
constexpr KeyRecord kCoordinates[] = {
    {0, "1"}, {0, "2"}, {0, "3"}, {0, "4"}, {0, "5"}, {0, "6"}, {0, "7"}, {0, "8"}, {0, "9"}, {0, "0"},
    {kDegree, "°"}, {0, "'"}, {0, "\""}, {0, "."}, {kCentre, "C"}, {kDelete, "DEL", 2, 2},
    {kNorthSouth, "N/S"}, {kEastWest, "E/W"}, {kOk, "OK"},
};

// OK moves up to where the delete key was and the wide DELR closes the table, again at twenty
// cells.
constexpr KeyRecord kRightToLeftCoordinates[] = {
    {0, "1"}, {0, "2"}, {0, "3"}, {0, "4"}, {0, "5"}, {0, "6"}, {0, "7"}, {0, "8"}, {0, "9"}, {0, "0"},
    {kDegree, "°"}, {0, "'"}, {0, "\""}, {0, "."}, {kCentre, "C"}, {kOk, "OK"}, {kNorthSouth, "N/S"},
    {kEastWest, "E/W"}, {kDelete, "DELR", 2, 2},
};

// The labels with code 0 are the multi-tap sequences, in the order in which taps reach them:
// "PQRS7" needs four advances to get to the 7. "123" has several characters too, but its code is
// sent whatever the tap count.
constexpr KeyRecord kPhoneKeypad[] = {
    {0, "-./01"}, {0, "ABC2"}, {0, "DEF3"}, {0, "GHI4"}, {0, "JKL5"}, {0, "MNO6"}, {0, "PQRS7"}, {0, "TUV8"},
    {0, "WXYZ9"}, {kDelete, "DEL"}, {kKeyHide, "HIDE"}, {kKeyDigits, "123"},
};

// Serves the first grid only: thirty characters and 2 + 1 + 2 + 1 cells make six by six. The
// second grid has its own table below.
constexpr KeyRecord kHebrewLetters[] = {
    {0, "א"}, {0, "ב"}, {0, "ג"}, {0, "ד"}, {0, "ה"}, {0, "ו"}, {0, "ז"}, {0, "ח"}, {0, "ט"}, {0, "י"},
    {0, "כ"}, {0, "ל"}, {0, "מ"}, {0, "נ"}, {0, "ס"}, {0, "ע"}, {0, "פ"}, {0, "צ"}, {0, "ק"}, {0, "ר"},
    {0, "ש"}, {0, "ת"}, {0, "ך"}, {0, "ם"}, {0, "ן"}, {0, "ף"}, {0, "ץ"}, {0, "'"}, {0, "-"}, {0, "\""},
    {kDelete, "DELR", 2, 1}, {kSpace, "SPC"}, {kKeyHide, "HIDE", 2, 1}, {kKeyDigits, "123"},
};

// Eight by four holds fewer keys, so the apostrophe, hyphen and quote are dropped. DELR at its
// second width of two brings the sum to 32, and the last three final letters come after the
// function keys.
constexpr KeyRecord kHebrewLettersLandscape[] = {
    {0, "א"}, {0, "ב"}, {0, "ג"}, {0, "ד"}, {0, "ה"}, {0, "ו"}, {0, "ז"}, {0, "ח"}, {0, "ט"}, {0, "י"},
    {0, "כ"}, {0, "ל"}, {0, "מ"}, {0, "נ"}, {0, "ס"}, {0, "ע"}, {0, "פ"}, {0, "צ"}, {0, "ק"}, {0, "ר"},
    {0, "ש"}, {0, "ת"}, {0, "ך"}, {0, "ם"}, {kDelete, "DELR", 1, 2}, {kSpace, "SPC"}, {kKeyHide, "HIDE"},
    {kKeyDigits, "123"}, {0, "ן"}, {0, "ף"}, {0, "ץ"},
};

// The digits are stored from 0 down to 1, so they count upwards when read from the right.
constexpr KeyRecord kHebrewQwerty[] = {
    {0, "0"}, {0, "9"}, {0, "8"}, {0, "7"}, {0, "6"}, {0, "5"}, {0, "4"}, {0, "3"}, {0, "2"}, {0, "1"},
    {0, "פ"}, {0, "ם"}, {0, "ן"}, {0, "ו"}, {0, "ט"}, {0, "א"}, {0, "ר"}, {0, "ק"}, {0, "'"}, {0, "/"},
    {0, "ף"}, {0, "ך"}, {0, "ל"}, {0, "ח"}, {0, "י"}, {0, "ע"}, {0, "כ"}, {0, "ג"}, {0, "ד"}, {0, "ש"},
    {0, "."}, {0, "ץ"}, {0, "ת"}, {0, "צ"}, {0, "מ"}, {0, "נ"}, {0, "ה"}, {0, "ב"}, {0, "ס"}, {0, "ז"},
    {kDelete, "DELR", 2, 2}, {kSpace, "SPC", 3, 3}, {kKeyHide, "HIDE", 2, 2}, {kKeyDigits, "123", 3, 3},
};

// This one table fills all three letters slots of the ARABIC set, each with a ten by five grid, so
// a change here shows in every one of them. The bottom row is mirrored, from "123" to DELR.
constexpr KeyRecord kArabicLetters[] = {
    {0, "١"}, {0, "٢"}, {0, "٣"}, {0, "٤"}, {0, "٥"}, {0, "٦"}, {0, "٧"}, {0, "٨"}, {0, "٩"}, {0, "٠"},
    {0, "ض"}, {0, "ص"}, {0, "ث"}, {0, "ق"}, {0, "ف"}, {0, "غ"}, {0, "ع"}, {0, "ه"}, {0, "خ"}, {0, "ح"},
    {0, "ج"}, {0, "ش"}, {0, "س"}, {0, "ي"}, {0, "ب"}, {0, "ل"}, {0, "ا"}, {0, "ت"}, {0, "ن"}, {0, "م"},
    {0, "ک"}, {0, "ء"}, {0, "ظ"}, {0, "ط"}, {0, "ز"}, {0, "ر"}, {0, "ذ"}, {0, "د"}, {0, "و"}, {0, "ة"},
    {kKeyDigits, "123", 3, 3}, {kKeyHide, "HIDE", 2, 2}, {kSpace, "SPC", 3, 3}, {kDelete, "DELR", 2, 2},
};

// The space key is labelled with a word instead of "SPC", so it is drawn as text, while its code
// still sends a space. Thirty-six characters and 2 + 8 + 1 + 1 cells make twelve by four.
constexpr KeyRecord kFarsiLetters[] = {
    {0, "ذ"}, {0, "د"}, {0, "خ"}, {0, "ح"}, {0, "چ"}, {0, "ج"}, {0, "ث"}, {0, "ت"}, {0, "پ"}, {0, "ب"},
    {0, "ا"}, {0, "آ"}, {0, "ف"}, {0, "غ"}, {0, "ع"}, {0, "ظ"}, {0, "ط"}, {0, "ض"}, {0, "س"}, {0, "ص"},
    {0, "ژ"}, {0, "ش"}, {0, "ز"}, {0, "ر"}, {0, "."}, {0, "أ"}, {0, "ئ"}, {0, "ی"}, {0, "ه"}, {0, "و"},
    {0, "ن"}, {0, "م"}, {0, "ل"}, {0, "گ"}, {0, "ک"}, {0, "ق"}, {kDelete, "DELR", 2, 2},
    {kSpace, "فاصله", 8, 8}, {kKeyDigits, "123"}, {kKeyHide, "HIDE"},
};

// The space key gives up two cells compared with kFarsiLetters, which makes room for a direct key
// to the extended page and a wider HIDE.
constexpr KeyRecord kFarsiQwerty[] = {
    {0, "ض"}, {0, "ص"}, {0, "ث"}, {0, "ق"}, {0, "ف"}, {0, "غ"}, {0, "ع"}, {0, "ه"}, {0, "خ"}, {0, "ح"},
    {0, "ج"}, {0, "چ"}, {0, "ش"}, {0, "س"}, {0, "ی"}, {0, "ب"}, {0, "ل"}, {0, "ا"}, {0, "ت"}, {0, "ن"},
    {0, "م"}, {0, "ک"}, {0, "گ"}, {0, "پ"}, {0, "ژ"}, {0, "ظ"}, {0, "ط"}, {0, "ز"}, {0, "ر"}, {0, "ذ"},
    {0, "د"}, {0, "پ"}, {0, "و"}, {0, "آ"}, {0, "ئ"}, {0, "أ"}, {kDelete, "DELR", 2, 2}, {kKeyDigits, "123"},
    {kSpace, "فاصله", 6, 6}, {kKeyExtended, "ABC"}, {kKeyHide, "HIDE", 2, 2},
};

// Thirty-three characters and 3 + 4 + 2 + 2 cells make eleven by four, the same in both
// orientations. Vowel signs and tone marks are keys of their own, each one character.
constexpr KeyRecord kThaiLetters[] = {
    {0, "ฅ"}, {0, "ค"}, {0, "พ"}, {0, "ะ"}, {0, "ข"}, {0, "ว"}, {0, "ร"}, {0, "น"}, {0, "ย"}, {0, "ไ"},
    {0, "ใ"}, {0, "ห"}, {0, "ก"}, {0, "ด"}, {0, "เ"}, {0, "จ"}, {0, "บ"}, {0, "า"}, {0, "ล"}, {0, "ส"},
    {0, "แ"}, {0, "่"}, {0, "ผ"}, {0, "ป"}, {0, "อ"}, {0, "ง"}, {0, "ช"}, {0, "ท"}, {0, "ม"}, {0, "ฺ"},
    {0, "#"}, {0, "*"}, {0, "-"}, {kDelete, "DEL", 3, 3}, {kSpace, "SPC", 4, 4}, {kKeyHide, "HIDE", 2, 2},
    {kKeyDigits, "123", 2, 2},
};

// Here the numerals get a row of their own, so the four function keys share ten cells to complete
// ten by five.
constexpr KeyRecord kThaiQwerty[] = {
    {0, "๑"}, {0, "๒"}, {0, "๓"}, {0, "๔"}, {0, "๕"}, {0, "๖"}, {0, "๗"}, {0, "๘"}, {0, "๙"}, {0, "๐"},
    {0, "ฅ"}, {0, "ค"}, {0, "พ"}, {0, "ะ"}, {0, "ข"}, {0, "ว"}, {0, "ร"}, {0, "น"}, {0, "ย"}, {0, "ไ"},
    {0, "ใ"}, {0, "ห"}, {0, "ก"}, {0, "ด"}, {0, "เ"}, {0, "จ"}, {0, "บ"}, {0, "า"}, {0, "ล"}, {0, "ส"},
    {0, "แ"}, {0, "ผ"}, {0, "ป"}, {0, "อ"}, {0, "ง"}, {0, "ช"}, {0, "ท"}, {0, "ม"}, {0, "่"}, {0, "ฺ"},
    {kDelete, "DEL", 2, 2}, {kSpace, "SPC", 4, 4}, {kKeyHide, "HIDE", 2, 2}, {kKeyDigits, "123", 2, 2},
};

// Holds the Thai characters that the letters page has no room for. "ABC" is just the label of the
// key back to the letters, which are Thai in this set.
constexpr KeyRecord kThaiExtended[] = {
    {0, "ถ"}, {0, "ภ"}, {0, "ำ"}, {0, "โ"}, {0, "ฦ"}, {0, "ฎ"}, {0, "ซ"}, {0, "ณ"}, {0, "ญ"}, {0, "ฯ"},
    {0, "ฤ"}, {0, "ฟ"}, {0, "ฆ"}, {0, "ฏ"}, {0, "ฌ"}, {0, "ษ"}, {0, "ศ"}, {0, "ๆ"}, {0, "ฬ"}, {0, "ฑ"},
    {0, "ธ"}, {0, "ฉ"}, {0, "ฐ"}, {0, "ฮ"}, {kDelete, "DEL", 1, 2}, {kSpace, "SPC"}, {kKeyHide, "HIDE", 1, 2},
    {kKeyLetters, "ABC"}, {0, "ฒ"}, {0, "ฝ"},
};

// Many of these labels are combining marks, which an editor may draw attached to the quote before
// them. Each is still one character and is sent by itself.
constexpr KeyRecord kThaiSymbols[] = {
    {0, "๋"}, {0, "ึ"}, {0, "็"}, {0, "๊"}, {0, "ํ"}, {0, "ฺ"}, {0, "ี"}, {0, "ั"}, {0, "่"}, {0, "้"},
    {0, "ิ"}, {0, "์"}, {0, "ุ"}, {0, "ื"}, {0, "ู"}, {0, "฿"}, {0, "-"}, {0, "/"}, {0, ":"}, {0, ";"},
    {0, "("}, {0, ")"}, {0, "&"}, {0, "\""}, {kDelete, "DEL", 1, 2}, {kSpace, "SPC"},
    {kKeyHide, "HIDE", 1, 2}, {kKeyLetters, "ABC"}, {0, "?"}, {0, "!"},
};

// Columns come first, then rows.
constexpr KeyGrid kSixByFive{6, 5};
constexpr KeyGrid kEightByFour{8, 4};
constexpr KeyGrid kTenByFive{10, 5};

// The first letters table goes with the first grid and the second with the second; the third has
// its own grid right after it. The other tables carry no grid here. The first entry doubles as the
// fallback of keyboardTables, so it has to stay first.
const KeyboardTableSet kTableSets[] = {
    {"ISO-8859-1", kLatinLetters, kLatinLetters, kSixByFive, kEightByFour, kLatinQwerty, kTenByFive, kLatin1Extended,
     kSymbols, kDigits, kNumeric, kCoordinates, kPhoneKeypad, false},
    {"ISO-8859-2", kLatinLetters, kLatinLetters, kSixByFive, kEightByFour, kLatinQwerty, kTenByFive, kLatin2Extended,
     kSymbols, kDigits, kNumeric, kCoordinates, kPhoneKeypad, false},
    {"ISO-8859-5", kCyrillicLetters, kCyrillicLetters, {6, 6}, {8, 5}, kCyrillicQwerty, kTenByFive, kLatinAsExtended,
     kSymbols, kDigits, kNumeric, kCoordinates, kPhoneKeypad, false},
    {"ISO-8859-7", kGreekLetters, kGreekLetters, {6, 6}, {8, 5}, kGreekQwerty, kTenByFive, kLatinAsExtended, kSymbols,
     kDigits, kNumeric, kCoordinates, kPhoneKeypad, false},
    {"ISO-8859-9", kTurkishLetters, kTurkishLetters, kSixByFive, kEightByFour, kLatinQwerty, kTenByFive,
     kTurkishExtended, kSymbols, kDigits, kNumeric, kCoordinates, kPhoneKeypad, false},
    {"HEBREW", kHebrewLetters, kHebrewLettersLandscape, {6, 6}, kEightByFour, kHebrewQwerty, kTenByFive,
     kLatin1Extended, kRightToLeftSymbols, kRightToLeftDigits, kRightToLeftNumeric, kRightToLeftCoordinates,
     kPhoneKeypad, true},
    {"ARABIC", kArabicLetters, kArabicLetters, kTenByFive, kTenByFive, kArabicLetters, kTenByFive, kLatin1Extended,
     kRightToLeftSymbols, kRightToLeftDigits, kRightToLeftNumeric, kRightToLeftCoordinates, kPhoneKeypad, false},
    {"FARSI", kFarsiLetters, kFarsiLetters, {12, 4}, {12, 4}, kFarsiQwerty, {12, 4}, kFarsiExtended,
     kRightToLeftSymbols, kFarsiDigits, kRightToLeftNumeric, kRightToLeftCoordinates, kPhoneKeypad, false},
    {"THAI", kThaiLetters, kThaiLetters, {11, 4}, {11, 4}, kThaiQwerty, kTenByFive, kThaiExtended, kThaiSymbols,
     kDigits, kNumeric, kCoordinates, kPhoneKeypad, false},
};

}  // namespace

// Names are compared exactly, including case, so "hebrew" does not find HEBREW. An unknown or
// empty name gets the first set, Latin letters with kLatin1Extended, so the call cannot fail. The
// reference is to static data and stays valid.
const KeyboardTableSet& keyboardTables(std::string_view encoding) {
    for (const KeyboardTableSet& set : kTableSets) {
        if (encoding == set.encoding) {
            return set;
        }
    }
    return kTableSets[0];
}

// True for the keys that change the page or hide the keyboard. Delete, space and OK are not among
// them, as their codes are meant for whoever receives the input.
bool isKeyboardFunction(uint16_t code) {
    return code == kKeyExtended || code == kKeyLetters || code == kKeySymbols || code == kKeyDigits ||
           code == kKeyHide;
}

}  // namespace korvel
