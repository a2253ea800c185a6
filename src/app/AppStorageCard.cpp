// The removal and return of the storage card that holds the installed data:
// the watch's messages become application events, and the events unload
// and reload what lives on the card while the event notice tells the user.
#include "app/AppStorageCard.h"
#include "app/AppPlatform.h"
#include "app/AppRestartMessage.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "app/BootErrors.h"
#include "app/BootServices.h"
#include "core/config/AppEnvironment.h"
#include "core/events/AppEvents.h"
#include "core/threading/Thread.h"
#include "graphics/text/Font.h"
#include "screens/map/MapDialog.h"

#include <cstdio>
#include <cstring>

namespace korvel {

namespace {

// The notice comes out of the BootServices hooks as a plain UIDialog, so it is recognised by the
// class name it reports; one that reports another name is not found by topEventNotice.
constexpr const char* kEventNoticeClass = "AppEventDialog";

// Looks at the top dialog alone: a notice covered by another dialog does not count, and a missing
// or empty stack gives false.
bool topIs(const DialogStack* stack, const char* className) {
    return stack != nullptr && stack->top() != nullptr && std::strcmp(stack->top()->getClassName(), className) == 0;
}

}  // namespace

void AppStorageCard::updateFontFolders() {
    setFontFolders("");
}

void AppStorageCard::refreshCanvasFonts() {
    setFontFolders(ports_.environment.fontsFolder);
}

void AppStorageCard::setFontFolders(const std::string& folder) {
    {
        // The lock covers the canvas change only; it is released before the map is asked to change
        // its fonts.
        std::lock_guard<platform::RecursiveLock> guard(ports_.ui.applicationLock());
        if (DialogStack* stack = ports_.screens.dialogStack.get();
            stack != nullptr && stack->canvas().fontSet() != nullptr) {
            stack->canvas().setFontFolder(folder);
        }
    }
    // The cast gives null both when there is no map screen yet and when the screen is of another
    // type; the map step is then left out.
    if (auto* map = dynamic_cast<MapDialog*>(ports_.screens.mapScreen); map != nullptr) {
        if (!map->mapView().setFontFolder(folder)) {
            std::fprintf(stderr, "fonts: the map's drawing did not stop; its labels keep their fonts\n");
        }
    }
    reportScreenFont();
}

void AppStorageCard::reportScreenFont() const {
    DialogStack* stack = ports_.screens.dialogStack.get();
    const Font* font = stack != nullptr ? stack->canvas().currentFont() : nullptr;
    // Each link of the chain may be null, so the one test of the face covers a missing stack, font
    // and face alike.
    const FT_Face face = font != nullptr ? font->face() : nullptr;
    if (face == nullptr) {
        std::fprintf(stderr, "fonts: the screens have no font\n");
        return;
    }
    // FreeType may leave either name null, and a null passed to "%s" is undefined behaviour.
    std::fprintf(stderr, "fonts: the screens draw in %s %s\n", face->family_name != nullptr ? face->family_name : "?",
                 face->style_name != nullptr ? face->style_name : "");
}

// True means the message was one of the card's, even when it posted nothing. The flags are not
// changed here but in the event handlers, so a repeated message can post its event twice;
// removalHandled makes the second one harmless.
bool AppStorageCard::onWatchMessage(uint32_t message, uintptr_t wParam) {
    switch (message) {
        case platform::kCardWaitProgressMessage:
            if (!present) {
                ports_.ui.postAppEvent(kEventCardWaitProgress, intptr_t(wParam));
            }
            return true;
        case platform::kCardWaitTimeoutMessage:
            if (!present) {
                ports_.ui.postAppEvent(kEventCardWaitTimeout, 0);
            }
            return true;
        case platform::kCardStateMessage:
            if (present && wParam == platform::kCardRemoved) {
                ports_.ui.postAppEvent(kEventCardRemoved, 0);
            } else if (!present && wParam == platform::kCardInserted) {
                ports_.ui.postAppEvent(kEventCardInserted, 0);
            }
            return true;
        default:
            return false;
    }
}

UIDialog* AppStorageCard::topEventNotice() const {
    DialogStack* stack = ports_.screens.dialogStack.get();
    return topIs(stack, kEventNoticeClass) ? stack->top() : nullptr;
}

void AppStorageCard::showEventNotice(int kind, bool closeToRoot) {
    DialogStack* stack = ports_.screens.dialogStack.get();
    const BootServices::EventNotice& notice = ports_.services.eventNotice;
    // A notice already on top is switched in place and closeToRoot is then ignored; the screens
    // above the root are closed only when a new notice is made.
    if (UIDialog* top = topEventNotice(); top != nullptr && notice.setEvent) {
        notice.setEvent(*top, kind);
    } else if (stack != nullptr && notice.create) {
        if (closeToRoot) {
            stack->closeToRoot();
        }
        if (UIDialog* dialog = notice.create(kind); dialog != nullptr) {
            stack->show(dialog);
        }
    }
    if (stack != nullptr) {
        stack->flush();
    }
}

void AppStorageCard::step(int percent, const char* text) {
    // Without a text nothing is logged, which keeps the frequent wait progress out of the log; the
    // notice is still given the percentage.
    if (text != nullptr && *text != '\0') {
        std::fprintf(stderr, "card: %d%% %s\n", percent, text);
    }
    if (UIDialog* top = topEventNotice(); top != nullptr && ports_.services.eventNotice.setText) {
        ports_.services.eventNotice.setText(*top, percent, text);
    }
    if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) {
        stack->flush();
    }
}

