/*
 * Drives the program from one message queue: other threads post, and pumpMessages takes the
 * messages off and gives them to dispatch, which offers each to the shell handler, the card, the
 * power events and the external programs before the application's own events. Shell frames enter
 * through onShellFrame, which for copied data blocks its thread until the queue's reader answers.
 * The factory methods build the platform services around that queue and the device profile, which
 * is empty of device values until createDialogStack has read it. Leaving has two stages:
 * destroyMainWindow ends the loop, and close disposes of what is still queued.
 */
#include "main/LinuxApplication.h"
#include "app/AppEventHandler.h"
#include "app/AppLaunchRequests.h"
#include "app/AppLocationMessages.h"
#include "app/AppPowerEvents.h"
#include "app/AppStorageCard.h"

#include "app/AppScreensaver.h"
#include "app/GpsSourceOpener.h"
#include "core/events/AppEvents.h"
#include "core/io/CardFile.h"
#include "platform/ConnectionManager.h"
#include "platform/DeviceLocations.h"
#include "platform/GpsPortTable.h"
#include "platform/ProcessSpawn.h"
#include "platform/ScreenWindow.h"
#include "platform/linux/logind/LogindSleep.h"
#include "storage/SettingsStore.h"
#include "ui/ScreenSurface.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string_view>

namespace korvel {

namespace {

// Window messages of the shell socket (beside the application's 10817 and 10818).
enum ShellMessage : uint32_t {
    kShellKorvelMsg = 0xC000,
    kShellCopyData = 0xC001,
    kShellActivate = 0xC002,
    kShellReleaseScreen = 0xC003,
};

// Copied data on its way to the user-interface thread; the socket's thread
// waits for the answer, so both hold it.
struct CopiedData {
    std::string sender;
    std::string text;
    // Fulfilled by dispatchShellMessage even when the message is dropped at closing, so the
    // waiting thread then gets 0 without sitting out the timeout.
    std::promise<int32_t> answer;
};
using CopiedDataHold = std::shared_ptr<CopiedData>;

}  // namespace

LinuxApplication::LinuxApplication(std::string title) : title_(std::move(title)) {
    createLocks();
    mainWindow = &queue_;
    setTheApplication(this);
}

LinuxApplication::~LinuxApplication() {
    // Must come first: the drain and the shutdown run while mainWindow still points at the queue
    // and the application is still installed.
    close();
    mainWindow = nullptr;
    setTheApplication(nullptr);
}

void LinuxApplication::close() {
    // Closing before draining means no new post can slip in behind the loop. Messages may carry
    // owned memory in lParam, so each is handed to a handler that disposes of it. On a second call
    // the queue is already empty.
    queue_.close();
    WindowMessage message;
    while (queue_.take(message)) {
        if (!dispatchShellMessage(message, false)) {
            events().discardMessage(message.message, int(message.wParam), message.lParam);
        }
    }
    shutdown();
}

std::unique_ptr<platform::RecursiveLock> LinuxApplication::createLock() {
    return std::make_unique<platform::RecursiveLock>();
}

void LinuxApplication::restartProgram() {
    restart_ = true;
    destroyMainWindow();
}

int LinuxApplication::destroyMainWindow() {
    // The flag stops pumpMessages before its next take, so messages may remain queued until close
    // disposes of them. Closing the queue also wakes a thread asleep in waitForMessage.
    quit_ = true;
    queue_.close();
    return 1;
}

uint64_t LinuxApplication::availableMemory() {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        uint64_t kib = 0;
        // Extraction splits at white space, so the name keeps its colon. A line "MemAvailable:
        // 2048 kB" gives 2048 * 1024 = 2097152 bytes; 0 is returned when the file or the line is
        // absent.
        if (fields >> name >> kib && name == "MemAvailable:") {
            return kib * 1024;
        }
    }
    return 0;
}

