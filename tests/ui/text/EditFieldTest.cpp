#include "ui/KeyCodes.h"
#include "ui/UIDialog.h"
#include "ui/text/EditField.h"
#include "ui/text/TextScreen.h"
#include "ui/theme/UIScheme.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

// Decodes UTF-8 into code points, as the keyboard sends them.
std::u32string codePoints(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = uint8_t(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = length == 1 ? c : c & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) cp = cp << 6 | (uint8_t(text[i + size_t(k)]) & 0x3F);
        out += char32_t(cp);
        i += size_t(length);
    }
    return out;
}

struct EditFieldTest : ::testing::Test {
    EditFieldTest() { screen.dialog->addChild(&field); }
    void type(const std::string& text) {
        for (const char32_t c : codePoints(text)) {
            field.handleEvent(kEventKindKeyDown, intptr_t(c));
            field.handleEvent(kEventKindKeyUp, intptr_t(c));
        }
    }
    void erase(int count) {
        for (int i = 0; i < count; ++i) {
            field.handleEvent(kEventKindKeyDown, ENKey_Backspace);
            field.handleEvent(kEventKindKeyUp, ENKey_Backspace);
        }
    }
    test::TextScreen screen;
    EditField field{20};
};

TEST_F(EditFieldTest, CaseModes) {
    struct Case {
        int mode;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {kEditWords, "new york", "New York"},
        {kEditCapitals, "new york", "NEW YORK"},
        {kEditLower, "NEW YORK", "new york"},
        {kEditPassword, "Se Cret", "se cret"},
        {kEditWords, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // é keeps its case at a word start
        {kEditWords, "\xCE\xB1\xCE\xB2", "\xCE\x91\xCE\xB2"},    // α becomes Α
        {kEditWords, "\xE0\xB8\x81 k", "\xE0\xB8\x81 K"},        // Thai taken as it is
        {kEditDigits, "a1b2 3", "123"},
        {kEditName, "three stops", "Three stops"},
        {kEditName, "St. Luzi-Strasse", "St. Luzi-Strasse"},
    };
    for (const Case& c : cases) {
        field.setText("");
        field.mode = c.mode;
        type(c.typed);
        EXPECT_EQ(field.text(), c.expected) << c.typed;
    }
}

TEST_F(EditFieldTest, AKeyHeldAtAWordStartStaysCapital) {
    field.handleEvent(kEventKindKeyDown, 'a');
    field.handleEvent(kEventKindKeyDown, 'a');
    field.handleEvent(kEventKindKeyUp, 'a');
    field.handleEvent(kEventKindKeyDown, 'a');
    field.handleEvent(kEventKindKeyUp, 'a');
    EXPECT_EQ(field.text(), "AAa");
}

TEST_F(EditFieldTest, TheLimitCountsCharactersWhateverTheirBytes) {
    EditField small(3);
    small.setBounds(0, 0, 199, 29);
    for (const char* c : {"x", "\xC3\xA9", "\xE2\x82\xAC", "y"}) {
        for (const char32_t cp : codePoints(c)) small.handleEvent(kEventKindKeyDown, intptr_t(cp));
    }
    EXPECT_EQ(small.text(), "X\xC3\xA9\xE2\x82\xAC");  // the fourth is refused
    small.handleEvent(kEventKindKeyDown, ENKey_Backspace);
    EXPECT_EQ(small.text(), "X\xC3\xA9");
    small.handleEvent(kEventKindKeyDown, 0x1F600);  // key codes stop at 16 bits
    EXPECT_EQ(small.text(), "X\xC3\xA9");

    // setText cuts at a character boundary, four-byte characters included.
    small.setText("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80 and more");
    EXPECT_EQ(small.text(), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    small.setText(std::string(100000, 'z').c_str());
    EXPECT_EQ(small.text(), "zzz");
    small.setText(nullptr);
    EXPECT_EQ(small.text(), "zzz");
    erase(0);
    for (int i = 0; i < 5; ++i) small.handleEvent(kEventKindKeyDown, ENKey_Delete);
    EXPECT_EQ(small.text(), "");
}

// Malformed UTF-8 (a lead byte followed by too many continuation bytes)
// makes characters longer than four bytes: the field still never holds more
// than four bytes a character, whether the text is set or typed.
TEST_F(EditFieldTest, MalformedTextStaysWithinFourBytesACharacter) {
    EditField small(3);  // at most 12 bytes
    small.setBounds(0, 0, 199, 29);
    small.mode = kEditLower;
    small.setText(("\xC3" + std::string(100, '\x80')).c_str());
    EXPECT_EQ(small.text(), "");  // its one character does not fit

    const std::string sixAndFive = "\xC3\x80\x80\x80\x80\x80\xC3\x80\x80\x80\x80";
    small.setText((sixAndFive + "\xC3\x80\x80").c_str());
    EXPECT_EQ(small.text(), sixAndFive);  // the third character would end at byte 14
    // Two characters in 11 bytes: a third of two bytes would pass 12.
    small.handleEvent(kEventKindKeyDown, 0xE9);
    EXPECT_EQ(small.text(), sixAndFive);
    small.handleEvent(kEventKindKeyDown, 'x');
    EXPECT_EQ(small.text(), sixAndFive + "x");
    EXPECT_EQ(small.text().size(), 12u);
}

TEST_F(EditFieldTest, PasswordsShowOneMaskCharacterEach) {
    field.mode = kEditPassword;
    field.setBounds(0, 0, 199, 29);
    type("ab\xC3\xA9z");
    EXPECT_EQ(field.display(), "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F");
    erase(1);
    EXPECT_EQ(field.mask(), "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F");
}

TEST_F(EditFieldTest, TheFontShrinksThenTheTailIsShownAndDeletingGrowsItBack) {
    field.setBounds(10, 10, 129, 39);  // 30 px high: sizes 21 down to 16
    EXPECT_EQ(field.maxFontSize(), 21);
    EXPECT_EQ(field.minFontSize(), 16);
    type("ab");
    EXPECT_EQ(field.fontSize(), 21);
    type("cdefghijkl");
    EXPECT_LT(field.fontSize(), 21);
    type("mnopqrstuvwx");
    EXPECT_EQ(field.fontSize(), 16);
    EXPECT_TRUE(field.truncated());
    EXPECT_TRUE(field.text().ends_with(field.display()));
    EXPECT_LT(field.display().size(), field.text().size());
    EXPECT_GT(field.caretX(), 10);
    EXPECT_LT(field.caretX(), 129);
    erase(18);  // the field holds 20 of the 24 typed
    EXPECT_EQ(field.text(), "Ab");
    EXPECT_EQ(field.fontSize(), 21);
    EXPECT_FALSE(field.truncated());
}

TEST_F(EditFieldTest, APresetTextIsShownHighlightedUntilTyping) {
    field.presetText = "Search";
    field.setBounds(10, 10, 209, 39);
    EXPECT_EQ(field.display(), "Search");
    screen.wipe();
    field.paint(screen.canvas());
    const uint16_t highlight = test::rgb565(UIScheme::current().EditSelectColor);
    EXPECT_EQ(screen.pixel(13, 25), highlight);
    type("o");
    EXPECT_EQ(field.display(), "O");
}

// An offered number ("48") is not typed onto: the first key replaces it, a
// delete clears it, and neither comes back once the field is empty again.
TEST_F(EditFieldTest, APresetTextIsReplacedOrClearedByTheFirstKey) {
    struct Case {
        const char* typed;
        int erased;
        const char* text;
        const char* display;
    };
    const Case cases[] = {
        {"5", 0, "5", "5"},
        {"5", 1, "", ""},
        {"", 1, "", ""},
        {"", 0, "", "48"},
    };
    for (const Case& c : cases) {
        field.reset();
        field.mode = kEditDigits;
        field.presetText = "48";
        field.setText("");
        field.setBounds(10, 10, 209, 39);
        type(c.typed);
        erase(c.erased);
        EXPECT_EQ(field.text(), c.text) << c.typed << " " << c.erased;
        EXPECT_EQ(field.display(), c.display) << c.typed << " " << c.erased;
    }
}

TEST_F(EditFieldTest, TheCaretTogglesEveryThirdTickWhileSelected) {
    field.setBounds(10, 10, 209, 39);
    for (int i = 0; i < 6; ++i) field.onTick();
    EXPECT_FALSE(field.caretVisible());  // not selected: no blinking
    field.select();
    std::vector<bool> phases;
    for (int i = 0; i < 9; ++i) {
        field.onTick();
        phases.push_back(field.caretVisible());
    }
    EXPECT_EQ(phases, (std::vector<bool>{false, false, true, true, true, false, false, false, true}));
    const auto& receivers = screen.dialog->tickReceivers();
    EXPECT_NE(std::find(receivers.begin(), receivers.end(), &field), receivers.end());
}

}  // namespace
}  // namespace korvel
