// The InfoHost of a program without settings, edition texts or services:
// every hook answers neutrally and does nothing. A test derives from it
// and overrides the hooks whose behaviour it stubs.
#pragma once

#include "screens/info/InfoHost.h"

namespace korvel::test {

class FakeInfoHost : public InfoHost {
public:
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
    void abortConnection() override;
    void endCardWait() override;
    void closeMainWindow() override;
    bool startupFailed() override;
};

}  // namespace korvel::test
