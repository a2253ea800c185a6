// What the update engine asks of the running program: the interface texts,
// where the maps lie, and the steps that put the files an update installed
// into use without a restart (new maps, voices and speed-camera lists).
#pragma once

#include "content/UpdateManager.h"

namespace korvel {

class Application;

class ProgramUpdateHost : public UpdateHost {
public:
    explicit ProgramUpdateHost(Application& app) : app_(app) {}

    // The online messages come from the interface language's table.
    std::string text(int id, const char* fallback) override;
    std::string installedMapFolder(const std::string& fileName) override;
    // The route goes (it reads the maps), the map screen stops drawing and
    // lets go of the maps, and the registry closes every map file.
    void unloadMaps() override;
    // The registry scans the map folders again, the chosen maps of the
    // settings serve their countries, and the map screen, the search and
    // the route finder take the maps up.
    void reloadMaps() override;
    void releaseVoices() override;
    // The named voice, or without a name the one of "VoiceFile", becomes the
    // voice the program speaks and reads its texts in.
    bool selectVoiceFile(const std::string& fileName) override;
    void scanVoices() override;
    void reportDamagedVoices() override;
    // The alert store forgets its country, and the country of the map is
    // announced again, which loads its speed cameras from the new files.
    void reloadAlertLists() override;
    // Kept in the user database, where the language list finds it.
    void keepVoiceProduct(const VoiceProduct& product) override;

private:
    Application& app_;
};

}  // namespace korvel
