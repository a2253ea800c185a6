/*
 * Answers the information and start screens from the settings, the toolkit's texts and the
 * start-up's outcome, and passes their requests on to the program. The on/off settings are written
 * through storeSwitch() as "true" or "false" and mostly read back through switchedOn(). Nothing is
 * cached, so a screen gets each value as it stands at the moment of the call.
 */
#include "app/AppInfoHost.h"

#include "app/AppSettings.h"
#include "app/AppStartUp.h"
#include "app/AppToolkitEnvironment.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "core/config/AppEnvironment.h"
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

// The text counts only when the toolkit reports success; otherwise an empty string is returned,
// whatever the call left in the variable.
std::string customText(AppToolkitEnvironment& toolkit, int entry) {
    std::string text;
    return toolkit.customisationText(entry, text) ? text : std::string();
}

// An exact comparison: "True", "1" and an empty setting all count as off.
bool switchedOn(const StoresWing& stores, const char* key) {
    return settingText(stores, key) == "true";
}

void storeSwitch(StoresWing& stores, const char* key, bool on) {
    storeSetting(stores, key, on ? "true" : "false");
}

}  // namespace

std::string AppInfoHost::applicationName() {
    return ports_.toolkit.applicationName();
}

std::string AppInfoHost::editionName() {
    return customText(ports_.toolkit, kEditionNameEntry);
}

std::string AppInfoHost::editionSubtitle() {
    return customText(ports_.toolkit, kEditionSubtitleEntry);
}

std::string AppInfoHost::versionNote() {
    std::string note;
    return ports_.toolkit.oemValue("AdditionalStrings", "VersionInfoDialog", "OEMInfo", note) ? note : std::string();
}

bool AppInfoHost::legalNoticeShown() {
    return switchedOn(ports_.stores, LegalInfoDialog::kSetting);
}

void AppInfoHost::setLegalNoticeShown(bool shown) {
    storeSwitch(ports_.stores, LegalInfoDialog::kSetting, shown);
}

// An empty setting means allowed, and the first call stores that default, so asking can write to
// the settings.
bool AppInfoHost::trackLoggingAllowed() {
    const std::string allowed = settingText(ports_.stores, LogRecordInfoDialog::kAllowedSetting);
    if (allowed.empty()) {
        setTrackLoggingAllowed(true);
        return true;
    }
    // Folded, unlike the exact test in switchedOn(). Other texts, such as "0", mean not allowed.
    return foldedCompare(allowed, "true") == 0;
}

void AppInfoHost::setTrackLoggingAllowed(bool allowed) {
    storeSwitch(ports_.stores, LogRecordInfoDialog::kAllowedSetting, allowed);
}

// Turns off the notice's show setting for either answer; the permission itself is stored by
// setTrackLoggingAllowed().
void AppInfoHost::trackLoggingAnswered() {
    storeSwitch(ports_.stores, LogRecordInfoDialog::kShowSetting, false);
}

bool AppInfoHost::screensaverOn() {
    return switchedOn(ports_.stores, "Screensaver");
}

std::string AppInfoHost::screensaverIdleTime() {
    return settingText(ports_.stores, "ScreensaverIdleTime");
}

void AppInfoHost::abortConnection() {
    ports_.ui.postAppEvent(kEventAbortConnection);
}

void AppInfoHost::endCardWait() {
    if (ports_.platform.sysWatch) ports_.platform.sysWatch->stop();
}

void AppInfoHost::closeMainWindow() {
    ports_.program.destroyMainWindow();
}

bool AppInfoHost::startupFailed() {
    return ports_.startUp.bootFailed;
}

std::string AppInfoHost::dataPath() {
    return ports_.environment.rootFolder;
}

bool AppInfoHost::privacyStatementShown() {
    return switchedOn(ports_.stores, PrivacyStatementDialog::kSetting);
}

void AppInfoHost::setPrivacyStatementShown(bool shown) {
    storeSwitch(ports_.stores, PrivacyStatementDialog::kSetting, shown);
}

std::string AppInfoHost::privacyAddress() {
    return customText(ports_.toolkit, kWebAddressEntry);
}

bool AppInfoHost::rightToLeft() {
    return ports_.toolkit.rightToLeft();
}

}  // namespace korvel
