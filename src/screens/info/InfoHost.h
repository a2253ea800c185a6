// What the information screens ask of the running program: the start-up
// notices they answer (the legal notice, the track-log question), the
// screensaver's settings, the edition's texts and the program's reactions
// to the waiting notices. The application implements every hook and hands
// its host to the screens it builds (InfoContext).
#pragma once

#include <string>

namespace korvel {

class DialogStack;

class InfoHost {
public:
    virtual ~InfoHost() = default;

    // The program's name as the notices name it ("" when it has none).
    virtual std::string applicationName() = 0;
    // The edition's name and second title from the customisation table,
    // and the configured note under the version; "" for each that is
    // missing.
    virtual std::string editionName() = 0;
    virtual std::string editionSubtitle() = 0;
    virtual std::string versionNote() = 0;

    // The legal notice comes at the next start; keeping it coming or not.
    virtual bool legalNoticeShown() = 0;
    virtual void setLegalNoticeShown(bool shown) = 0;
    // Track logs may be recorded silently; a program that was never asked
    // counts as allowed and stores it so. Storing the answer, and that the
    // question is not asked again.
    virtual bool trackLoggingAllowed() = 0;
    virtual void setTrackLoggingAllowed(bool allowed) = 0;
    virtual void trackLoggingAnswered() = 0;

    // The screensaver is switched on, and its idle time as stored (whole
    // seconds, "" when unset).
    virtual bool screensaverOn() = 0;
    virtual std::string screensaverIdleTime() = 0;

    // The waiting notices: the connection being made is given up; the
    // program stops waiting for its storage card; the main window closes,
    // which ends the program.
    virtual void abortConnection() = 0;
    virtual void endCardWait() = 0;
    virtual void closeMainWindow() = 0;
    // The program's start failed: the notices draw built-in shapes instead
    // of asking for pictures.
    virtual bool startupFailed() = 0;
};

// What an information screen is built with: the program's answers, and the
// stack the screen is shown on.
struct InfoContext {
    InfoHost& host;
    DialogStack& stack;
};

}  // namespace korvel
