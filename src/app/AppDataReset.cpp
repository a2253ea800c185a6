#include "app/AppDataReset.h"
#include "app/Application.h"

#include "core/events/AppEvents.h"
#include "ui/panes/OptionPane.h"

#include <cstdio>

namespace korvel {

namespace {

constexpr int kAnswerYes = 17;
constexpr char kDataResetWarning[] =
    "<font color=\"FF8040\">*** WARNING : ***<br><br>ALL DATA WILL BE LOST!<br><br>Continue ?</font><br>";

}  // namespace

void AppDataReset::onResetAllData() {
    DialogStack* stack = app_.dialogStack();
    if (!confirmed_) {
        confirmed_ = true;
        if (stack == nullptr) {
            return;
        }
        std::lock_guard<platform::RecursiveLock> guard(app_.applicationLock());
        // The warning carries the restart line under its text.
        stack->show(new OptionPane(*stack, 2, "<b><font color=\"ff0000\">%s</font></b><br>( Please restart %s )",
                                   [this](UIDialog*, int answer) {
                                       if (answer == kAnswerYes) {
                                           app_.postAppEvent(kEventResetAllData, 0);
                                       } else {
                                           app_.destroyMainWindow();
                                       }
                                   },
                                   {kDataResetWarning, app_.environment().identity().applicationName}));
        return;
    }
    std::string path;
    if (app_.stores().mainDb) {
        path = app_.stores().mainDb->path();
        app_.stores().mainDb->close();
    }
    if (path.empty()) {
        path = app_.environment().databasePath;
    }
    if (!path.empty() && std::remove(path.c_str()) != 0) {
        std::fprintf(stderr, "reset: cannot delete %s\n", path.c_str());
    }
    app_.destroyMainWindow();
}

}  // namespace korvel
