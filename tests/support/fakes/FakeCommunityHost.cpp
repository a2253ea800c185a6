/*
 * Stands for a community without a client: queries answer null, false, empty text or the fixed
 * country 0xFFFF, and requests to show or share something are dropped without a record.
 */
#include "support/fakes/FakeCommunityHost.h"

namespace korvel::test {

CommunityClient* FakeCommunityHost::client() {
    return nullptr;
}

uint16_t FakeCommunityHost::currentCountry() {
    return 0xFFFF;
}

std::string FakeCommunityHost::countryCode(uint16_t /*country*/) {
    return {};
}

UIDialog* FakeCommunityHost::createCategoryList(int32_t /*categoryId*/) {
    return nullptr;
}

void FakeCommunityHost::showAccountMenu() {}

bool FakeCommunityHost::canSendMessages() {
    return false;
}

void FakeCommunityHost::shareCategory(uint32_t /*serverId*/, const std::string& /*name*/, uint32_t /*expires*/) {}

}  // namespace korvel::test
