// The commands the application offers from outside the screens: received
// location messages, notices, and the reset of all user data.
#include "app/Application.h"

#include "core/events/AppEvents.h"
#include "ui/panes/OptionPane.h"

#include <cstdio>

namespace korvel {

namespace {

// Both marks stop before the closing bracket, so a tag that carries attributes matches too.
constexpr char kLocationMark[] = "<kv><location";
constexpr char kCategoryMark[] = "<kv><category";
constexpr int kAnswerYes = 17;
constexpr char kDataResetWarning[] =
    "<font color=\"FF8040\">*** WARNING : ***<br><br>ALL DATA WILL BE LOST!<br><br>Continue ?</font><br>";

}  // namespace

// Works in two passes told apart by resetConfirmed. The first sets the flag and shows the warning:
// Yes posts kEventResetAllData, every other answer closes the main window. A call that finds the
// flag set deletes the database file and closes the window.
void Application::onResetAllData() {
    DialogStack* stack = dialogStack();
    if (!resetConfirmed) {
        resetConfirmed = true;
        if (stack == nullptr) {
            return;
        }
        std::lock_guard<platform::RecursiveLock> guard(applicationLock());
        // The warning carries the restart line under its text.
        stack->show(new OptionPane(*stack, 2, "<b><font color=\"ff0000\">%s</font></b><br>( Please restart %s )",
                                   [this](UIDialog*, int answer) {
                                       if (answer == kAnswerYes) {
                                           postAppEvent(kEventResetAllData, 0);
                                       } else {
                                           destroyMainWindow();
                                       }
                                   },
                                   {kDataResetWarning, environment.identity().applicationName}));
        return;
    }
    std::string path;
    // The path is read while the store is at hand, and the store is closed before its file is
    // removed. The configured path serves when there is no store or it names no file.
    if (stores.mainDb) {
        path = stores.mainDb->path();
        stores.mainDb->close();
    }
    if (path.empty()) {
        path = environment.databasePath;
    }
    // A failed deletion is only logged; the window is closed all the same.
    if (!path.empty() && std::remove(path.c_str()) != 0) {
        std::fprintf(stderr, "reset: cannot delete %s\n", path.c_str());
    }
    destroyMainWindow();
}

// True means that a dialog was shown for the message; in every other case nothing has been shown.
// The marks may stand anywhere in the text, and a text holding both counts as a location.
bool Application::onLocationMessage(const std::string& sender, const std::string& text, bool defer) {
    if (defer || !bootServices.receivedMessage) {
        return false;
    }
    const bool location = text.find(kLocationMark) != std::string::npos;
    if (!location && text.find(kCategoryMark) == std::string::npos) {
        return false;
    }
    DialogStack* stack = dialogStack();
    if (stack == nullptr) {
        return false;
    }
    std::lock_guard<platform::RecursiveLock> guard(applicationLock());
    UIDialog* dialog =
        bootServices.receivedMessage(*this, location ? kReceivedLocation : kReceivedCategory, sender, text);
    if (dialog == nullptr) {
        return false;
    }
    stack->show(dialog);
    return true;
}

}  // namespace korvel
