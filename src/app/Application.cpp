#include "app/Application.h"

#include "core/config/ConfigTree.h"
#include "core/threading/WindowTimer.h"
#include "mapdata/LandmarkFiles.h"
#include "mapdata/MapRegistry.h"
#include "mapdata/ShieldLibrary.h"
#include "storage/DBManager.h"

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
}

Application::~Application() = default;

void Application::createLocks() {
    applicationLock_ = createLock();
    sharedDataLock_ = createLock();
}

int Application::gpsSourceStatus() {
    return gpsSource != nullptr ? gpsSource->statusWord() : kNoGpsSourceStatus;
}

int Application::gpsSourceValue() {
    return gpsSource != nullptr ? gpsSource->secondStatusWord() : 0;
}

bool Application::isGpsEnabled() {
    return gpsSource != nullptr ? gpsSource->isEnabled() : gpsEnabled;
}

void Application::setGpsEnabled(bool on) {
    gpsWasEnabled = isGpsEnabled();
    if (gpsSource != nullptr) {
        gpsSource->setEnabled(on);
    }
    if (on) {
        gpsEnabled = true;
        onGpsOn();
        return;
    }
    invalidateGpsPosition();
    gpsEnabled = false;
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

}  // namespace korvel
