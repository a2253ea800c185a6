#include "app/AppInfoHost.h"

#include "app/Application.h"
#include "core/events/AppEvents.h"
#include "core/text/TextFold.h"
#include "screens/info/LegalInfoDialog.h"
#include "screens/info/LogRecordInfoDialog.h"
#include "screens/start/PrivacyStatementDialog.h"
#include "ui/UiHost.h"

namespace korvel {
namespace {

// Entries of the customisation table.
constexpr int kEditionNameEntry = 3;
constexpr int kEditionSubtitleEntry = 4;
constexpr int kWebAddressEntry = 10;

std::string customText(int entry) {
    std::string text;
    return uiHost().customisationText(entry, text) ? text : std::string();
}

bool switchedOn(const char* key) {
    return uiHost().setting(key) == "true";
}

void storeSwitch(const char* key, bool on) {
    uiHost().setSetting(key, on ? "true" : "false");
}

}  // namespace

std::string AppInfoHost::applicationName() {
    return uiHost().applicationName();
}

std::string AppInfoHost::editionName() {
    return customText(kEditionNameEntry);
}

std::string AppInfoHost::editionSubtitle() {
    return customText(kEditionSubtitleEntry);
}

std::string AppInfoHost::versionNote() {
    std::string note;
    return uiHost().oemValue("AdditionalStrings", "VersionInfoDialog", "OEMInfo", note) ? note : std::string();
}

bool AppInfoHost::legalNoticeShown() {
    return switchedOn(LegalInfoDialog::kSetting);
}

void AppInfoHost::setLegalNoticeShown(bool shown) {
    storeSwitch(LegalInfoDialog::kSetting, shown);
}

bool AppInfoHost::trackLoggingAllowed() {
    const std::string allowed = uiHost().setting(LogRecordInfoDialog::kAllowedSetting);
    if (allowed.empty()) {
        setTrackLoggingAllowed(true);
        return true;
    }
    return foldedCompare(allowed, "true") == 0;
}

void AppInfoHost::setTrackLoggingAllowed(bool allowed) {
    storeSwitch(LogRecordInfoDialog::kAllowedSetting, allowed);
}

void AppInfoHost::trackLoggingAnswered() {
    storeSwitch(LogRecordInfoDialog::kShowSetting, false);
}

bool AppInfoHost::screensaverOn() {
    return switchedOn("Screensaver");
}

std::string AppInfoHost::screensaverIdleTime() {
    return uiHost().setting("ScreensaverIdleTime");
}

void AppInfoHost::abortConnection() {
    app_.postAppEvent(kEventAbortConnection);
}

void AppInfoHost::endCardWait() {
    uiHost().endCardWait();
}

void AppInfoHost::closeMainWindow() {
    uiHost().closeMainWindow();
}

std::string AppInfoHost::dataPath() {
    return uiHost().dataPath();
}

bool AppInfoHost::privacyStatementShown() {
    return switchedOn(PrivacyStatementDialog::kSetting);
}

void AppInfoHost::setPrivacyStatementShown(bool shown) {
    storeSwitch(PrivacyStatementDialog::kSetting, shown);
}

std::string AppInfoHost::privacyAddress() {
    return customText(kWebAddressEntry);
}

bool AppInfoHost::rightToLeft() {
    return uiHost().rightToLeft();
}

}  // namespace korvel
