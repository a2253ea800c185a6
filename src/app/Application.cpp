#include "app/Application.h"
#include "app/AppDemo.h"
#include "app/AppItinerary.h"
#include "app/AppNavigationSession.h"
#include "app/AppRouting.h"

#include "app/BootThread.h"
#include "app/GpsSourceOpener.h"
#include "core/events/AppEvents.h"
#include "voice/VoiceSystem.h"

#include <algorithm>
#include <atomic>

namespace korvel {

namespace {

std::atomic<Application*> application{nullptr};

}  // namespace

Application* theApplication() {
    return application.load();
}

void setTheApplication(Application* app) {
    application.store(app);
}

Application::Application() {
    dialogQueue_.reserve(kDialogQueueCapacity);
    registerEventReceivers();
}

Application::~Application() {
    shutdown();
}

void Application::createLocks() {
    applicationLock_ = createLock();
    sharedDataLock_ = createLock();
    navigation.gpsFix = std::make_unique<GpsFix>(applicationLock_.get());
}

bool Application::playGpsRecording(const std::string& path, std::string& reason, uint32_t speed) {
    if (!navigation.gpsFix) {
        reason = "no GPS fix to feed";
        return false;
    }
    // A drive played faster than recorded waits for each prompt to be said.
    auto prompting = [this] { return platform.voices && platform.voices->player().isPlaying(); };
    std::unique_ptr<GpsNmea> player = openGpsRecording(navigation.gpsFix.get(), path, reason, speed, prompting);
    if (!player) {
        return false;
    }
    // The old source stops before the new one writes into the same fix.
    navigation.gpsSource.reset();
    player->start();
    navigation.gpsSource = std::make_unique<GpsNmeaControl>(std::move(player));
    navigation.gpsEnabled = true;
    return true;
}

int Application::gpsSourceStatus() {
    return navigation.gpsSource ? navigation.gpsSource->statusWord() : kNoGpsSourceStatus;
}

int Application::gpsSourceValue() {
    return navigation.gpsSource ? navigation.gpsSource->secondStatusWord() : 0;
}

bool Application::isGpsEnabled() {
    return navigation.gpsSource ? navigation.gpsSource->isEnabled() : navigation.gpsEnabled;
}

void Application::setGpsEnabled(bool on) {
    navigation.gpsWasEnabled = isGpsEnabled();
    if (navigation.gpsSource) {
        navigation.gpsSource->setEnabled(on);
    }
    if (on) {
        navigation.gpsEnabled = true;
        onGpsOn();
        return;
    }
    invalidateGpsPosition();
    navigation.gpsEnabled = false;
    onGpsOff();
}

void Application::queueDialog(UIDialog* dialog, UIDialog* anchor, uint32_t priority) {
    dialogQueue_.push_back(QueuedDialog{dialog, anchor, priority & 0xFF, static_cast<uint32_t>(dialogQueue_.size())});
}

void Application::showQueuedDialogs() {
    std::vector<QueuedDialog> queue;
    queue.swap(dialogQueue_);
    dialogQueue_.reserve(kDialogQueueCapacity);
    std::stable_sort(queue.begin(), queue.end(), [](const QueuedDialog& a, const QueuedDialog& b) {
        if ((a.dialog == nullptr) != (b.dialog == nullptr)) {
            return b.dialog == nullptr;
        }
        return a.priority != b.priority ? a.priority < b.priority : a.sequence < b.sequence;
    });
    for (const QueuedDialog& record : queue) {
        if (record.dialog == nullptr) {
            continue;
        }
        if (bootDone) {
            insertQueuedDialog(record.dialog, record.anchor);
        } else {
            postShowDialog(record.dialog, record.anchor);
        }
    }
}

void Application::insertQueuedDialog(UIDialog* dialog, UIDialog* anchor) {
    if (DialogStack* stack = dialogStack(); stack != nullptr) {
        stack->insertAbove(dialog, anchor);
    }
}

void Application::postShowDialog(UIDialog* dialog, UIDialog* anchor) {
    auto record = std::make_unique<ShowDialogRecord>(ShowDialogRecord{dialog, anchor});
    if (postAppEvent(kEventShowDialog, reinterpret_cast<intptr_t>(record.get()))) {
        record.release();
    }
}

}  // namespace korvel
