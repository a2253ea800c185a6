// The online content services of the program, made together at the boot
// from one web-service base address: the update engine, the content store
// client and the voice list client share the engine's HTTP client and job
// thread; the online search providers' client has its own. Without a base address the program is offline and none of
// them is made: every request answers "not possible" at once.
#pragma once

#include "content/NetVoiceClient.h"
#include "content/RequestParameters.h"
#include "content/SearchProviderClient.h"
#include "content/ServiceAddress.h"
#include "content/StoreClient.h"
#include "content/UpdateManager.h"
#include "core/io/FolderOperations.h"

#include <memory>
#include <string>

namespace korvel {

struct OnlineContentSetup {
    ServiceBase base;
    RequestParameters request;
    // Receives the installed files; "%r" of the lists.
    std::string dataFolder;
    // Holds the engine's own work folder.
    std::string userFolder;
    // Where flag and product icons are kept.
    std::string iconFolder;
    // The OEM's channel of the catalogue ("" for none).
    std::string channel;
};

class OnlineContent {
public:
    // The clients' events go to the main window (none: not posted).
    OnlineContent(OnlineContentSetup setup, std::unique_ptr<UpdateHost> host, platform::MessageSink* mainWindow);
    ~OnlineContent() = default;
    OnlineContent(const OnlineContent&) = delete;
    OnlineContent& operator=(const OnlineContent&) = delete;

    bool online() const { return manager_ != nullptr; }
    // Null when offline.
    UpdateManager* updateManager() { return manager_.get(); }
    StoreClient* storeClient() { return store_.get(); }
    NetVoiceClient* voiceClient() { return voices_.get(); }
    SearchProviderClient* searchProviders() { return search_.get(); }
    const std::string& iconFolder() const { return setup_.iconFolder; }
    const std::string& dataFolder() const { return setup_.dataFolder; }

private:
    OnlineContentSetup setup_;
    std::unique_ptr<UpdateHost> host_;
    AppEventPoster events_;
    FileSystemFolders folders_;
    // The clients borrow the engine's transport: they go first.
    std::unique_ptr<UpdateManager> manager_;
    std::unique_ptr<StoreClient> store_;
    std::unique_ptr<NetVoiceClient> voices_;
    std::unique_ptr<SearchProviderClient> search_;
};

}  // namespace korvel
