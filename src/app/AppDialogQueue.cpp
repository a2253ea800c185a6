/*
 * Holds dialogs until they may be shown, then hands them on sorted by priority and queuing order.
 * showQueued empties the queue through takeInShowingOrder and, record by record, either puts the
 * dialog straight onto the stack or posts it as an event, depending on bootDone. A posted record
 * travels on the heap and belongs to the receiver once the post has succeeded.
 */
#include "app/AppDialogQueue.h"

#include "app/AppStartUp.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "core/events/AppEvents.h"
#include "ui/DialogStack.h"

#include <algorithm>
#include <memory>

namespace korvel {

namespace {

constexpr size_t kQueueCapacity = 10;
constexpr uint32_t kPriorityMask = 0xFF;

}  // namespace

AppDialogQueue::AppDialogQueue(const AppStartUp& startUp, const ScreensWing& screens, AppUiThread& ui)
    : startUp_(startUp), screens_(screens), ui_(ui) {
    queue_.reserve(kQueueCapacity);
}

void AppDialogQueue::queue(UIDialog* dialog, UIDialog* anchor, uint32_t priority) {
    // Only the low 8 bits of the priority count, so 0x105 sorts as 5. The size before the push
    // numbers the records 0, 1, 2.
    queue_.push_back(QueuedDialog{dialog, anchor, priority & kPriorityMask, static_cast<uint32_t>(queue_.size())});
}

std::vector<QueuedDialog> AppDialogQueue::takeInShowingOrder() {
    std::vector<QueuedDialog> queue;
    queue.swap(queue_);
    queue_.reserve(kQueueCapacity);
    std::erase_if(queue, [](const QueuedDialog& record) { return record.dialog == nullptr; });
    std::stable_sort(queue.begin(), queue.end(), [](const QueuedDialog& a, const QueuedDialog& b) {
        // Priorities 2, 1, 2 come out as the second, the first and the third record queued.
        return a.priority != b.priority ? a.priority < b.priority : a.sequence < b.sequence;
    });
    return queue;
}

void AppDialogQueue::showQueued() {
    for (const QueuedDialog& record : takeInShowingOrder()) {
        if (startUp_.bootDone) {
            insert(record);
        } else {
            post(record);
        }
    }
}

void AppDialogQueue::insert(const QueuedDialog& record) {
    if (DialogStack* stack = screens_.dialogStack.get(); stack != nullptr) {
        stack->insertAbove(record.dialog, record.anchor);
    }
}

void AppDialogQueue::post(const QueuedDialog& record) {
    auto shown = std::make_unique<ShowDialogRecord>(ShowDialogRecord{record.dialog, record.anchor});
    if (ui_.postAppEvent(kEventShowDialog, reinterpret_cast<intptr_t>(shown.get()))) {
        shown.release();
    }
}

}  // namespace korvel
