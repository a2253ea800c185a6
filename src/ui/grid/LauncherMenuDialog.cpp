#include "ui/grid/LauncherMenuDialog.h"

#include "ui/StackHost.h"

namespace korvel {

LauncherItems::LauncherItems(const std::vector<std::string>& programs) {
    for (const std::string& name : programs) {
        if (ExternalLauncher::safeName(name)) names.push_back(name);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        GridMenuItem item;
        item.iconName = names[i].c_str();
        item.commandId = int32_t(i);
        item.secondString = int32_t(i);
        item.cellFactory = &IconGridButton::create;
        table.items.push_back(item);
    }
    // The list ends at an entry without a cell factory.
    table.items.push_back(GridMenuItem{});
    // The soft keys of every menu: Back, and Map to return to the map.
    table.header = GridMenuHeader{0, 79, 80, 68, 84, {24, 32, 48, 64, 96, 128}};
}

void LauncherItems::resetItems() {
    table.items.clear();
    table.header = GridMenuHeader{};
    names.clear();
    table.items.push_back(GridMenuItem{});
}

LauncherMenuDialog::LauncherMenuDialog(StackHost& host, int gridParameter)
    : LauncherItems(host.externalPrograms()),
      GridMenuDialog(&table, nullptr, gridParameter),
      host_(host),
      launcher_(host.programFolder(), names) {
    // The programs' names are their captions.
    for (size_t i = 0; i < names.size(); ++i) setItemCaption("%s", int(i), {names[i]});
}

LauncherMenuDialog::~LauncherMenuDialog() {
    // The grid's cells name the items: they go before the items do.
    removeAllChildren();
    grid()->clearCells();
    resetItems();
}

bool LauncherMenuDialog::activateItem(int commandId) {
    return launchConfiguredApp(commandId);
}

bool LauncherMenuDialog::launchConfiguredApp(int index) {
    if (index < 0 || size_t(index) >= names.size()) return false;
    return launchFile(names[size_t(index)]);
}

bool LauncherMenuDialog::launchFile(const std::string& name) {
    if (launcher_.classify(name) == ExternalLauncher::Kind::None) return false;
    host_.setPenInputHold(true);
    return host_.launchProgram(ExternalLauncher::buildPath(launcher_.folder(), name));
}

}  // namespace korvel
