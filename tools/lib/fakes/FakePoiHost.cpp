/*
 * Answers lookups with null pointers or value-initialised objects and denies the phone, message,
 * web and e-mail abilities. The matching actions discard their arguments, so a test that wants to
 * see a call or a web page overrides the action as well as its ability check.
 */
#include "fakes/FakePoiHost.h"

namespace korvel::test {

MapPoint FakePoiHost::poiReference() {
    return {};
}

const PoiIconTable* FakePoiHost::poiIcons() {
    return nullptr;
}

PoiVisibilityStore* FakePoiHost::poiVisibility() {
    return nullptr;
}

void FakePoiHost::poiVisibilityChanged(bool /*groups*/) {}

MapEntry* FakePoiHost::searchMap(uint16_t /*countryId*/) {
    return nullptr;
}

SearchProviderClient* FakePoiHost::onlineSearch() {
    return nullptr;
}

OnlineProviderChoice FakePoiHost::chosenProvider() {
    return {};
}

// The choice is dropped, so chosenProvider still returns a value-initialised provider afterwards.
void FakePoiHost::chooseProvider(const OnlineProviderChoice& /*provider*/) {}

bool FakePoiHost::canCall() {
    return false;
}

bool FakePoiHost::canSendSms() {
    return false;
}

bool FakePoiHost::canOpenWebPages() {
    return false;
}

bool FakePoiHost::canWriteEmail() {
    return false;
}

void FakePoiHost::call(const std::string& /*number*/) {}

void FakePoiHost::sendLocation(const std::string& /*name*/, MapPoint /*position*/) {}

void FakePoiHost::openWebPage(const std::string& /*url*/) {}

void FakePoiHost::writeEmail(const std::string& /*address*/) {}

}  // namespace korvel::test
