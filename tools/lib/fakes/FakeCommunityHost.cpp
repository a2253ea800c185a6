/*
 * Keeps no state: pointers come back null, the country is always 0xFFFF and its code empty, and
 * messages can't be sent. Only postJob has an effect, because it calls the job before it returns.
 */
#include "fakes/FakeCommunityHost.h"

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

UIDialog* FakeCommunityHost::createCountryChooser() {
    return nullptr;
}

FavouritesDB* FakeCommunityHost::favourites() {
    return nullptr;
}

void FakeCommunityHost::postJob(WorkerJob job) {
    // Lives only for this call, and the job gets it by reference since an atomic can't be copied,
    // so the job must not hold on to it.
    const std::atomic<bool> running{false};
    job(running);
}

UIDialog* FakeCommunityHost::createCategoryList(int32_t /*categoryId*/) {
    return nullptr;
}

void FakeCommunityHost::setDownloadPane(UIDialog* /*pane*/) {}

void FakeCommunityHost::showAccountMenu() {}

bool FakeCommunityHost::canSendMessages() {
    return false;
}

void FakeCommunityHost::shareCategory(uint32_t /*serverId*/, const std::string& /*name*/, uint32_t /*expires*/) {}

}  // namespace korvel::test