std::string LinuxApplication::systemLocale() const {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset and the next one is tried. The first one with text
        // decides alone: LC_ALL=C yields no language even when LANG is "de_DE".
        if (value == nullptr || *value == '\0') {
            continue;
        }
        const std::string_view text(value);
        // Without a separator the search gives npos and substr keeps the whole text, so "de" stays
        // "de", while "C.UTF-8" is cut to "C".
        const std::string_view language = text.substr(0, text.find_first_of("_.@"));
        // The C locale names no language.
        return language == "C" || language == "POSIX" ? std::string() : std::string(language);
    }
    return {};
}

std::unique_ptr<WindowTimer> LinuxApplication::createTimer() {
    if (quit_) {
        return nullptr;
    }
    return std::make_unique<WindowTimer>(&queue_);
}

std::unique_ptr<DialogStack> LinuxApplication::createDialogStack(int width, int height) {
    // The device's profile lies beside the installed data, named after the
    // program; a card's file that is none (a folder, a pipe, a device) is
    // refused and the start goes on without a profile.
    const CardFileText profile = readCardFile(environment().rootFolder + "/" + title_ + ".ini", kLargestProfile);
    if (profile.refused()) {
        std::fprintf(stderr, "korvel: the device profile %s\n", profile.refusal.c_str());
    }
    // Read before the window is opened, because the choice of the bitmap path just below depends
    // on it, as do the ports, power and messaging set up later.
    profile_.readDevice(profile.bytes);
    // The bitmap path is chosen only by exactly "true".
    const bool bitmapPath = profile_.text(kBitmapPathKey) == "true";
    std::unique_ptr<platform::ScreenWindow> window =
        platform::ScreenWindow::open(title_, width, height, windowError_, bitmapPath);
    if (!window) {
        return nullptr;
    }
    // The screens draw in the installed data's fonts; the start goes back to
    // the built-in ones when that data cannot be used.
    auto surface = std::make_unique<ScreenSurface>(std::move(window), environment().fontsFolder, stackHost());
    // The bindings are looked up at every key through this object, so it must outlive the
    // surface's use of the mapper.
    surface->setKeyMapper([this](int32_t rawKey) { return profile_.keyBindings().mapKey(rawKey); });
    // Only a borrowed pointer is kept; ownership goes to the caller with the returned stack.
    surface_ = surface.get();
    return surface;
}

std::unique_ptr<GpsSourceControl> LinuxApplication::openGpsSource() {
    std::unique_ptr<GpsNmea> source;
    // The demo drive wins when a recording path is set too. A recording that cannot be opened
    // gives no source at all; the serial ports are not tried in its place.
    if (!gpsRecording_.empty() || demoDrive_) {
        const std::string path = demoDrive_ ? environment().rootFolder + "/" + kDemoDrive : gpsRecording_;
        std::string reason;
        source = openGpsRecording(navigation().gpsFix.get(), path, reason);
        if (!source) {
            std::fprintf(stderr, "korvel: %s\n", reason.c_str());
            return nullptr;
        }
        source->start();
    } else {
        source = korvel::openGpsSource(navigation().gpsFix.get(), profile_,
                                       platform::GpsPortTable::scanDevice(profile_), environment().dataFolder);
    }
    return source ? std::make_unique<GpsNmeaControl>(std::move(source)) : nullptr;
}

void LinuxApplication::openGpsPort(int port, uint32_t speed) {
    if (getSettingInt("LastGpsPort") != port) {
        setSettingInt("LastGpsPort", port);
    }
    // A speed of 0 means no choice was made and leaves the stored rate alone: port 3 with speed 0
    // and 4800 stored becomes setPort(3, 4800) below.
    if (speed != 0 && getSettingInt("LastGpsBaudRate") != int32_t(speed)) {
        setSettingInt("LastGpsBaudRate", int32_t(speed));
    }
    if (auto* control = dynamic_cast<GpsNmeaControl*>(navigation().gpsSource.get()); control != nullptr) {
        control->source().setPort(port, speed != 0 ? int32_t(speed) : getSettingInt("LastGpsBaudRate"));
        std::fprintf(stderr, "gps: port %d asked for\n", port);
    } else if (gpsRecording_.empty() && !demoDrive_) {
        navigation().gpsSource = openGpsSource();
    }
}

