/*
 * Returns a factory that reads the service address from the device profile, gathers the identity
 * texts and folders into a setup, and builds the online content with an update host and the main
 * window.
 */
#include "main/ProgramContent.h"

#include "app/Application.h"
#include "content/OnlineContent.h"
#include "main/ProgramUpdateHost.h"
#include "platform/PlatformProfile.h"

#include <cstdio>

namespace korvel {

namespace {

constexpr const char* kBaseUrlKey = "Services.BaseUrl";

}  // namespace

std::function<std::unique_ptr<OnlineContent>()> programOnlineContent(Application& app) {
    // The application is captured by reference and must outlive the returned function.
    return [&app] {
        const platform::PlatformProfile* profile = app.deviceProfile();
        OnlineContentSetup setup;
        // Without a profile the address is read from empty text. A refusal is only reported; the
        // content is still made with that base.
        setup.base = readServiceBase(profile != nullptr ? profile->text(kBaseUrlKey) : std::string());
        if (!setup.base.refusal.empty()) {
            std::fprintf(stderr, "content: %s not used: %s\n", kBaseUrlKey, setup.base.refusal.c_str());
        }
        const IdentityTexts& identity = app.environment().identity();
        setup.request = {identity.model, identity.deviceId, std::string(), identity.applicationName, identity.version};
        setup.dataFolder = app.environment().rootFolder;
        setup.userFolder = app.environment().dataFolder;
        setup.iconFolder = app.environment().dataFolder;
        return std::make_unique<OnlineContent>(std::move(setup), std::make_unique<ProgramUpdateHost>(app),
                                               app.mainWindow);
    };
}

}  // namespace korvel
