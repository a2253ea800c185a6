#include "app/AppRestartMessage.h"

#include "app/AppPlatform.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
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
std::string customText(const PlatformWing& platform, uint32_t entry) {
    return platform.customisation != nullptr ? platform.customisation->getCustomText(entry)
                                             : std::string(CustomisationTable::kMissingText);
}

}  // namespace

void showRestartMessage(const RestartMessagePorts& ports, const std::string& reason) {
    DialogStack* stack = ports.screens.dialogStack.get();
    if (stack == nullptr) return;
    const std::string name = customText(ports.platform, kCustomAppName);
    const std::string support = customText(ports.platform, kSupportTextEntry);
    std::lock_guard<platform::RecursiveLock> guard(ports.ui.applicationLock());
    // The reason is shown as it stands, never used as a format.
    stack->show(new OptionPane(
        *stack, 1, "<b><font color=\"ff0000\">%s</font></b><br>Please restart %s<br>For assistance visit:<br>%s",
        [&program = ports.program](UIDialog*, int) { program.destroyMainWindow(); },
        {std::string(utf8Prefix(reason, kRestartReasonBytes)), name, support}));
}

}  // namespace korvel
