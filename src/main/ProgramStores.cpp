#include "main/ProgramStores.h"

#include "app/AppPoiFavourites.h"
#include "app/AppTraffic.h"
#include "app/Application.h"
#include "app/BootThread.h"
#include "community/CommunityClient.h"
#include "content/ServiceAddress.h"
#include "core/io/FolderOperations.h"
#include "core/threading/ProgressJob.h"
#include "favourites/FavouritesBoot.h"
#include "screens/map/MapDialog.h"
#include "voice/VoiceEntry.h"
#include "voice/VoiceSystem.h"

#include <cctype>
#include <cstdio>

namespace korvel {

std::string dataMarkerFolder(const std::string& rootFolder) {
    const std::string folder = joinPath(rootFolder, "data");
    return pathExists(joinPath(folder, "korv.kvr")) ? folder : std::string();
}

namespace {

// The language of the feeds' texts: that of the voice in use.
std::string voiceLanguage(Application& app) {
    const VoiceEntry* voice = app.platform().voices ? app.platform().voices->languages().currentVoice() : nullptr;
    if (voice == nullptr || voice->ttsLanguage.size() < 2) {
        return "en";
    }
    std::string code = voice->ttsLanguage.substr(0, 2);
    for (char& c : code) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

// The dynamic groups' feeds of the configured web-service address, fetched
// by the store's own HTTP client and imported on the boot thread; the
// traffic feed's events go to the route finder. Offline there are none.
void addFeedServices(Application& app, FavouritesSetup& setup) {
    if (!app.online().trafficEvents) {
        app.online().trafficEvents = std::make_unique<AppTrafficEvents>(app);
    }
    setup.traffic = app.online().trafficEvents.get();
    const platform::PlatformProfile* profile = app.deviceProfile();
    const ServiceBase base =
        readServiceBase(profile != nullptr ? profile->text(CommunityClient::kServiceAddressKey) : std::string());
    if (!base.online()) {
        return;
    }
    const ServiceAddresses addresses = base.addresses();
    setup.http = std::make_unique<HttpClient>(app.mainWindow);
    setup.portugalServer = addresses.portugalFeed;
    setup.brazilServer = addresses.brazilFeed;
    setup.trafficServerPattern = addresses.trafficFeeds;
    setup.voiceLanguage = [&app] { return voiceLanguage(app); };
    setup.countryCode = [&app](int country) {
        const std::string code = app.maps().registry && country >= 0 && country <= 0xFFFF
                                     ? app.maps().registry->countryAlpha3(uint16_t(country))
                                     : std::string();
        return code.empty() ? std::string("???") : code;
    };
    // The traffic feed's import shows in the map screen's traffic column.
    setup.trafficImportView = [&app]() -> std::shared_ptr<ProgressJob> {
        auto* screen = dynamic_cast<MapDialog*>(app.screens().mapScreen);
        return screen != nullptr ? screen->trafficIcon().importView() : nullptr;
    };
    setup.postJob = [&app](std::function<void()> job) {
        if (!app.platform().bootThread ||
            !app.platform().bootThread->post([job](const std::atomic<bool>&) { job(); })) {
            job();
        }
    };
}

}  // namespace

void fillStoreCreators(BootServices& services, Application& app) {
    services.recents = [&app]() -> std::unique_ptr<RecentsDB> {
        RecentsDB::Options options;
        // The favourites store comes later in the boot; it is asked when a
        // destination is recorded.
        options.groupIdByName = [&app](std::string_view name) -> std::optional<uint32_t> {
            const int32_t id = app.stores().favourites ? app.stores().favourites->groupIdByName(name) : 0;
            return id > 0 ? std::optional<uint32_t>(uint32_t(id)) : std::nullopt;
        };
        return std::make_unique<RecentsDB>(app.stores().db(), std::move(options));
    };
    services.favourites = [&app]() -> std::unique_ptr<FavouritesDB> {
        // Over the database in use: the user's, or the demonstration's.
        if (app.stores().db() == nullptr) {
            return nullptr;
        }
        const AppEnvironment& environment = app.environment();
        FavouritesSetup setup = favouritesSetup(environment, dataMarkerFolder(environment.rootFolder));
        addFeedServices(app, setup);
        return createFavouritesStore(*app.stores().db(), std::move(setup));
    };
    // A new country in view brings its speed cameras.
    services.countryJob = [&app](uint16_t country, const std::atomic<bool>& /*stop*/) {
        if (app.stores().alerts) {
            app.stores().alerts->loadCountry(country);
            std::fprintf(stderr, "alerts: %zu speed-camera alerts of country %u loaded\n",
                         app.stores().alerts->loadedCount(), unsigned(country));
        }
    };
    services.poiVisibility = [&app]() {
        // The favourites store comes earlier in the boot.
        if (app.stores().favourites) {
            app.stores().poiFavourites = std::make_unique<AppPoiFavourites>(*app.stores().favourites);
        }
        PoiVisibilityStore::Services tables{&app.maps().poiTables, app.stores().poiFavourites.get(),
                                            &app.maps().poiIcons};
        return std::make_unique<PoiVisibilityStore>(app.stores().mainDb.get(), PoiVisibility::kGroups - 1,
                                                    PoiVisibility::kCategories - 1, tables);
    };
}

}  // namespace korvel
