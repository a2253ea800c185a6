#include "main/ProgramContent.h"

#include "app/Application.h"
#include "content/OnlineContent.h"
#include "core/text/LanguageTable.h"
#include "storage/SettingsStore.h"

#include <cstdio>

namespace korvel {

namespace {

constexpr const char* kBaseUrlKey = "Services.BaseUrl";

// The update engine's texts come from the interface language's messages.
class ProgramUpdateHost : public UpdateHost {
public:
    explicit ProgramUpdateHost(Application& app) : app_(app) {}
    std::string text(int id, const char* fallback) override {
        const std::string text = presentString(id, 6);
        return text.empty() || text == LanguageTable::kMissingText ? fallback : text;
    }
    // A voice named by the run is the one the next start speaks with.
    bool selectVoiceFile(const std::string& fileName) override {
        if (!fileName.empty() && app_.stores().settings) {
            app_.stores().settings->setSetting("VoiceFile", fileName);
        }
        return true;
    }

private:
    Application& app_;
};

}  // namespace

std::function<std::unique_ptr<OnlineContent>(Application&)> programOnlineContent() {
    return [](Application& app) {
        const platform::PlatformProfile* profile = app.deviceProfile();
        OnlineContentSetup setup;
        setup.base = readServiceBase(profile != nullptr ? profile->text(kBaseUrlKey) : std::string());
        if (!setup.base.refusal.empty()) {
            std::fprintf(stderr, "content: %s not used: %s\n", kBaseUrlKey, setup.base.refusal.c_str());
        }
        const IdentityTexts& identity = app.environment().identity();
        setup.request = {identity.model, identity.deviceText1, std::string(), identity.applicationName,
                         identity.version};
        setup.dataFolder = app.environment().rootFolder;
        setup.userFolder = app.environment().dataFolder;
        setup.iconFolder = app.environment().dataFolder;
        return std::make_unique<OnlineContent>(std::move(setup), std::make_unique<ProgramUpdateHost>(app),
                                               app.mainWindow);
    };
}

}  // namespace korvel
