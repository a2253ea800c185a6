/*
 * Keeps the installed POI host that setPoiHost sets and poiHost hands back.
 */
#include "screens/poi/PoiHost.h"

#include "core/hosts/InstalledHost.h"

namespace korvel {

namespace {

InstalledHost<PoiHost> installed("POI");

}  // namespace

PoiHost& poiHost() {
    return installed.get();
}

void setPoiHost(PoiHost* host) {
    installed.set(host);
}

}  // namespace korvel
