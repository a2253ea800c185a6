// Drives the dialog stack the way a user does, for the program's scripts:
// taps, drags, keys, typed text, commands, list rows, a printout of the top
// dialog and a picture of the screen. Every input reaches the stack as live
// input, and the stack repaints after each.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class DialogStack;
class MenuHost;
class UIDialog;

class ScreenDriver {
public:
    // The menu host makes a walked menu again when choosing an item closed it.
    ScreenDriver(DialogStack& stack, MenuHost& menus) : stack_(stack), menus_(menus) {}

    void tap(int x, int y);
    // The pen pressed, moved and released at a point: a script's drag
    // spreads its moves over time, as a hand does.
    void press(int x, int y);
    void move(int x, int y);
    void release(int x, int y);
    // A key of the program's key map by name (up, down, left, right, enter,
    // back, menu, zoomin, zoomout, or one letter or digit); false for an
    // unknown name.
    bool key(std::string_view name);
    static int keyCode(std::string_view name);
    // Each character of the UTF-8 text as a key press and release.
    void type(std::string_view text);
    // A command number sent to the top dialog as its key or button would
    // send it; on a grid menu showing an item of that command, the item is chosen.
    bool command(int id);
    // Taps the first visible list row whose title starts with the text;
    // false when there is none.
    bool row(std::string_view titleStart);
    // Whether a visible list row's title starts with the text (and its
    // subtitle with the second one).
    bool hasRow(std::string_view titleStart, std::string_view subtitleStart = {}) const;
    // The top dialog's class name, "" when the stack is empty.
    std::string topDialogName() const;
    // The text of the top dialog's header bar; empty for a dialog without one.
    std::string topDialogTitle() const;
    // The key set the open on-screen keyboard shows: "letters", "qwerty",
    // "phone", "digits", "symbols", "extended", "coordinates", "numeric";
    // "closed" when the top dialog's keyboard is not open.
    std::string keyboardLayout() const;
    // "dialog NAME", then one line `row "TITLE" "SUBTITLE"` per visible list
    // row (an editor field: label and value; a toggler: caption and choice)
    // and, for a dialog with NamedFields, one `field NAME "TEXT"` per field.
    std::vector<std::string> print() const;
    // Writes the current screen as a PNG; false when it cannot be written.
    bool shot(const std::string& path);
    // The RGB565 value of a pixel of the current screen; none outside it.
    std::optional<uint16_t> pixel(int x, int y);
    // One tick of the stack's 90 ms rhythm, then a repaint.
    void tick();
    // Chooses every item of the top grid menu, or activates every row of
    // the top list, once in order (the commands in `last` after all the
    // others), and tells for each what it changed: the class of the screen
    // then on top when another came up or the menu went, "shown" when the
    // menu's own texts changed, "stored" when only `storedState` changed,
    // else "nothing"; a hidden item is "hidden". The menu is back on top
    // after each (made again by its dialog id when it went), and `settle`
    // is called before each choice. The first line is "walk NAME".
    std::vector<std::string> walk(const std::function<std::string()>& storedState, const std::vector<int>& last,
                                  const std::function<void()>& settle);

private:
    struct VisibleRow {
        std::string title;
        std::string subtitle;
        int x = 0;
        int y = 0;
    };
    std::vector<VisibleRow> visibleRows() const;
    std::optional<VisibleRow> findRow(std::string_view titleStart, std::string_view subtitleStart = {}) const;
    void flush();
    // The stack from its root up, as dialog pointers.
    std::vector<UIDialog*> dialogs() const;
    // What choosing an item changed (see walk); the menu is on top again
    // afterwards, `walked` naming it.
    std::string effectOf(UIDialog*& walked, const std::function<void()>& choose,
                         const std::function<std::string()>& storedState);

    DialogStack& stack_;
    MenuHost& menus_;
};

}  // namespace korvel
