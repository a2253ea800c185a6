/*
 * Registers the application's community host on construction and sets it to null on destruction,
 * without restoring an earlier one.
 */
#include "main/ProgramCommunity.h"

#include "app/Application.h"
#include "screens/community/CommunityHost.h"

namespace korvel {

ProgramCommunity::ProgramCommunity(Application& app) {
    setCommunityHost(&app.community());
}

ProgramCommunity::~ProgramCommunity() {
    setCommunityHost(nullptr);
}

}  // namespace korvel
