// The community screens in the program: their host over the application
// (its community client, the map registry's country, the favourites list of
// a category, the account menu and the messaging), installed for the life
// of this object.
#pragma once

#include "screens/community/CommunityHost.h"

namespace korvel {

class Application;

class ProgramCommunity : public CommunityHost {
public:
    explicit ProgramCommunity(Application& app);
    ~ProgramCommunity() override;
    ProgramCommunity(const ProgramCommunity&) = delete;
    ProgramCommunity& operator=(const ProgramCommunity&) = delete;

    CommunityClient* client() override;
    uint16_t currentCountry() override;
    std::string countryCode(uint16_t country) override;
    UIDialog* createCategoryList(int32_t categoryId) override;
    void showAccountMenu() override;
    bool canSendMessages() override;
    void shareCategory(uint32_t serverId, const std::string& name, uint32_t expires) override;

private:
    Application& app_;
};

}  // namespace korvel