std::unique_ptr<platform::PowerManager> LinuxApplication::createPowerManager() {
    // Evaluated at each call, so a changed setting is seen without rebuilding the manager. A
    // missing settings store or entry reads as empty text.
    auto lightMode = [this] {
        const std::optional<std::string> mode = stores().settings ? stores().settings->find("LightMode") : std::nullopt;
        return mode.value_or(std::string());
    };
    auto power = std::make_unique<platform::PowerManager>(&queue_, platform::korvelRoot(), std::move(lightMode),
                                                          profile_.text("PowerManagerOff") != "true");
    power->setBlankingInhibitor([](bool inhibit) { inhibit ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); });
    // Without a system bus (containers, CI) the program runs without
    // logind: no suspend notices, nothing keeps the machine awake, and a
    // power-off reports why it cannot suspend.
    std::string reason;
    // The power manager has to exist first, since logind's notices go to its notifications. A null
    // result is still passed on together with the reason.
    std::unique_ptr<platform::LogindSleep> sleep = platform::LogindSleep::open("", power->notifications(), reason);
    power->setSystemSleep(std::move(sleep), reason);
    return power;
}

std::unique_ptr<platform::MessagingService> LinuxApplication::createMessaging() {
    return std::make_unique<platform::MessagingService>(
        platform::MessageSpool(platform::spoolFolder()), profile_.text("SMSTransport"),
        [](const std::string& link) { return platform::openWithDesktop(link) > 0; });
}

std::unique_ptr<platform::ConnectionManager> LinuxApplication::createConnectionManager() {
    return std::make_unique<platform::ConnectionManager>(&queue_, platform::korvelRoot());
}

int LinuxApplication::launchExternalApp(const std::string& path) {
    externalPrograms_.launch(path);
    return 1;
}

void LinuxApplication::stopExternalApp(const std::string& path) {
    externalPrograms_.stop(path);
}

const uint32_t* LinuxApplication::gpsBaudRates() {
    // The closing 0 marks the end for callers, who get no length; static storage keeps the
    // returned pointer valid.
    static constexpr uint32_t kRates[] = {57600, 38400, 19200, 14400, 9600, 4800, 2400, 0};
    return kRates;
}

bool LinuxApplication::pumpMessages() {
    // The borrowed surface is used only while it is still the application's dialog stack.
    if (surface_ != nullptr && dialogStack() == surface_) {
        surface_->pumpInput();
        if (surface_->closeRequested()) {
            destroyMainWindow();
        }
    }
    WindowMessage message;
    // quit_ is tested before each take, so a handler that ends the program stops the round at once
    // and the remaining messages are left to close.
    while (!quit_ && queue_.take(message)) {
        dispatch(message);
    }
    return !quit_;
}

int32_t LinuxApplication::onShellFrame(const platform::ShellFrame& frame) {
    switch (frame.type) {
        case platform::ShellFrameType::KorvelMsg:
            // This frame answers 0 for accepted and -1 for refused, unlike the two below, which
            // answer 1 and 0.
            return queue_.postMessage(kShellKorvelMsg, frame.value, 0) ? 0 : -1;
        case platform::ShellFrameType::Activate:
            return queue_.postMessage(kShellActivate, 0, 0) ? 1 : 0;
        case platform::ShellFrameType::ReleaseScreen:
            return queue_.postMessage(kShellReleaseScreen, 0, 0) ? 1 : 0;
        case platform::ShellFrameType::CopyData:
            break;
    }
    auto record = std::make_shared<CopiedData>();
    record->sender = platform::senderAddress(frame.sender);
    record->text = frame.text;
    std::future<int32_t> answer = record->answer.get_future();
    // A message carries only an integer, so a heap-allocated shared pointer travels as its
    // address. If the post fails, this hold frees it; after a successful post the receiving side
    // owns it.
    auto hold = std::make_unique<CopiedDataHold>(record);
    if (!queue_.postMessage(kShellCopyData, 0, reinterpret_cast<intptr_t>(hold.get()))) {
        return 0;
    }
    hold.release();
    // Must not run on the user-interface thread, which has to dispatch the message for the answer
    // to come. After a timeout the receiver's own share keeps the record alive, so a late answer
    // still has a valid promise to set.
    return answer.wait_for(kCopyDataTimeout) == std::future_status::ready ? answer.get() : 0;
}

