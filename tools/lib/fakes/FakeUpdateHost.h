// The UpdateHost of a program without maps, voices or texts: every hook
// answers neutrally and does nothing. A test derives from it and overrides
// the hooks whose behaviour it records.
#pragma once

#include "content/UpdateManager.h"

namespace korvel::test {

class FakeUpdateHost : public UpdateHost {
public:
    std::string text(int id, const char* fallback) override;
    std::string installedMapFolder(const std::string& fileName) override;
    void unloadMaps() override;
    void reloadMaps() override;
    void releaseVoices() override;
    bool selectVoiceFile(const std::string& fileName) override;
    void scanVoices() override;
    void reportDamagedVoices() override;
    void reloadAlertLists() override;
    void keepVoiceProduct(const VoiceProduct& product) override;
};

}  // namespace korvel::test
