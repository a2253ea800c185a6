/*
 * Supplies the callbacks that create an event notice and update it later; the updates do nothing
 * for a dialog of another class.
 */
#include "main/ProgramNotices.h"

#include "app/Application.h"
#include "app/BootServices.h"
#include "screens/info/AppEventDialog.h"

namespace korvel {

void fillEventNotice(BootServices& services, Application& app) {
    services.eventNotice.create = [&app](int kind) -> UIDialog* {
        DialogStack* stack = app.dialogStack();
        // Without a dialog stack there is nowhere to show a notice, so the caller gets null.
        if (stack == nullptr) return nullptr;
        return new AppEventDialog({app.info(), *stack}, kind, kind == AppEventDialog::kConnecting);
    };
    services.eventNotice.setEvent = [](UIDialog& dialog, int kind) {
        if (auto* notice = dynamic_cast<AppEventDialog*>(&dialog)) notice->setEvent(kind);
    };
    services.eventNotice.setText = [](UIDialog& dialog, int percent, const char* text) {
        auto* notice = dynamic_cast<AppEventDialog*>(&dialog);
        if (notice == nullptr) return;
        // No text keeps the one shown.
        const std::string kept = notice->progressText();
        // A negative percentage is passed on as 101, outside 0 to 100: -1 becomes 101, while 40
        // stays 40.
        notice->setText(percent < 0 ? 101u : uint32_t(percent), text != nullptr ? text : kept.c_str());
    };
}

}  // namespace korvel
