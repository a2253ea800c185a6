#include "app/AppRestartMessage.h"

#include "app/Application.h"
#include "core/config/AppEnvironment.h"
#include "core/text/Utf8Prefix.h"
#include "datafile/CustomisationTable.h"
#include "ui/DialogStack.h"
#include "ui/panes/OptionPane.h"

namespace korvel {

namespace {

// The customisation entry that names where the user finds help.
constexpr uint32_t kSupportTextEntry = 10;
constexpr size_t kRestartReasonBytes = 1023;

// A text of the customisation table; "????" when it is missing or empty.
std::string customText(const Application& app, uint32_t entry) {
    std::string text;
    if (app.platform().customisation == nullptr || !app.platform().customisation->getCustomString(entry, text) ||
        text.empty()) {
        return "????";
    }
    return text;
}

}  // namespace

void showRestartMessage(Application& app, const std::string& reason) {
    DialogStack* stack = app.dialogStack();
    if (stack == nullptr) return;
    const std::string name = customText(app, kCustomAppName);
    const std::string support = customText(app, kSupportTextEntry);
    std::lock_guard<platform::RecursiveLock> guard(app.applicationLock());
    // The reason is shown as it stands, never used as a format.
    stack->show(new OptionPane(
        *stack, 1, "<b><font color=\"ff0000\">%s</font></b><br>Please restart %s<br>For assistance visit:<br>%s",
        [&app](UIDialog*, int) { app.destroyMainWindow(); },
        {std::string(utf8Prefix(reason, kRestartReasonBytes)), name, support}));
}

}  // namespace korvel
