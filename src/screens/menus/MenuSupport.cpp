/*
 * Builds the item tables of the menus, fetches their texts and handles the questions they ask. A
 * question starts in askWithCommand, which puts an OptionPane on the stack with answerAsCommand as
 * its answer function. The answer then reaches the top dialog's handleCommand, where closeQuestion
 * turns it back into the question that was pending.
 */
#include "screens/menus/MenuSupport.h"

#include "core/Publications.h"
#include "core/text/LanguageTable.h"
#include "screens/menus/MenuHost.h"
#include "storage/SettingsStore.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"
#include "ui/grid/IconGridButton.h"
#include "ui/panes/OptionPane.h"

#include <cstdlib>

namespace korvel {
namespace {

constexpr int kLanguageTable = 6;

// A result of 0 is dropped here, so it never reaches handleCommand as a command.
void answerAsCommand(UIDialog* top, int result) {
    if (top != nullptr && result != 0) top->handleCommand(result);
}

}  // namespace

GridMenuItem menuItem(const char* icon, int command, int screenId, int screenMode) {
    GridMenuItem entry;
    entry.iconName = icon;
    entry.commandId = command;
    entry.cellFactory = &IconGridButton::create;
    entry.screenId = screenId;
    entry.screenMode = screenMode;
    return entry;
}

GridMenuTable menuTable(int32_t title, std::initializer_list<uint16_t> iconSizes,
                        std::initializer_list<GridMenuItem> items) {
    GridMenuTable table;
    // Every menu here has the same soft keys: back (79 wide, 80 narrow) and map (68, 84).
    table.header.title = title;
    table.header.leftCaptionWide = 79;
    table.header.leftCaptionNarrow = 80;
    table.header.rightCaptionWide = 68;
    table.header.rightCaptionNarrow = 84;
    table.header.iconSizes.assign(iconSizes.begin(), iconSizes.end());
    for (const GridMenuItem& item : items) table.items.push_back(item);
    table.items.push_back(GridMenuItem{});
    return table;
}

std::string menuText(int number) {
    return getString(number, kLanguageTable);
}

std::string applicationNameOrMissing(MenuHost& host) {
    std::string name = host.editionName();
    return name.empty() ? "????" : name;
}

namespace {

// A stored whole number; false when the key is missing or holds other text.
bool storedNumber(const char* key, long& value) {
    // Without a settings store the key counts as missing, so homeDefined answers false.
    const std::optional<std::string> text =
        published().settings != nullptr ? published().settings->find(key) : std::nullopt;
    if (!text || text->empty()) return false;
    char* end = nullptr;
    value = std::strtol(text->c_str(), &end, 10);
    // The whole text must be used up: "12" is accepted, while "12a" stops at the "a" and is
    // refused. The value is written even then, so callers must check the result first.
    return end != nullptr && *end == '\0';
}

}  // namespace

bool homeDefined() {
    long x = 0;
    long y = 0;
    return storedNumber("HomeX", x) && storedNumber("HomeY", y) && (x != 0 || y != 0);
}

bool showDialog(DialogStack& stack, UIDialog* dialog) {
    if (dialog == nullptr) return false;
    if (stack.locked) {
        // The caller has already given the dialog away, so it is deleted here rather than leaked;
        // its pointer must not be used after a false result.
        delete dialog;
        return false;
    }
    stack.show(dialog);
    return true;
}

int closeQuestion(int code, int32_t& pending) {
    if (code != ENKey_Yes && code != ENKey_No && code != ENKey_Cancel) return -1;
    // Read before the reset: with 1 pending, Yes returns 1 and a second Yes returns 0.
    const int confirmed = code == ENKey_Yes ? pending : 0;
    pending = 0;
    return confirmed;
}

void askWithCommand(DialogStack& stack, int buttonSet, int messageId, std::initializer_list<FormatArg> args) {
    showDialog(stack, new OptionPane(stack, buttonSet, messageId, answerAsCommand, args));
}

void askWithCommand(DialogStack& stack, int buttonSet, const std::string& format,
                    std::initializer_list<FormatArg> args) {
    showDialog(stack, new OptionPane(stack, buttonSet, format.c_str(), answerAsCommand, args));
}

}  // namespace korvel
