#include "screens/community/CommunityHost.h"

#include "core/hosts/InstalledHost.h"

namespace korvel {

namespace {

InstalledHost<CommunityHost> installed("community");

}  // namespace

CommunityHost& communityHost() {
    return installed.get();
}

void setCommunityHost(CommunityHost* host) {
    installed.set(host);
}

}  // namespace korvel
