// The one web-service base address all online services share (the device
// profile's "Services.BaseUrl") and the service addresses below it. Without
// a usable base the program is offline: no request is sent at all.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

struct ServiceAddresses {
    // The update list ("/updates/"), the voice list ("/updates/voices/"), the
    // product lists ("/updates"), the catalogue ("/otastore") and the search
    // providers (the base itself).
    std::string updates;
    std::string voices;
    std::string productLists;
    std::string catalogue;
    std::string search;
    // The feeds of the favourites' dynamic groups: points of interest of
    // Portugal ("/feeds/poi/PRT") and Brazil ("/feeds/poi/BRA"), and
    // traffic, one service per country ("/feeds/traffic/%s" with the
    // country's alpha-3 code).
    std::string portugalFeed;
    std::string brazilFeed;
    std::string trafficFeeds;
};

struct ServiceBase {
    // The base without trailing "/"; empty when offline.
    std::string address;
    // Why a configured address is not used ("" when it is, or none is set).
    std::string refusal;

    bool online() const { return !address.empty(); }
    ServiceAddresses addresses() const;
};

// Reads the configured base: empty is offline; "https://HOST..." is used;
// "http://" only for a loopback host (127.x.x.x, "localhost", "[::1]"), since
// nothing else may see the requests unencrypted; anything else is refused.
ServiceBase readServiceBase(std::string_view configured);

}  // namespace korvel
