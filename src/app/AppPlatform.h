// What the application asks of the platform it runs on: windows, timers,
// locks, the GPS receiver, other programs and the device's services. The
// platform's application object implements every operation; one that has no
// meaning on a platform says why beside its implementation there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

namespace platform {
class ConnectionManager;
class MessagingService;
class PowerManager;
class RecursiveLock;
class PlatformProfile;
}  // namespace platform

class DialogStack;
class WindowTimer;

// Makes the locks the program shares between threads.
class LockFactory {
public:
    virtual ~LockFactory() = default;
    // A new lock owned by the caller.
    virtual std::unique_ptr<platform::RecursiveLock> createLock() = 0;
};

// What the application asks of the GPS source it holds.
class GpsSourceControl {
public:
    virtual ~GpsSourceControl() = default;
    virtual int statusWord() const = 0;
    virtual int secondStatusWord() const = 0;
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool on) = 0;
};

// Optional extension of the sound controls; the base object is never available.
class AudioExtension {
public:
    virtual ~AudioExtension() = default;
    virtual bool isAvailable() { return false; }
    virtual void activate() {}
};

class AppPlatform : public LockFactory {
public:
    // The map screen is shown and about to run the pending launch action.
    virtual void onMapScreenReady() = 0;
    // Ends the program: the main loop stops.
    virtual int destroyMainWindow() = 0;
    // Event 11 (after an update): ends this run in order so that the
    // program starts again from its splash screen.
    virtual void restartProgram() = 0;
    // The user's data lies beside the program's own folder.
    virtual bool dataBesideProgram() = 0;
    // None while no main window exists.
    virtual std::unique_ptr<WindowTimer> createTimer() = 0;
    // The dialog stack with the screen output that shows it; none when it cannot be made.
    virtual std::unique_ptr<DialogStack> createDialogStack(int width, int height) = 0;
    virtual std::unique_ptr<AudioExtension> createAudioExtension() = 0;
    virtual std::unique_ptr<GpsSourceControl> openGpsSource() = 0;
    // GPS reception was switched off or on (and on when the boot found no source).
    virtual void onGpsOff() = 0;
    virtual void onGpsOn() = 0;
    // Serial speeds ending with 0; null for none.
    virtual const uint32_t* gpsBaudRates() = 0;
    // The port and speed chosen in the GPS settings are stored and used.
    virtual void openGpsPort(int port, uint32_t speed) = 0;
    // Starts a program; 0 when nothing started.
    virtual int launchExternalApp(const std::string& path) = 0;
    // Asks the programs started from `path` to end.
    virtual void stopExternalApp(const std::string& path) = 0;
    // Blanks the display (true) or shows the frame again.
    virtual void showScreensaver(bool on) = 0;
    // The device profile; null where the platform has none.
    virtual const platform::PlatformProfile* deviceProfile() const = 0;
    // The language of the system's locale ("de"); "" for none.
    virtual std::string systemLocale() const = 0;
    // The device's power manager, messaging and data connection; null
    // where the platform has none.
    virtual std::unique_ptr<platform::PowerManager> createPowerManager() = 0;
    virtual std::unique_ptr<platform::MessagingService> createMessaging() = 0;
    virtual std::unique_ptr<platform::ConnectionManager> createConnectionManager() = 0;
};

}  // namespace korvel
