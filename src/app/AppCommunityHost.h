// What the community screens ask of the application: its community client,
// the map registry's country and the program's country list, the favourites
// store and the worker that imports a download, the favourites list of a
// category, the pane that hears the transfers, the account menu and the
// messaging. The application holds it and hands it to the community screens
// it builds.
#pragma once

#include "screens/community/CommunityHost.h"

namespace korvel {

class AppMenuHost;
class FavouritesHost;
class SearchHost;
struct MapsWing;
struct PlatformWing;
struct ScreensWing;
struct StoresWing;

// The community client and favourites store, the registry, the dialog
// stack and the download pane, the boot thread and the messaging, and the
// hosts of the country list, the favourites lists and the account menu.
struct CommunityHostPorts {
    const StoresWing& stores;
    const MapsWing& maps;
    ScreensWing& screens;
    const PlatformWing& platform;
    SearchHost& search;
    FavouritesHost& favourites;
    AppMenuHost& menus;
};

class AppCommunityHost : public CommunityHost {
public:
    explicit AppCommunityHost(const CommunityHostPorts& ports) : ports_(ports) {}
    AppCommunityHost(const AppCommunityHost&) = delete;
    AppCommunityHost& operator=(const AppCommunityHost&) = delete;

    CommunityClient* client() override;
    uint16_t currentCountry() override;
    std::string countryCode(uint16_t country) override;
    // The countries of the opened maps, as the address search lists them;
    // the one picked becomes the map registry's current country.
    UIDialog* createCountryChooser() override;
    FavouritesDB* favourites() override;
    // On the boot thread; without it (or while it cannot take the job) the
    // job runs here.
    void postJob(WorkerJob job) override;
    UIDialog* createCategoryList(int32_t categoryId) override;
    // The transfer events 71 to 78 go to the pane.
    void setDownloadPane(UIDialog* pane) override;
    void showAccountMenu() override;
    bool canSendMessages() override;
    void shareCategory(uint32_t serverId, const std::string& name, uint32_t expires) override;

private:
    CommunityHostPorts ports_;
};

}  // namespace korvel
