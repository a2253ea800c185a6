// The PoiHost of a program without maps, route, screens or services: every
// hook answers neutrally and does nothing. A test derives from it and
// overrides the hooks whose behaviour it stubs.
#pragma once

#include "screens/poi/PoiHost.h"

namespace korvel::test {

class FakePoiHost : public PoiHost {
public:
    MapPoint poiReference() override;
    const PoiIconTable* poiIcons() override;
    PoiVisibilityStore* poiVisibility() override;
    void poiVisibilityChanged(bool groups) override;
    MapEntry* searchMap(uint16_t countryId) override;
    SearchProviderClient* onlineSearch() override;
    OnlineProviderChoice chosenProvider() override;
    void chooseProvider(const OnlineProviderChoice& provider) override;
    bool canCall() override;
    bool canSendSms() override;
    bool canOpenWebPages() override;
    bool canWriteEmail() override;
    void call(const std::string& number) override;
    void sendLocation(const std::string& name, MapPoint position) override;
    void openWebPage(const std::string& url) override;
    void writeEmail(const std::string& address) override;
};

}  // namespace korvel::test
