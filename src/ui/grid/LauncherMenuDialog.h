// The grid menu of the configured external programs: one item per program
// of the configuration, chosen by handing the program (or document) of the
// applications folder to the application to start (event 59) instead of
// opening a dialog.
#pragma once

#include "ui/grid/ExternalLauncher.h"
#include "ui/grid/GridMenuDialog.h"

#include <string>
#include <vector>

namespace korvel {

class StackHost;

// The table the launcher fills before its grid is built.
struct LauncherItems {
    // One item per program name that can be a file name, in the
    // configuration's order; the item's command is its position.
    explicit LauncherItems(const std::vector<std::string>& programs);
    // Frees the names and leaves one empty item.
    void resetItems();

    std::vector<std::string> names;
    GridMenuTable table;
};

class LauncherMenuDialog : private LauncherItems, public GridMenuDialog {
public:
    // Reads the programs and their folder from the host, which starts them.
    LauncherMenuDialog(StackHost& host, int gridParameter);
    ~LauncherMenuDialog() override;

    // Choosing an item starts its program.
    bool activateItem(int commandId) override;
    // Starts the program at that position; false when it is not there or
    // may not start.
    bool launchConfiguredApp(int index);
    // Holds the pen input and asks the application to start the file; false
    // when the file cannot start.
    bool launchFile(const std::string& name);

    const std::vector<std::string>& programs() const { return names; }

private:
    StackHost& host_;
    ExternalLauncher launcher_;
};

}  // namespace korvel
