// What the community screens ask of the program they run in: the community
// client, the country the list is for and its code for the service, the
// favourites list of a downloaded category, the main and account menus at
// the end of a registration, and sharing a category by a text message. The
// program installs its host at start and implements every hook.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

class CommunityClient;
class UIDialog;

class CommunityHost {
public:
    virtual ~CommunityHost() = default;
    virtual CommunityClient* client() = 0;
    // The map registry's current country.
    virtual uint16_t currentCountry() = 0;
    // The alpha-3 code of the map that covers the country: "???" when that
    // map names no code, "" when no map covers the country.
    virtual std::string countryCode(uint16_t country) = 0;
    // The favourites list of a local category; null when there is none.
    virtual UIDialog* createCategoryList(int32_t categoryId) = 0;
    // Closes every dialog above the root and shows the main menu, then the
    // account menu over it.
    virtual void showAccountMenu() = 0;
    // Whether text messages can be sent at all.
    virtual bool canSendMessages() = 0;
    // Opens the text message that shares a published category (expires: the
    // end of a temporary publication, 0 for a lasting one).
    virtual void shareCategory(uint32_t serverId, const std::string& name, uint32_t expires) = 0;
};

// The installed host; asking for it while none is installed aborts.
CommunityHost& communityHost();
// Installs a host (not owned); null removes it.
void setCommunityHost(CommunityHost* host);

}  // namespace korvel
