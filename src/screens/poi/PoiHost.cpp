#include "screens/poi/PoiHost.h"

namespace korvel {

namespace {
PoiHost defaultHost;
PoiHost* installed = &defaultHost;
}  // namespace

PoiHost& poiHost() {
    return *installed;
}

void setPoiHost(PoiHost* host) {
    installed = host != nullptr ? host : &defaultHost;
}

}  // namespace korvel