// Event 22: what reads the card lets go of it, and the watch looks for its
// return. Before the boot has passed all its steps the program cannot go on.
void AppStorageCard::onRemoved() {
    // This path leaves present true and removalHandled false, so putting the card back does not
    // start the return sequence.
    if (!ports_.bootDone) {
        if (topIs(ports_.screens.dialogStack.get(), "OptionPane")) {
            ports_.screens.dialogStack.get()->close(ports_.screens.dialogStack.get()->top(), false);
        }
        ports_.errors.showBootError("The storage card was removed!", false);
        return;
    }
    if (removalHandled || !ports_.running) {
        return;
    }
    std::fprintf(stderr, "card: removed\n");
    // From here on the watch's wait and insertion messages are let through; onWatchMessage drops
    // them while the card counts as present.
    present = false;
    if (ports_.platform.timer) {
        ports_.platform.timer->suspend();
    }
    if (ports_.services.releaseMapsForCard) {
        // The hook stands first so that it runs even when the flag is already set; the other way
        // round, the short circuit would skip the release. The flag stays set until onInserted has
        // handed it on.
        ports_.navigation.routeDroppedByCard =
            ports_.services.releaseMapsForCard() || ports_.navigation.routeDroppedByCard;
    }
    // The threads are held before the maps and the database close; onInserted keeps the reverse
    // order and lets them go only after both are open again.
    suspendThreads(true);
    updateFontFolders();
    showEventNotice(resumePending ? kNoticeResumeCardRemoved : kEventCardRemoved, true);
    step(25, "Unloading Maps...");
    if (ports_.maps.registry) {
        ports_.maps.registry->closeAll();
    }
    step(50, "Unloading Images...");
    step(75, "Unloading Voices...");
    // onInserted tests the same condition, so only a database closed here is reopened there.
    if (ports_.program.dataBesideProgram() && ports_.stores.mainDb) {
        step(100, "Closing Database...");
        ports_.stores.mainDb->close();
    }
    if (ports_.platform.sysWatch && ports_.platform.sysWatch->isSuspended()) {
        ports_.platform.sysWatch->resume();
    }
    step(100, nullptr);
    // Set last, because onInserted does nothing until the whole removal has run.
    removalHandled = true;
}

// Event 23: the maps and (when it lives on the card) the database are
// opened again and the threads go on.
void AppStorageCard::onInserted() {
    if (!removalHandled || !ports_.running || !ports_.bootDone) {
        return;
    }
    std::fprintf(stderr, "card: back\n");
    present = true;
    refreshCanvasFonts();
    showEventNotice(resumePending ? kNoticeResumeCardInserted : kEventCardInserted, false);
    step(20, "Loading Images...");
    step(40, "Loading Maps...");
    if (ports_.maps.registry) {
        ports_.maps.registry->scanMaps();
    }
    if (ports_.program.dataBesideProgram() && ports_.stores.mainDb) {
        step(60, "Open Database...");
        // Zero means the database is open. Otherwise the sequence stops here, with the timer and
        // the threads still held.
        if (ports_.stores.mainDb->reopen() != 0) {
            // The notice stays; answering the message ends the program.
            korvel::showRestartMessage({ports_.screens, ports_.platform, ports_.ui, ports_.program},
                                       "Missing or invalid database!");
            return;
        }
    }
    step(80, "Resuming Threads...");
    // Cleared so that the next removal is handled; onRemoved returns early while it is set.
    removalHandled = false;
    if (ports_.platform.timer) {
        ports_.platform.timer->resume();
        ports_.platform.timer->tick();
    }
    suspendThreads(false);
    step(100, "Done!");
    if (UIDialog* notice = topEventNotice(); notice != nullptr) {
        ports_.screens.dialogStack.get()->close(notice, false);
    }
    if (DialogStack* stack = ports_.screens.dialogStack.get(); stack != nullptr) {
        stack->reloadAll();
        stack->relayoutAll();
    }
    if (ports_.services.reloadMapsAfterCard) {
        // The hook learns whether any release since the last return dropped a route; the flag is
        // cleared only afterwards.
        ports_.services.reloadMapsAfterCard(ports_.navigation.routeDroppedByCard);
    }
    ports_.navigation.routeDroppedByCard = false;
    resumePending = false;
}

void AppStorageCard::onWaitProgress(int percent) {
    if (ports_.running && !present && topEventNotice() != nullptr) {
        step(percent, nullptr);
    }
}

void AppStorageCard::onWaitTimeout() {
    if (!ports_.running) {
        return;
    }
    std::fprintf(stderr, "card: not back in time\n");
    // Only the notice changes here: present and removalHandled keep their values, so an insertion
    // reported later still runs onInserted.
    if (!present && topEventNotice() != nullptr) {
        showEventNotice(kEventCardWaitTimeout, false);
    } else {
        showEventNotice(kEventCardInserted, false);
    }
}

}  // namespace korvel
