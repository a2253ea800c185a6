/*
 * Resets all user data in two passes of onResetAllData, told apart by confirmed_. The first shows
 * the warning, and a Yes posts kEventResetAllData to bring on the second, which closes and deletes
 * the user database and ends the program.
 */
#include "app/AppDataReset.h"

#include "app/AppPlatform.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "core/config/AppEnvironment.h"
#include "core/events/AppEvents.h"
#include "ui/panes/OptionPane.h"

#include <cstdio>
#include <mutex>

namespace korvel {

namespace {

constexpr int kAnswerYes = 17;
constexpr char kDataResetWarning[] =
    "<font color=\"FF8040\">*** WARNING : ***<br><br>ALL DATA WILL BE LOST!<br><br>Continue ?</font><br>";

}  // namespace

void AppDataReset::onResetAllData() {
    DialogStack* stack = ports_.screens.dialogStack.get();
    if (!confirmed_) {
        confirmed_ = true;
        if (stack == nullptr) {
            return;
        }
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        // The warning carries the restart line under its text.
        stack->show(new OptionPane(*stack, 2, "<b><font color=\"ff0000\">%s</font></b><br>( Please restart %s )",
                                   [this](UIDialog*, int answer) {
                                       if (answer == kAnswerYes) {
                                           ports_.ui.postAppEvent(kEventResetAllData, 0);
                                       } else {
                                           // Any other answer ends the program too, but leaves the
                                           // database as it is.
                                           ports_.program.destroyMainWindow();
                                       }
                                   },
                                   {kDataResetWarning, ports_.environment.identity().applicationName}));
        return;
    }
    std::string path;
    if (ports_.stores.mainDb) {
        // Kept for the deletion below, which must wait until the database is closed.
        path = ports_.stores.mainDb->path();
        ports_.stores.mainDb->close();
    }
    // With no open database, or one without a path, the configured file is deleted instead.
    if (path.empty()) {
        path = ports_.environment.databasePath;
    }
    if (!path.empty() && std::remove(path.c_str()) != 0) {
        // A failed deletion is only logged; the program ends all the same.
        std::fprintf(stderr, "reset: cannot delete %s\n", path.c_str());
    }
    ports_.program.destroyMainWindow();
}

}  // namespace korvel
