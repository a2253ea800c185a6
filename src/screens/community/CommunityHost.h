// What the community screens ask of the program they run in: the community
// client, the country the list is for and its code for the service, the
// country list that chooses another, the favourites store a download is
// imported into and the worker that imports it, the favourites list of a
// downloaded category, the pane that hears the transfers, the main and
// account menus at the end of a registration, and sharing a category by a
// text message. The application implements every hook and hands its host to
// the community screens it builds (CommunityContext).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace korvel {

class CommunityClient;
class DialogStack;
class FavouritesDB;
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
    // The program's list of the countries of its maps, owned by the caller;
    // the one picked becomes the current country. Null when there is none.
    virtual UIDialog* createCountryChooser() = 0;
    // The favourites store: which categories are on the device, and where a
    // download goes; null without one.
    virtual FavouritesDB* favourites() = 0;
    // Runs a job away from the user-interface thread (the import of a
    // download), with the flag that asks it to end early (the program quits).
    using WorkerJob = std::function<void(const std::atomic<bool>& stop)>;
    virtual void postJob(WorkerJob job) = 0;
    // The favourites list of a local category; null when there is none.
    virtual UIDialog* createCategoryList(int32_t categoryId) = 0;
    // The pane the application hands the transfer events to (a failed or
    // aborted connection); null hands them to none.
    virtual void setDownloadPane(UIDialog* pane) = 0;
    // Closes every dialog above the root and shows the main menu, then the
    // account menu over it.
    virtual void showAccountMenu() = 0;
    // Whether text messages can be sent at all.
    virtual bool canSendMessages() = 0;
    // Opens the text message that shares a published category (expires: the
    // end of a temporary publication, 0 for a lasting one).
    virtual void shareCategory(uint32_t serverId, const std::string& name, uint32_t expires) = 0;
};

// What a community screen is built with: the program's answers, and the
// stack the screen is shown on.
struct CommunityContext {
    CommunityHost& host;
    DialogStack& stack;
};

}  // namespace korvel
