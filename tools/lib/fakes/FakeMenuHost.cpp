/*
 * Answers the menus as a program with no maps, traffic, online service, GPS ports or voices.
 * Yes-or-no hooks are false, lists are empty and pointers are null, so the answers fit together:
 * no map is counted and no country has one. Commands drop their arguments and leave those answers
 * as they were. Only mapTemplates() leads to another object, a member of this host.
 */
#include "fakes/FakeMenuHost.h"

namespace korvel::test {

// A program without screens to open.
UIDialog* FakeMenuHost::createScreen(int /*dialogId*/, int /*mode*/) {
    return nullptr;
}

// Owned by this host, so the reference is valid only as long as the host is.
MapTemplatesHost& FakeMenuHost::mapTemplates() {
    return templates;
}

int FakeMenuHost::availableMapCount() {
    return 0;
}

bool FakeMenuHost::hasMapOfCountry(int /*countryCode*/) {
    return false;
}

bool FakeMenuHost::profileOption(std::string_view /*key*/) {
    return false;
}

bool FakeMenuHost::unattendedDemo() {
    return false;
}

// The same empty text for every dictionary and key, so a caller must have its own default.
std::string FakeMenuHost::configText(std::string_view /*dictionary*/, std::string_view /*key*/) {
    return {};
}

bool FakeMenuHost::appearanceOption(const char* /*key*/) {
    return false;
}

bool FakeMenuHost::trafficFeature() {
    return false;
}

bool FakeMenuHost::trafficOffered() {
    return false;
}

bool FakeMenuHost::trafficOn() {
    return false;
}

bool FakeMenuHost::onlineAvailable() {
    return false;
}

// Never true, even right after refreshTraffic(), so code that waits for the job to end goes on at
// once.
bool FakeMenuHost::trafficJobRunning() {
    return false;
}

void FakeMenuHost::refreshTraffic(bool /*requestNow*/) {}

RouteMenuState FakeMenuHost::routeState() {
    return {};
}

// Null here and for the road blocks, so routing menus must check both before use.
RouteFinder* FakeMenuHost::routeFinder() {
    return nullptr;
}

RoadBlockPort* FakeMenuHost::roadBlocks() {
    return nullptr;
}

void FakeMenuHost::showManeuver(const RouteSegment* /*segment*/) {}

UIDialog* FakeMenuHost::createTrafficDetails(const TrafficEvent& /*event*/) {
    return nullptr;
}

bool FakeMenuHost::trafficDisplayBlocksAvoiding() {
    return false;
}

// Both coordinates are 2147483647, the largest signed 32-bit value, not the default point.
UIPoint FakeMenuHost::mapCentre() {
    return {0x7fffffff, 0x7fffffff};
}

void FakeMenuHost::cancelRoute() {}

void FakeMenuHost::saveFavouriteAt(UIPoint /*position*/) {}

// Not 0 as in the other numeric answers: -1 is a value of its own, and stopItinerary() doesn't
// change it.
int FakeMenuHost::itineraryState() {
    return -1;
}

std::string FakeMenuHost::itineraryName() {
    return {};
}

void FakeMenuHost::onResumeItineraryAnswer(int /*result*/) {}

void FakeMenuHost::stopItinerary() {}

void FakeMenuHost::navigateHome() {}

void FakeMenuHost::setHome(UIPoint /*position*/) {}

// Stays 0 after setMacroRecording(true).
uint32_t FakeMenuHost::macroState() {
    return 0;
}

bool FakeMenuHost::hasCommunityClient() {
    return false;
}

// Agrees with hasCommunityClient(): without a client there are no credentials either. A test that
// overrides one should look at the other.
bool FakeMenuHost::communityHasCredentials() {
    return false;
}

void FakeMenuHost::uploadTrackLogs() {}

void FakeMenuHost::quit() {}

std::string FakeMenuHost::editionName() {
    return "";
}

std::string FakeMenuHost::menuTitle() {
    return "";
}

bool FakeMenuHost::hasExternalPrograms() {
    return false;
}

void FakeMenuHost::setMacroRecording(bool /*on*/) {}

void FakeMenuHost::returnToMap() {}

void FakeMenuHost::refreshMapScreen() {}

void FakeMenuHost::showRestartMessage(const std::string& /*reason*/) {}

bool FakeMenuHost::hasSoundOutput() {
    return false;
}

bool FakeMenuHost::hasScreensaver() {
    return false;
}

bool FakeMenuHost::canSetBacklight() {
    return false;
}

int FakeMenuHost::deviceClass() {
    return 0;
}

// Empty, as are the baud rates, so a caller must not take the first element unchecked.
std::vector<GpsPortChoice> FakeMenuHost::gpsPorts() {
    return {};
}

std::vector<uint32_t> FakeMenuHost::gpsBaudRates() {
    return {};
}

// Independent of setGpsEnabled() and reopenGps(), which keep nothing.
bool FakeMenuHost::gpsEnabled() {
    return false;
}

void FakeMenuHost::applyLightMode() {}

void FakeMenuHost::reloadKeyboardMode() {}

void FakeMenuHost::refreshGuidance() {}

void FakeMenuHost::readLaneAssistant() {}

void FakeMenuHost::setAdventureMode(bool /*on*/) {}

// Still false after setAdventureMode(true); a test of the switch overrides both hooks.
bool FakeMenuHost::adventureMode() {
    return false;
}

void FakeMenuHost::applyRouteSettings() {}

void FakeMenuHost::loadCurrentCountryAlerts() {}

void FakeMenuHost::setTraffic(bool /*on*/, int32_t /*periodSeconds*/) {}

void FakeMenuHost::reopenGps(int32_t /*port*/, uint32_t /*baud*/) {}

void FakeMenuHost::setGpsEnabled(bool /*on*/) {}

void FakeMenuHost::formatClock() {}

void FakeMenuHost::setScreensaver(bool /*on*/) {}

bool FakeMenuHost::alertStoreReady() {
    return false;
}

std::string FakeMenuHost::speedcamsFolder() {
    return {};
}

// The callback is discarded without being called, and false says that no choice will come. Code
// that continues only in the callback therefore stops here.
bool FakeMenuHost::chooseAlertFile(std::function<void(const std::string&)> /*onChosen*/) {
    return false;
}

void FakeMenuHost::importAlertFile(const std::string& /*path*/) {}

std::vector<VoiceChoice> FakeMenuHost::voices() {
    return {};
}

// Empty to match the empty voice list, and still empty after selectVoiceFile(), which refuses
// every name.
std::string FakeMenuHost::currentVoice() {
    return {};
}

bool FakeMenuHost::selectVoiceFile(const std::string& /*fileName*/) {
    return false;
}

// Reports failure, so a language change under test takes the path for missing tables unless this
// is overridden.
bool FakeMenuHost::loadLanguageTables() {
    return false;
}

void FakeMenuHost::playVoiceSample(const std::string& /*fileName*/) {}

void FakeMenuHost::stopSound() {}

void FakeMenuHost::openStoreProduct(uint32_t /*productId*/) {}

// Returns with nothing reset, so a test can walk through the dialog and find its settings as
// before.
void FakeMenuHost::resetSettings() {}

void FakeMenuHost::resetStartupNotices(bool /*again*/) {}

void FakeMenuHost::suspendDevice() {}

}  // namespace korvel::test
