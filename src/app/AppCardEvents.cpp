// The removal and return of the storage card that holds the installed data:
// the watch's messages become application events, and the events unload
// and reload what lives on the card while the event notice tells the user.
#include "app/Application.h"
#include "core/events/AppEvents.h"
#include "core/threading/Thread.h"
#include "ui/UiHost.h"

#include <cstdio>
#include <cstring>

namespace korvel {

namespace {

constexpr const char* kEventNoticeClass = "AppEventDialog";

// A missing or empty stack counts as no match, so a caller that gets true may use stack->top()
// without checking either again.
bool topIs(const DialogStack* stack, const char* className) {
    return stack != nullptr && stack->top() != nullptr && std::strcmp(stack->top()->getClassName(), className) == 0;
}

}  // namespace

// The result says whether the message belongs to the card watch, not whether it led to an event:
// one that disagrees with cardPresent is swallowed and still returns true. The flag changes only
// when the posted event is handled, so two removal messages in quick succession can both post;
// onCardRemoved drops the second through cardRemovalHandled.
bool Application::onCardWatchMessage(uint32_t message, uintptr_t wParam) {
    switch (message) {
        case platform::kCardWaitProgressMessage:
            if (!cardPresent) {
                postAppEvent(kEventCardWaitProgress, intptr_t(wParam));
            }
            return true;
        case platform::kCardWaitTimeoutMessage:
            if (!cardPresent) {
                postAppEvent(kEventCardWaitTimeout, 0);
            }
            return true;
        case platform::kCardStateMessage:
            if (cardPresent && wParam == platform::kCardRemoved) {
                postAppEvent(kEventCardRemoved, 0);
            } else if (!cardPresent && wParam == platform::kCardInserted) {
                postAppEvent(kEventCardInserted, 0);
            }
            return true;
        default:
            return false;
    }
}

UIDialog* Application::topEventNotice() const {
    DialogStack* stack = dialogStack();
    return topIs(stack, kEventNoticeClass) ? stack->top() : nullptr;
}

// A notice already on top is switched to the new kind in place, and closeToRoot then has no
// effect. Only when a new one has to be created are the screens above the root closed first.
void Application::showEventNotice(int kind, bool closeToRoot) {
    DialogStack* stack = dialogStack();
    const BootServices::EventNotice& notice = bootServices.eventNotice;
    if (UIDialog* top = topEventNotice(); top != nullptr && notice.setEvent) {
        notice.setEvent(*top, kind);
    } else if (stack != nullptr && notice.create) {
        if (closeToRoot) {
            stack->closeToRoot();
        }
        if (UIDialog* dialog = notice.create(*this, kind); dialog != nullptr) {
            stack->show(dialog);
        }
    }
    if (stack != nullptr) {
        stack->flush();
    }
}

// A null or empty text skips the log line, but the percentage and the text as given still go to
// the notice. Without a notice on top only the log and the flush remain.
void Application::cardStep(int percent, const char* text) {
    if (text != nullptr && *text != '\0') {
        std::fprintf(stderr, "card: %d%% %s\n", percent, text);
    }
    if (UIDialog* top = topEventNotice(); top != nullptr && bootServices.eventNotice.setText) {
        bootServices.eventNotice.setText(*top, percent, text);
    }
    if (DialogStack* stack = dialogStack(); stack != nullptr) {
        stack->flush();
    }
}

// Event 22: what reads the card lets go of it, and the watch looks for its
// return. Before the boot has passed all its steps the program cannot go on.
void Application::onCardRemoved() {
    if (!bootDone) {
        if (topIs(dialogStack(), "OptionPane")) {
            dialogStack()->close(dialogStack()->top(), false);
        }
        showBootError("The storage card was removed!", false);
        return;
    }
    if (cardRemovalHandled || !running) {
        return;
    }
    std::fprintf(stderr, "card: removed\n");
    // Cleared before the unloading starts, because the wait progress and timeout messages are
    // passed on only while the card counts as absent.
    cardPresent = false;
    if (platform.timer) {
        platform.timer->suspend();
    }
    if (bootServices.releaseMapsForCard) {
        // The call stands left of the || so that it runs even when the flag is already true. Once
        // set, the flag stays set until onCardInserted has handed it on.
        navigation.routeDroppedByCard = bootServices.releaseMapsForCard(*this) || navigation.routeDroppedByCard;
    }
    // The threads are halted before the maps and the database are closed below, so that they do
    // not work on data that is being taken away.
    suspendThreads(true);
    showEventNotice(resumePending ? kNoticeResumeCardRemoved : kEventCardRemoved, true);
    cardStep(25, "Unloading Maps...");
    if (maps.registry) {
        maps.registry->closeAll();
    }
    cardStep(50, "Unloading Images...");
    cardStep(75, "Unloading Voices...");
    // A database that does not lie beside the program stays open through the removal;
    // onCardInserted tests the same condition before it reopens.
    if (dataBesideProgram() && stores.mainDb) {
        cardStep(100, "Closing Database...");
        stores.mainDb->close();
    }
    if (platform.sysWatch && platform.sysWatch->isSuspended()) {
        platform.sysWatch->resume();
    }
    cardStep(100, nullptr);
    // Set last, since onCardInserted does nothing until this is true: the reload cannot begin on a
    // half-finished unload.
    cardRemovalHandled = true;
}

// Event 23: the maps and (when it lives on the card) the database are
// opened again and the threads go on.
void Application::onCardInserted() {
    if (!cardRemovalHandled || !running || !bootDone) {
        return;
    }
    std::fprintf(stderr, "card: back\n");
    cardPresent = true;
    showEventNotice(resumePending ? kNoticeResumeCardInserted : kEventCardInserted, false);
    cardStep(20, "Loading Images...");
    cardStep(40, "Loading Maps...");
    if (maps.registry) {
        maps.registry->scanMaps();
    }
    if (dataBesideProgram() && stores.mainDb) {
        cardStep(60, "Open Database...");
        // Any result but 0 is a failure. The early return leaves the timer and the threads
        // suspended and cardRemovalHandled set, so nothing runs on without its database.
        if (stores.mainDb->reopen() != 0) {
            // The notice stays; answering the message ends the program.
            uiHost().showRestartMessage("Missing or invalid database!");
            return;
        }
    }
    cardStep(80, "Resuming Threads...");
    // From here a new removal is accepted again; the maps and the database are already open when
    // the timer and the threads resume.
    cardRemovalHandled = false;
    if (platform.timer) {
        platform.timer->resume();
        platform.timer->tick();
    }
    suspendThreads(false);
    cardStep(100, "Done!");
    // The notice goes first, so the reload and the new layout below work on the screens that were
    // under it.
    if (UIDialog* notice = topEventNotice(); notice != nullptr) {
        dialogStack()->close(notice, false);
    }
    if (DialogStack* stack = dialogStack(); stack != nullptr) {
        stack->reloadAll();
        stack->relayoutAll();
    }
    if (bootServices.reloadMapsAfterCard) {
        bootServices.reloadMapsAfterCard(*this, navigation.routeDroppedByCard);
    }
    // Cleared only after reloadMapsAfterCard has received it, which needs to know whether the
    // removal cost the user the route.
    navigation.routeDroppedByCard = false;
    resumePending = false;
}

void Application::onCardWaitProgress(int percent) {
    if (running && !cardPresent && topEventNotice() != nullptr) {
        cardStep(percent, nullptr);
    }
}

void Application::onCardWaitTimeout() {
    if (!running) {
        return;
    }
    std::fprintf(stderr, "card: not back in time\n");
    if (!cardPresent && topEventNotice() != nullptr) {
        showEventNotice(kEventCardWaitTimeout, false);
    } else {
        showEventNotice(kEventCardInserted, false);
    }
}

}  // namespace korvel
