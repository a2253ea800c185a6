// The CommunityHost of a program without maps, route, screens or services: every
// hook answers neutrally and does nothing, and a posted job runs at once. A
// test derives from it and overrides the hooks whose behaviour it stubs.
#pragma once

#include "screens/community/CommunityHost.h"

namespace korvel::test {

class FakeCommunityHost : public CommunityHost {
public:
    CommunityClient* client() override;
    uint16_t currentCountry() override;
    std::string countryCode(uint16_t country) override;
    UIDialog* createCountryChooser() override;
    FavouritesDB* favourites() override;
    void postJob(WorkerJob job) override;
    UIDialog* createCategoryList(int32_t categoryId) override;
    void setDownloadPane(UIDialog* pane) override;
    void showAccountMenu() override;
    bool canSendMessages() override;
    void shareCategory(uint32_t serverId, const std::string& name, uint32_t expires) override;
};

}  // namespace korvel::test
