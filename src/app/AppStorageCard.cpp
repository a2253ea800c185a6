// The removal and return of the storage card that holds the installed data:
// the watch's messages become application events, and the events unload
// and reload what lives on the card while the event notice tells the user.
#include "app/AppStorageCard.h"
#include "app/AppEventHandler.h"
#include "app/AppRestartMessage.h"
#include "app/AppStartUp.h"
#include "app/Application.h"
#include "core/events/AppEvents.h"
#include "core/threading/Thread.h"
#include "graphics/text/Font.h"
#include "screens/map/MapDialog.h"

#include <cstdio>
#include <cstring>

namespace korvel {

namespace {

constexpr const char* kEventNoticeClass = "AppEventDialog";

bool topIs(const DialogStack* stack, const char* className) {
    return stack != nullptr && stack->top() != nullptr && std::strcmp(stack->top()->getClassName(), className) == 0;
}

}  // namespace

void AppStorageCard::updateFontFolders() {
    setFontFolders("");
}

void AppStorageCard::refreshCanvasFonts() {
    setFontFolders(app_.environment().fontsFolder);
}

void AppStorageCard::setFontFolders(const std::string& folder) {
    {
        std::lock_guard<platform::RecursiveLock> guard(app_.applicationLock());
        if (DialogStack* stack = app_.dialogStack(); stack != nullptr && stack->canvas().fontSet() != nullptr) {
            stack->canvas().setFontFolder(folder);
        }
    }
    if (auto* map = dynamic_cast<MapDialog*>(app_.screens().mapScreen); map != nullptr) {
        if (!map->mapView().setFontFolder(folder)) {
            std::fprintf(stderr, "fonts: the map's drawing did not stop; its labels keep their fonts\n");
        }
    }
    reportScreenFont();
}

void AppStorageCard::reportScreenFont() const {
    DialogStack* stack = app_.dialogStack();
    const Font* font = stack != nullptr ? stack->canvas().currentFont() : nullptr;
    const FT_Face face = font != nullptr ? font->face() : nullptr;
    if (face == nullptr) {
        std::fprintf(stderr, "fonts: the screens have no font\n");
        return;
    }
    std::fprintf(stderr, "fonts: the screens draw in %s %s\n", face->family_name != nullptr ? face->family_name : "?",
                 face->style_name != nullptr ? face->style_name : "");
}

bool AppStorageCard::onWatchMessage(uint32_t message, uintptr_t wParam) {
    switch (message) {
        case platform::kCardWaitProgressMessage:
            if (!present) {
                app_.postAppEvent(kEventCardWaitProgress, intptr_t(wParam));
            }
            return true;
        case platform::kCardWaitTimeoutMessage:
            if (!present) {
                app_.postAppEvent(kEventCardWaitTimeout, 0);
            }
            return true;
        case platform::kCardStateMessage:
            if (present && wParam == platform::kCardRemoved) {
                app_.postAppEvent(kEventCardRemoved, 0);
            } else if (!present && wParam == platform::kCardInserted) {
                app_.postAppEvent(kEventCardInserted, 0);
            }
            return true;
        default:
            return false;
    }
}

UIDialog* AppStorageCard::topEventNotice() const {
    DialogStack* stack = app_.dialogStack();
    return topIs(stack, kEventNoticeClass) ? stack->top() : nullptr;
}

void AppStorageCard::showEventNotice(int kind, bool closeToRoot) {
    DialogStack* stack = app_.dialogStack();
    const BootServices::EventNotice& notice = app_.bootServices().eventNotice;
    if (UIDialog* top = topEventNotice(); top != nullptr && notice.setEvent) {
        notice.setEvent(*top, kind);
    } else if (stack != nullptr && notice.create) {
        if (closeToRoot) {
            stack->closeToRoot();
        }
        if (UIDialog* dialog = notice.create(app_, kind); dialog != nullptr) {
            stack->show(dialog);
        }
    }
    if (stack != nullptr) {
        stack->flush();
    }
}

void AppStorageCard::step(int percent, const char* text) {
    if (text != nullptr && *text != '\0') {
        std::fprintf(stderr, "card: %d%% %s\n", percent, text);
    }
    if (UIDialog* top = topEventNotice(); top != nullptr && app_.bootServices().eventNotice.setText) {
        app_.bootServices().eventNotice.setText(*top, percent, text);
    }
    if (DialogStack* stack = app_.dialogStack(); stack != nullptr) {
        stack->flush();
    }
}

// Event 22: what reads the card lets go of it, and the watch looks for its
// return. Before the boot has passed all its steps the program cannot go on.
void AppStorageCard::onRemoved() {
    if (!app_.startUp().bootDone) {
        if (topIs(app_.dialogStack(), "OptionPane")) {
            app_.dialogStack()->close(app_.dialogStack()->top(), false);
        }
        app_.events().showBootError("The storage card was removed!", false);
        return;
    }
    if (removalHandled || !app_.running) {
        return;
    }
    std::fprintf(stderr, "card: removed\n");
    present = false;
    if (app_.platform().timer) {
        app_.platform().timer->suspend();
    }
    if (app_.bootServices().releaseMapsForCard) {
        app_.navigation().routeDroppedByCard =
            app_.bootServices().releaseMapsForCard(app_) || app_.navigation().routeDroppedByCard;
    }
    suspendThreads(true);
    updateFontFolders();
    showEventNotice(resumePending ? kNoticeResumeCardRemoved : kEventCardRemoved, true);
    step(25, "Unloading Maps...");
    if (app_.maps().registry) {
        app_.maps().registry->closeAll();
    }
    step(50, "Unloading Images...");
    step(75, "Unloading Voices...");
    if (app_.dataBesideProgram() && app_.stores().mainDb) {
        step(100, "Closing Database...");
        app_.stores().mainDb->close();
    }
    if (app_.platform().sysWatch && app_.platform().sysWatch->isSuspended()) {
        app_.platform().sysWatch->resume();
    }
    step(100, nullptr);
    removalHandled = true;
}

// Event 23: the maps and (when it lives on the card) the database are
// opened again and the threads go on.
void AppStorageCard::onInserted() {
    if (!removalHandled || !app_.running || !app_.startUp().bootDone) {
        return;
    }
    std::fprintf(stderr, "card: back\n");
    present = true;
    refreshCanvasFonts();
    showEventNotice(resumePending ? kNoticeResumeCardInserted : kEventCardInserted, false);
    step(20, "Loading Images...");
    step(40, "Loading Maps...");
    if (app_.maps().registry) {
        app_.maps().registry->scanMaps();
    }
    if (app_.dataBesideProgram() && app_.stores().mainDb) {
        step(60, "Open Database...");
        if (app_.stores().mainDb->reopen() != 0) {
            // The notice stays; answering the message ends the program.
            korvel::showRestartMessage(app_, "Missing or invalid database!");
            return;
        }
    }
    step(80, "Resuming Threads...");
    removalHandled = false;
    if (app_.platform().timer) {
        app_.platform().timer->resume();
        app_.platform().timer->tick();
    }
    suspendThreads(false);
    step(100, "Done!");
    if (UIDialog* notice = topEventNotice(); notice != nullptr) {
        app_.dialogStack()->close(notice, false);
    }
    if (DialogStack* stack = app_.dialogStack(); stack != nullptr) {
        stack->reloadAll();
        stack->relayoutAll();
    }
    if (app_.bootServices().reloadMapsAfterCard) {
        app_.bootServices().reloadMapsAfterCard(app_, app_.navigation().routeDroppedByCard);
    }
    app_.navigation().routeDroppedByCard = false;
    resumePending = false;
}

void AppStorageCard::onWaitProgress(int percent) {
    if (app_.running && !present && topEventNotice() != nullptr) {
        step(percent, nullptr);
    }
}

void AppStorageCard::onWaitTimeout() {
    if (!app_.running) {
        return;
    }
    std::fprintf(stderr, "card: not back in time\n");
    if (!present && topEventNotice() != nullptr) {
        showEventNotice(kEventCardWaitTimeout, false);
    } else {
        showEventNotice(kEventCardInserted, false);
    }
}

}  // namespace korvel
