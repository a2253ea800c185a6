#include "main/LinuxApplication.h"

#include "app/AppMapScreen.h"
#include "app/GpsSourceOpener.h"
#include "core/events/AppEvents.h"
#include "platform/GpsPortTable.h"
#include "platform/ScreenWindow.h"
#include "ui/ScreenSurface.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace korvel {

LinuxApplication::LinuxApplication(std::string title) : title_(std::move(title)) {
    createLocks();
    mainWindow = &queue_;
    setTheApplication(this);
    bootServices.mapScreen = createMapScreen;
}

LinuxApplication::~LinuxApplication() {
    queue_.close();
    WindowMessage message;
    while (queue_.take(message)) {
        discardMessage(message.message, int(message.wParam), message.lParam);
    }
    shutdown();
    mainWindow = nullptr;
    setTheApplication(nullptr);
}

std::unique_ptr<platform::RecursiveLock> LinuxApplication::createLock() {
    return std::make_unique<platform::RecursiveLock>();
}

int LinuxApplication::destroyMainWindow() {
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
        if (fields >> name >> kib && name == "MemAvailable:") {
            return kib * 1024;
        }
    }
    return 0;
}

uint64_t LinuxApplication::freeVirtualMemory() {
    return availableMemory();
}

std::unique_ptr<WindowTimer> LinuxApplication::createTimer() {
    if (quit_) {
        return nullptr;
    }
    return std::make_unique<WindowTimer>(&queue_);
}

std::unique_ptr<DialogStack> LinuxApplication::createDialogStack(int width, int height) {
    // The bitmap path is chosen only by exactly "true".
    const bool bitmapPath = profile_.text(kBitmapPathKey) == "true";
    std::unique_ptr<platform::ScreenWindow> window =
        platform::ScreenWindow::open(title_, width, height, windowError_, bitmapPath);
    if (!window) {
        return nullptr;
    }
    auto surface = std::make_unique<ScreenSurface>(std::move(window), "");
    surface_ = surface.get();
    return surface;
}

std::unique_ptr<GpsSourceControl> LinuxApplication::openGpsSource() {
    std::unique_ptr<GpsNmea> source;
    if (!gpsRecording_.empty() || demoDrive_) {
        const std::string path = demoDrive_ ? environment.rootFolder + "/" + kDemoDrive : gpsRecording_;
        std::string reason;
        source = openGpsRecording(navigation.gpsFix.get(), path, reason);
        if (!source) {
            std::fprintf(stderr, "korvel: %s\n", reason.c_str());
            return nullptr;
        }
        source->start();
    } else {
        source = korvel::openGpsSource(navigation.gpsFix.get(), profile_, platform::GpsPortTable::scanDevice(profile_),
                                       environment.dataFolder);
    }
    return source ? std::make_unique<GpsNmeaControl>(std::move(source)) : nullptr;
}

const uint32_t* LinuxApplication::gpsBaudRates() {
    static constexpr uint32_t kRates[] = {57600, 38400, 19200, 14400, 9600, 4800, 2400, 0};
    return kRates;
}

bool LinuxApplication::pumpMessages() {
    if (surface_ != nullptr && dialogStack() == surface_) {
        surface_->pumpInput();
        if (surface_->closeRequested()) {
            destroyMainWindow();
        }
    }
    WindowMessage message;
    while (!quit_ && queue_.take(message)) {
        dispatch(message);
    }
    return !quit_;
}

void LinuxApplication::dispatch(const WindowMessage& message) {
    const int code = message.message == platform::kTimerTickMessage ? kEventTimerTick : int(message.wParam);
    if (!acceptsMessage(message.message, code)) {
        discardMessage(message.message, code, message.lParam);
        return;
    }
    onAppEvent(code, message.message == platform::kTimerTickMessage ? 0 : message.lParam);
}

}  // namespace korvel
