#include "app/AppInfoHost.h"

#include "app/AppSettings.h"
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

bool switchedOn(const Application& app, const char* key) {
    return settingText(app, key) == "true";
}

void storeSwitch(Application& app, const char* key, bool on) {
    storeSetting(app, key, on ? "true" : "false");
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
    return switchedOn(app_, LegalInfoDialog::kSetting);
}

void AppInfoHost::setLegalNoticeShown(bool shown) {
    storeSwitch(app_, LegalInfoDialog::kSetting, shown);
}

bool AppInfoHost::trackLoggingAllowed() {
    const std::string allowed = settingText(app_, LogRecordInfoDialog::kAllowedSetting);
    if (allowed.empty()) {
        setTrackLoggingAllowed(true);
        return true;
    }
    return foldedCompare(allowed, "true") == 0;
}

void AppInfoHost::setTrackLoggingAllowed(bool allowed) {
    storeSwitch(app_, LogRecordInfoDialog::kAllowedSetting, allowed);
}

void AppInfoHost::trackLoggingAnswered() {
    storeSwitch(app_, LogRecordInfoDialog::kShowSetting, false);
}

bool AppInfoHost::screensaverOn() {
    return switchedOn(app_, "Screensaver");
}

std::string AppInfoHost::screensaverIdleTime() {
    return settingText(app_, "ScreensaverIdleTime");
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
    return switchedOn(app_, PrivacyStatementDialog::kSetting);
}

void AppInfoHost::setPrivacyStatementShown(bool shown) {
    storeSwitch(app_, PrivacyStatementDialog::kSetting, shown);
}

std::string AppInfoHost::privacyAddress() {
    return customText(kWebAddressEntry);
}

bool AppInfoHost::rightToLeft() {
    return uiHost().rightToLeft();
}

}  // namespace korvel