bool LinuxApplication::dispatchShellMessage(const WindowMessage& message, bool run) {
    switch (message.message) {
        case kShellKorvelMsg:
            if (run) {
                launchRequests().onRequest(uint32_t(message.wParam));
                // The request is recorded in any case, but run at once only when the map screen is
                // on top of the stack.
                if (dialogStack() != nullptr && screens().mapScreen != nullptr &&
                    dialogStack()->top() == screens().mapScreen) {
                    launchRequests().runPending();
                }
            }
            return true;
        case kShellActivate:
            frontRequests_ += run ? 1 : 0;
            if (run && surface_ != nullptr) {
                surface_->reacquireScreen();
                surface_->raiseWindow();
            }
            return true;
        case kShellReleaseScreen:
            if (run && surface_ != nullptr) {
                surface_->releaseScreen();
            }
            return true;
        case kShellCopyData: {
            // Takes back the ownership released by onShellFrame, whether the message is run or
            // dropped, so this case must be entered once per message.
            std::unique_ptr<CopiedDataHold> hold(reinterpret_cast<CopiedDataHold*>(message.lParam));
            CopiedData& data = **hold;
            // Before the start has completed the message stays with its sender.
            data.answer.set_value(run && running && locationMessages().onMessage(data.sender, data.text, false) ? 1
                                                                                                                : 0);
            return true;
        }
        default:
            return false;
    }
}

void LinuxApplication::dispatch(const WindowMessage& message) {
    // The order matters: the first handler to accept the message ends the dispatch, and the later
    // ones do not see it.
    if (dispatchShellMessage(message, true) || card().onWatchMessage(message.message, message.wParam) ||
        powerEvents().onMessage(message.message)) {
        return;
    }
    if (message.message == platform::kExternalProgramMessage) {
        screensaver().onExternalProgramState(message.wParam == platform::kProgramStarted);
        return;
    }
    // A timer tick does not carry its event code in wParam, so the code is supplied here, and its
    // lParam is replaced by 0 on delivery.
    const int code = message.message == platform::kTimerTickMessage ? kEventTimerTick : int(message.wParam);
    if (!events().acceptsMessage(message.message, code)) {
        // A refused message goes back with its lParam for disposal and is not counted below.
        events().discardMessage(message.message, code, message.lParam);
        return;
    }
    events().onAppEvent(code, message.message == platform::kTimerTickMessage ? 0 : message.lParam);
    if (message.message == platform::kAppEventMessage) {
        // Counted after delivery, so connectionAnswersHeard turns true only once the handler has
        // run. One start and no answer compares 0 >= 1, false; a result or an error makes it 1 >=
        // 1.
        connectionStarts_ += code == platform::kConnectionStartingEvent ? 1 : 0;
        connectionAnswers_ +=
            code == platform::kConnectionResultEvent || code == platform::kConnectionErrorEvent ? 1 : 0;
    }
}

void LinuxApplication::showScreensaver(bool on) {
    if (headless_ || surface_ == nullptr) {
        return;
    }
    if (on) {
        surface_->blank();
    } else {
        surface_->unblank();
    }
}

}  // namespace korvel
