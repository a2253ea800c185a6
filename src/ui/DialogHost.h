// What the dialogs, the on-screen keyboard and the widgets ask of the stack
// they live on: its top and root, showing and closing dialogs, the dialogs
// that take the tick, and the canvas. The dialog stack implements it; the
// element tree and the widgets reach the stack through this alone, so they
// stay apart from its input dispatch, painting and macro recording.
#pragma once

#include <cstdint>

namespace korvel {

class RasterCanvas;
class UIDialog;

class DialogHost {
public:
    // The rhythm of the stack's tick, in milliseconds.
    static constexpr uint32_t kTickPeriod = 90;

    // The host of the program's dialogs, or null while there is none.
    static DialogHost* current();

    virtual UIDialog* root() const = 0;
    virtual UIDialog* top() const = 0;
    virtual bool isOnStack(const UIDialog* dialog) const = 0;
    virtual void show(UIDialog* dialog) = 0;
    // Lays the top dialog out again for its new keyboard state.
    virtual void prepareTop(UIDialog* dialog) = 0;
    virtual void close(UIDialog* dialog, bool keep) = 0;
    virtual void closeToRoot() = 0;
    // A dialog with tick receivers is ticked while it is listed here.
    virtual void addPeriodicListener(UIDialog* dialog) = 0;
    virtual void removePeriodicListener(UIDialog* dialog) = 0;
    virtual RasterCanvas& canvas() = 0;

protected:
    DialogHost() = default;
    virtual ~DialogHost() = default;
    DialogHost(const DialogHost&) = delete;
    DialogHost& operator=(const DialogHost&) = delete;

    // The first stack made is the program's; it leaves with null.
    static void setCurrent(DialogHost* host);
};

}  // namespace korvel
