/*
 * Builds the online services from one base address, or leaves all their pointers null when the
 * setup is offline. The update manager is made first because the store and voice clients receive
 * its pointer.
 */
#include "content/OnlineContent.h"

namespace korvel {

namespace {

constexpr const char* kUpdateListName = "updatebasket.xml";

}  // namespace

OnlineContent::OnlineContent(OnlineContentSetup setup, std::unique_ptr<UpdateHost> host,
                             platform::MessageSink* mainWindow)
    : setup_(std::move(setup)), host_(std::move(host)), events_(mainWindow) {
    if (!setup_.base.online()) {
        return;
    }
    const ServiceAddresses addresses = setup_.base.addresses();
    // The request is taken from setup_, not from the moved-from parameter: the voice client keeps
    // this pointer, and setup_, declared first, is destroyed last.
    manager_ = std::make_unique<UpdateManager>(addresses.updates, kUpdateListName, &setup_.request, *host_, folders_,
                                               mainWindow);
    manager_->setFolders(setup_.dataFolder, setup_.userFolder);
    store_ = std::make_unique<StoreClient>(manager_.get(), &setup_.request, &events_);
    store_->setServiceAddresses(addresses.catalogue, addresses.productLists, setup_.channel);
    voices_ = std::make_unique<NetVoiceClient>(manager_.get(), &setup_.request, addresses.voices, setup_.iconFolder);
    search_ = std::make_unique<SearchProviderClient>(addresses.search, &setup_.request);
}

}  // namespace korvel
