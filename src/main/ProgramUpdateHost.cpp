/*
 * Puts updated maps, voices and speed-camera lists into use while the program runs, and answers
 * the update engine's questions about texts and map folders. The steps come in pairs around the
 * replacing of files: maps are unloaded and later scanned again, voices are released and later
 * scanned and chosen. Parts of the application that may not exist yet are tested before use, so a
 * step without its part does nothing or reports failure.
 */
#include "main/ProgramUpdateHost.h"

#include "app/AppEventHandler.h"
#include "app/AppMapScreen.h"
#include "app/AppMenuHost.h"
#include "app/AppRouting.h"
#include "app/AppWings.h"
#include "app/Application.h"
#include "content/VoiceProducts.h"
#include "core/events/AppEvents.h"
#include "core/text/LanguageTable.h"
#include "mapdata/MapEntry.h"
#include "mapdata/MapFile.h"
#include "mapdata/MapRegistry.h"
#include "screens/maps/MapActivation.h"
#include "storage/SettingsStore.h"

#include <cstdio>
#include <filesystem>

namespace korvel {

std::string ProgramUpdateHost::text(int id, const char* fallback) {
    const std::string text = presentString(id, 6);
    // An id the language table has no text for gives its missing-text mark, which must not reach
    // the user, so it counts like an empty text.
    return text.empty() || text == LanguageTable::kMissingText ? fallback : text;
}

std::string ProgramUpdateHost::installedMapFolder(const std::string& fileName) {
    const MapRegistry* registry = app_.maps().registry.get();
    for (int i = 0; registry != nullptr && i < registry->count(); ++i) {
        const std::filesystem::path path(registry->entry(i)->mapFile->path());
        // Compares the name without its folder, and the first map in registry order wins; the
        // result is empty when no map matches.
        if (path.filename() == fileName) {
            return path.parent_path().string();
        }
    }
    return std::string();
}

void ProgramUpdateHost::unloadMaps() {
    // A route, idle or not, holds segments of the maps about to close.
    if (app_.navigation().routing) {
        app_.navigation().routing->clearRoute();
    }
    app_.mapScreen().releaseMapScreenMaps();
    if (app_.maps().registry) {
        app_.maps().registry->closeAll();
    }
    if (app_.navigation().routing) {
        // The finder is told last, when the registry has already closed its files.
        app_.navigation().routing->finder().reloadMaps();
    }
    std::fprintf(stderr, "update: maps closed\n");
}

void ProgramUpdateHost::reloadMaps() {
    if (!app_.maps().registry) {
        return;
    }
    // The scan tells the renderer and the route finder.
    const int count = app_.maps().registry->scanMaps();
    selectActiveMap(app_.menus().mapList());
    app_.mapScreen().reloadMapScreenMaps(false);
    std::fprintf(stderr, "update: %d maps opened\n", count);
}

void ProgramUpdateHost::releaseVoices() {
    if (VoiceSystem* voices = app_.platform().voices.get(); voices != nullptr) {
        // Playback stops first, so that nothing is being spoken when the voices are cleared.
        voices->player().stopAndClear();
        voices->languages().clearAllVoices();
    }
}

bool ProgramUpdateHost::selectVoiceFile(const std::string& fileName) {
    VoiceSystem* voices = app_.platform().voices.get();
    SettingsStore* settings = app_.stores().settings.get();
    if (voices == nullptr || settings == nullptr) {
        return false;
    }
    const std::string name = fileName.empty() ? settings->find("VoiceFile").value_or(std::string()) : fileName;
    std::string error;
    // With neither a given name nor a stored one the voice in use stays, and the logged reason is
    // empty.
    if (name.empty() || !voices->selectVoice(name, &error)) {
        std::fprintf(stderr, "update: voice %s not chosen: %s\n", name.c_str(), error.c_str());
        return false;
    }
    // The setting is written after the voice was accepted, so a refused file leaves the stored
    // choice alone, and an unchanged name causes no write.
    if (settings->find("VoiceFile").value_or(std::string()) != name) {
        settings->setSetting("VoiceFile", name);
    }
    std::fprintf(stderr, "update: voice %s chosen\n", name.c_str());
    return true;
}

void ProgramUpdateHost::scanVoices() {
    if (VoiceSystem* voices = app_.platform().voices.get(); voices != nullptr) {
        std::fprintf(stderr, "update: %zu voices installed\n", voices->languages().rescanVoices().size());
    }
}

void ProgramUpdateHost::reportDamagedVoices() {
    app_.events().showBootError("Damaged voice files", false);
}

void ProgramUpdateHost::reloadAlertLists() {
    // Returns before the store forgets anything: without a map screen or a registry, the alerts
    // already loaded stay.
    if (app_.screens().mapScreen == nullptr || !app_.maps().registry) {
        return;
    }
    if (app_.stores().alerts) {
        app_.stores().alerts->forgetCountry();
    }
    const uint16_t country = app_.maps().registry->currentCountry;
    // Values from kNoCountry upwards name no country, so nothing is announced for them.
    if (country < kNoCountry) {
        app_.postAppEvent(kEventCountryChanged, intptr_t(country));
    }
}

void ProgramUpdateHost::keepVoiceProduct(const VoiceProduct& product) {
    DBManager* database = app_.stores().mainDb.get();
    const bool kept = database != nullptr && VoiceProducts(*database).keep(product);
    std::fprintf(stderr, "update: voice %s of product %u %s\n", product.fileName.c_str(), unsigned(product.productId),
                 kept ? "kept" : "not kept");
}

}  // namespace korvel
