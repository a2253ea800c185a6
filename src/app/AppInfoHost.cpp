#include "app/AppInfoHost.h"

#include "app/AppSettings.h"
#include "app/AppStartUp.h"
#include "app/AppToolkitEnvironment.h"
#include "app/Application.h"
#include "core/events/AppEvents.h"
#include "core/text/TextFold.h"
#include "screens/info/LegalInfoDialog.h"
#include "screens/info/LogRecordInfoDialog.h"
#include "screens/start/PrivacyStatementDialog.h"

namespace korvel {
namespace {

// Entries of the customisation table.
constexpr int kEditionNameEntry = 3;
constexpr int kEditionSubtitleEntry = 4;
constexpr int kWebAddressEntry = 10;

std::string customText(Application& app, int entry) {
    std::string text;
    return app.toolkit().customisationText(entry, text) ? text : std::string();
}

bool switchedOn(const Application& app, const char* key) {
    return settingText(app, key) == "true";
}

void storeSwitch(Application& app, const char* key, bool on) {
    storeSetting(app, key, on ? "true" : "false");
}

}  // namespace

std::string AppInfoHost::applicationName() {
    return app_.toolkit().applicationName();
}

std::string AppInfoHost::editionName() {
    return customText(app_, kEditionNameEntry);
}

std::string AppInfoHost::editionSubtitle() {
    return customText(app_, kEditionSubtitleEntry);
}

std::string AppInfoHost::versionNote() {
    std::string note;
    return app_.toolkit().oemValue("AdditionalStrings", "VersionInfoDialog", "OEMInfo", note) ? note : std::string();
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
    if (app_.platform().sysWatch) app_.platform().sysWatch->stop();
}

void AppInfoHost::closeMainWindow() {
    app_.destroyMainWindow();
}

bool AppInfoHost::startupFailed() {
    return app_.startUp().bootFailed;
}

std::string AppInfoHost::dataPath() {
    return app_.environment().rootFolder;
}

bool AppInfoHost::privacyStatementShown() {
    return switchedOn(app_, PrivacyStatementDialog::kSetting);
}

void AppInfoHost::setPrivacyStatementShown(bool shown) {
    storeSwitch(app_, PrivacyStatementDialog::kSetting, shown);
}

std::string AppInfoHost::privacyAddress() {
    return customText(app_, kWebAddressEntry);
}

bool AppInfoHost::rightToLeft() {
    return app_.toolkit().rightToLeft();
}

}  // namespace korvel
