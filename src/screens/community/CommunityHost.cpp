#include "screens/community/CommunityHost.h"

namespace korvel {

namespace {
CommunityHost defaultHost;
CommunityHost* installed = &defaultHost;
}  // namespace

CommunityHost& communityHost() {
    return *installed;
}

void setCommunityHost(CommunityHost* host) {
    installed = host != nullptr ? host : &defaultHost;
}

}  // namespace korvel
