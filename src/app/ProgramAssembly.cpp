#include "app/ProgramAssembly.h"

#include "app/AppPlatform.h"
#include "app/AppPoiFavourites.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "app/BootThread.h"
#include "community/CommunityClient.h"
#include "content/ServiceAddress.h"
#include "core/config/AppEnvironment.h"
#include "core/events/AppEvents.h"
#include "core/io/FolderOperations.h"
#include "core/threading/ProgressJob.h"
#include "favourites/FavouritesBoot.h"
#include "platform/PlatformProfile.h"
#include "screens/favourites/FavouritesCategoriesDialog.h"
#include "screens/favourites/FavouritesHost.h"
#include "screens/favourites/FavouritesListDialog.h"
#include "screens/info/AppEventDialog.h"
#include "screens/info/InfoHost.h"
#include "screens/map/MapDialog.h"
#include "screens/messages/ReceivedSMSDialog.h"
#include "screens/search/SearchResultItem.h"
#include "ui/StackHost.h"
#include "voice/VoiceEntry.h"
#include "voice/VoiceSettings.h"
#include "voice/VoiceSystem.h"

#include <cctype>
#include <cstdio>

namespace korvel {

namespace {

// The folder "data" of the installed data when it holds the data marker
// "korv.kvr" (the favourites' exchange files beside it convert once); empty otherwise.
std::string dataMarkerFolder(const std::string& rootFolder) {
    const std::string folder = joinPath(rootFolder, "data");
    return pathExists(joinPath(folder, "korv.kvr")) ? folder : std::string();
}

// The language of the feeds' texts: that of the voice in use.
std::string voiceLanguage(const PlatformWing& platform) {
    const VoiceEntry* voice = platform.voices ? platform.voices->languages().currentVoice() : nullptr;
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
void addFeedServices(const StoreCreatorPorts& ports, FavouritesSetup& setup) {
    if (!ports.online.trafficEvents) {
        ports.online.trafficEvents = ports.trafficEvents();
    }
    setup.traffic = ports.online.trafficEvents.get();
    const platform::PlatformProfile* profile = ports.program.deviceProfile();
    const ServiceBase base =
        readServiceBase(profile != nullptr ? profile->text(CommunityClient::kServiceAddressKey) : std::string());
    if (!base.online()) {
        return;
    }
    const ServiceAddresses addresses = base.addresses();
    setup.http = std::make_unique<HttpClient>(ports.mainWindow);
    setup.portugalServer = addresses.portugalFeed;
    setup.brazilServer = addresses.brazilFeed;
    setup.trafficServerPattern = addresses.trafficFeeds;
    setup.voiceLanguage = [&platform = ports.platform] { return voiceLanguage(platform); };
    setup.countryCode = [&maps = ports.maps](int country) {
        const std::string code = maps.registry && country >= 0 && country <= 0xFFFF
                                     ? maps.registry->countryAlpha3(uint16_t(country))
                                     : std::string();
        return code.empty() ? std::string("???") : code;
    };
    // The traffic feed's import shows in the map screen's traffic column.
    setup.trafficImportView = [&screens = ports.screens]() -> std::shared_ptr<ProgressJob> {
        auto* screen = dynamic_cast<MapDialog*>(screens.mapScreen);
        return screen != nullptr ? screen->trafficIcon().importView() : nullptr;
    };
    setup.postJob = [&platform = ports.platform](BootThread::Job job) {
        postOrRun(platform.bootThread.get(), std::move(job));
    };
}

}  // namespace

void fillStoreCreators(BootServices& services, const StoreCreatorPorts& ports) {
    services.recents = [&stores = ports.stores]() -> std::unique_ptr<RecentsDB> {
        RecentsDB::Options options;
        // The favourites store comes later in the boot; it is asked when a
        // destination is recorded.
        options.groupIdByName = [&stores](std::string_view name) -> std::optional<uint32_t> {
            const int32_t id = stores.favourites ? stores.favourites->groupIdByName(name) : 0;
            return id > 0 ? std::optional<uint32_t>(uint32_t(id)) : std::nullopt;
        };
        return std::make_unique<RecentsDB>(stores.db(), std::move(options));
    };
    services.favourites = [ports]() -> std::unique_ptr<FavouritesDB> {
        // Over the database in use: the user's, or the demonstration's.
        if (ports.stores.db() == nullptr) {
            return nullptr;
        }
        FavouritesSetup setup = favouritesSetup(ports.environment, dataMarkerFolder(ports.environment.rootFolder));
        addFeedServices(ports, setup);
        return createFavouritesStore(*ports.stores.db(), std::move(setup));
    };
    // A new country in view brings its speed cameras.
    services.countryJob = [&stores = ports.stores](uint16_t country, const std::atomic<bool>& /*stop*/) {
        if (stores.alerts) {
            stores.alerts->loadCountry(country);
            std::fprintf(stderr, "alerts: %zu speed-camera alerts of country %u loaded\n", stores.alerts->loadedCount(),
                         unsigned(country));
        }
    };
    services.poiVisibility = [&stores = ports.stores, &maps = ports.maps] {
        // The favourites store comes earlier in the boot.
        if (stores.favourites) {
            stores.poiFavourites = std::make_unique<AppPoiFavourites>(*stores.favourites);
        }
        PoiVisibilityStore::Services tables{&maps.poiTables, stores.poiFavourites.get(), &maps.poiIcons};
        return std::make_unique<PoiVisibilityStore>(stores.mainDb.get(), PoiVisibility::kGroups - 1,
                                                    PoiVisibility::kCategories - 1, tables);
    };
}

void fillMessageCreators(BootServices& services, const MessageCreatorPorts& ports) {
    services.receivedMessage = [ports](int kind, const std::string& sender, const std::string& text) -> UIDialog* {
        ReceivedMessageServices received;
        received.favourites = ports.stores.favourites.get();
        // The recent destination reaches the store as event 44, whose
        // handler owns the item once it is posted.
        received.addRecent = [&ui = ports.ui](const RecentDestination& destination) {
            auto item = std::make_unique<SearchResultItem>();
            item->destination = destination;
            if (ui.postAppEvent(kEventAddRecent, reinterpret_cast<intptr_t>(item.get()))) {
                item.release();
            }
        };
        received.navigateTo = [&host = ports.stackHost](int32_t x, int32_t y) { host.navigateTo(UIPoint{x, y}); };
        // A shared category is downloaded by the favourite categories.
        received.sharedCategoryDialog = [ports](uint32_t serverId) -> UIDialog* {
            return FavouritesCategoriesDialog::createForSharedCategory({ports.favourites, *ports.screens.dialogStack},
                                                                       serverId);
        };
        return new ReceivedSMSDialog(*ports.screens.dialogStack, std::move(received), kind, sender, text);
    };
}

void fillEventNotice(BootServices& services, InfoHost& info, const ScreensWing& screens) {
    services.eventNotice.create = [&info, &screens](int kind) -> UIDialog* {
        DialogStack* stack = screens.dialogStack.get();
        if (stack == nullptr) return nullptr;
        return new AppEventDialog({info, *stack}, kind, kind == AppEventDialog::kConnecting);
    };
    services.eventNotice.setEvent = [](UIDialog& dialog, int kind) {
        if (auto* notice = dynamic_cast<AppEventDialog*>(&dialog)) notice->setEvent(kind);
    };
    services.eventNotice.setText = [](UIDialog& dialog, int percent, const char* text) {
        auto* notice = dynamic_cast<AppEventDialog*>(&dialog);
        if (notice == nullptr) return;
        // No text keeps the one shown.
        const std::string kept = notice->progressText();
        notice->setText(percent < 0 ? 101u : uint32_t(percent), text != nullptr ? text : kept.c_str());
    };
}

void fillFavouritesList(BootServices& services, FavouritesHost& favourites, const ScreensWing& screens) {
    // The companions' launch action 2: every favourite, to navigate to.
    services.favouritesList = [&favourites, &screens] {
        FavouritesDB* store = favourites.store();
        DialogStack* stack = screens.dialogStack.get();
        if (store == nullptr || stack == nullptr || store->countUserFavourites(0) == 0) return false;
        stack->show(FavouritesListDialog::create({favourites, *stack}));
        return true;
    };
}

void fillVoices(BootServices& services, const AppEnvironment& environment, const AppPlatform& program,
                std::function<std::unique_ptr<platform::AudioOutput>()> soundOutput) {
    if (!soundOutput) {
        return;
    }
    services.voices = [&environment, &program, soundOutput = std::move(soundOutput)] {
        VoiceSystemOptions options;
        options.dataFolder = environment.rootFolder;
        options.secondDataFolder = environment.secondDataFolder;
        options.settings = &VoiceSettings::store();
        // Where the device sets the volume itself the settings offer no
        // volume row, and the samples keep their level.
        const platform::PlatformProfile* profile = program.deviceProfile();
        options.hardwareVolume = profile != nullptr && profile->isTrue("HWVolumeControl");
        return VoiceSystem::create(soundOutput(), std::move(options));
    };
}

}  // namespace korvel
