// The application object of this platform: the main window is an SDL
// window (or SDL's offscreen driver when headless) whose messages come
// through one queue, and the platform operations of the application are
// answered with what a Linux machine offers.
#pragma once

#include "app/Application.h"
#include "main/MessageQueue.h"
#include "platform/DeviceLocations.h"
#include "platform/ExternalProgramLauncher.h"
#include "platform/PlatformProfile.h"
#include "platform/linux/ShellFrame.h"

#include <atomic>
#include <string>

namespace korvel {

class ScreenSurface;

class LinuxApplication : public Application {
public:
    // The recorded drive of the demonstration, in the installed data.
    static constexpr const char* kDemoDrive = "demo/drive.nmea";
    // The device profile's switch to the window-surface copy of frames.
    static constexpr const char* kBitmapPathKey = "Settings.ForceGdi";

    // The window's title is the application name.
    explicit LinuxApplication(std::string title);
    ~LinuxApplication() override;
    // Hands every message still queued on or frees it, then shuts the
    // application down; the destructor does it too (it is safe twice).
    // The program calls it while the screens' hosts still stand.
    void close();

    std::unique_ptr<platform::RecursiveLock> createLock() override;
    // Nothing to prepare: the window shows the map screen as soon as it is
    // the stack's root, and the shell's requests need no notice of it.
    void onMapScreenReady() override {}
    int destroyMainWindow() override;
    // Ends the loop; the entry then starts the program again.
    void restartProgram() override;
    bool restartRequested() const { return restart_; }
    // The user's data has its own folder, never one beside the program.
    bool dataBesideProgram() override { return false; }
    std::unique_ptr<WindowTimer> createTimer() override;
    std::unique_ptr<DialogStack> createDialogStack(int width, int height) override;
    // No extension of the sound controls exists here: the base object,
    // never available, keeps the extra volume control hidden.
    std::unique_ptr<AudioExtension> createAudioExtension() override { return std::make_unique<AudioExtension>(); }
    // The recording chosen on the command line, else the receiver on the
    // device's serial ports (none when it has no port).
    std::unique_ptr<GpsSourceControl> openGpsSource() override;
    // The port chosen in the settings: remembered, and the serial receiver
    // switches to it at once (opened when there was none).
    void openGpsPort(int port, uint32_t speed) override;
    // The receiver's power is not ours to switch: a serial or USB receiver
    // is powered by its port, and the source's enabled flag already stops
    // and starts reading it.
    void onGpsOff() override {}
    void onGpsOn() override {}
    const uint32_t* gpsBaudRates() override;
    // Backlight and batteries from sysfs (below KORVEL_ROOT on a fake
    // device); the light mode "always_on" also keeps SDL from blanking.
    std::unique_ptr<platform::PowerManager> createPowerManager() override;
    // Links through the desktop's opener, messages through the spools.
    std::unique_ptr<platform::MessagingService> createMessaging() override;
    // The default route of /proc/net/route (below KORVEL_ROOT on a fake
    // device) and a TCP connection to the service host.
    std::unique_ptr<platform::ConnectionManager> createConnectionManager() override;
    // Runs a checked program, one instance at a time, and hears its end.
    int launchExternalApp(const std::string& path) override;
    void stopExternalApp(const std::string& path) override;

    // Plays this recording instead of asking the device's ports.
    void useGpsRecording(std::string path) { gpsRecording_ = std::move(path); }
    // Plays the demo drive of the installed data (kDemoDrive) instead.
    void useDemoDrive() { demoDrive_ = true; }
    // Without a window to look at, the screensaver only counts its starts.
    void setHeadless(bool headless) { headless_ = headless; }
    void showScreensaver(bool on) override;
    const platform::PlatformProfile* deviceProfile() const override { return &profile_; }
    // The language of the first locale variable that is set ("de" of "de_DE.UTF-8").
    std::string systemLocale() const override;

    // Takes a frame of the shell socket on its thread: hands it to the
    // user-interface thread and answers it (copied data: the answer of the
    // user-interface thread, 0 when it does not come within kCopyDataTimeout).
    int32_t onShellFrame(const platform::ShellFrame& frame);
    static constexpr std::chrono::milliseconds kCopyDataTimeout{2000};
    // How often another start asked this program to come to the front.
    uint32_t frontRequests() const { return frontRequests_; }
    // Whether the program has heard the answer (event 29 or 30) of every
    // attempt of the data connection it heard begin (event 28).
    bool connectionAnswersHeard() const { return connectionAnswers_ >= connectionStarts_; }

    // One round of the main loop: the window's input, then every waiting
    // message; false once the main window is gone.
    bool pumpMessages();
    // Sleeps until a message arrives, at most the given time.
    void waitForMessage(std::chrono::milliseconds limit) { queue_.wait(limit); }
    // The window where the input and the frames go; null before the start-up made it.
    ScreenSurface* surface() const { return surface_; }
    // The reason the window could not be opened.
    const std::string& windowError() const { return windowError_; }

    // Bytes of memory the system can still hand out ("MemAvailable").
    static uint64_t availableMemory();

private:
    void dispatch(const WindowMessage& message);
    // Runs or drops the messages of the shell socket; false for other messages.
    bool dispatchShellMessage(const WindowMessage& message, bool run);

    std::string title_;
    std::string gpsRecording_;
    bool demoDrive_ = false;
    bool headless_ = false;
    platform::PlatformProfile profile_;
    MessageQueue queue_;
    platform::ExternalProgramLauncher externalPrograms_{&queue_, platform::runFolder()};
    ScreenSurface* surface_ = nullptr;
    std::string windowError_;
    std::atomic<bool> quit_{false};
    bool restart_ = false;
    uint32_t frontRequests_ = 0;
    uint32_t connectionStarts_ = 0;
    uint32_t connectionAnswers_ = 0;
};

}  // namespace korvel
