// What the information and start screens ask of the application: the
// start-up notices' settings, the edition's texts, the screensaver's
// settings and the program's reactions to the waiting notices. The
// application holds one and hands it to the screens it builds.
#pragma once

#include "screens/info/InfoHost.h"
#include "screens/start/StartHost.h"

namespace korvel {

class AppEnvironment;
class AppPlatform;
class AppStartUp;
class AppToolkitEnvironment;
class AppUiThread;
struct PlatformWing;
struct StoresWing;

// The settings, the storage card's watch, the data folders, the toolkit's
// texts, the start-up's outcome, the event queue and the end of the program.
struct InfoHostPorts {
    StoresWing& stores;
    PlatformWing& platform;
    const AppEnvironment& environment;
    AppToolkitEnvironment& toolkit;
    const AppStartUp& startUp;
    AppUiThread& ui;
    AppPlatform& program;
};

class AppInfoHost : public InfoHost, public StartHost {
public:
    explicit AppInfoHost(const InfoHostPorts& ports) : ports_(ports) {}
    AppInfoHost(const AppInfoHost&) = delete;
    AppInfoHost& operator=(const AppInfoHost&) = delete;

    std::string applicationName() override;
    std::string editionName() override;
    std::string editionSubtitle() override;
    std::string versionNote() override;
    bool legalNoticeShown() override;
    void setLegalNoticeShown(bool shown) override;
    bool trackLoggingAllowed() override;
    void setTrackLoggingAllowed(bool allowed) override;
    void trackLoggingAnswered() override;
    bool screensaverOn() override;
    std::string screensaverIdleTime() override;
    // Posted: the connection's owner gives up on the main loop's turn.
    void abortConnection() override;
    void endCardWait() override;
    void closeMainWindow() override;
    bool startupFailed() override;

    std::string dataPath() override;
    bool privacyStatementShown() override;
    void setPrivacyStatementShown(bool shown) override;
    std::string privacyAddress() override;
    bool rightToLeft() override;

private:
    InfoHostPorts ports_;
};

}  // namespace korvel
