// Headless doubles for the toolkit's tests: a dialog stack over an
// in-memory RGB565 frame that records the rectangles copied to the screen,
// and a dialog that records what reaches it.
#pragma once

#include "graphics/canvas/RasterCanvas.h"
#include "support/hosts/TestHosts.h"
#include "ui/DialogStack.h"
#include "ui/MemoryDialogStack.h"
#include "ui/UIDialog.h"

#include <string>
#include <vector>

namespace korvel::test {

class TestScreen : public MemoryDialogStack {
public:
    // Resized here, so that the copies of the first layout are recorded too;
    // the stack asks the fake host of the test's hosts.
    TestScreen(int width, int height) : TestScreen(testHosts().stack, width, height) {}
    TestScreen(StackHost& host, int width, int height) : MemoryDialogStack(host) { onScreenResized(width, height); }

    void copyToScreen(const Rect* rect, bool whole) override {
        if (suspended == 0) copies.push_back(whole || rect == nullptr ? screenRect() : *rect);
    }

    std::vector<Rect> copies;
};

// Records commands, events, pointer hits and swipes; paints its
// background in its own colour.
class ProbeDialog : public UIDialog {
public:
    explicit ProbeDialog(std::string name = "ProbeDialog", std::vector<std::string>* deaths = nullptr)
        : name_(std::move(name)), deaths_(deaths) {
        setFlag(kFlagOpaque, true);
    }
    ~ProbeDialog() override {
        if (deaths_ != nullptr) deaths_->push_back(name_);
    }
    const char* getClassName() const override { return name_.c_str(); }
    int getDialogId() const override { return dialogId; }
    int getBaseDialogId() const override { return baseId; }
    // A probe named "MapDialog" declares what the map screen declares.
    bool takesVolumeKeys() const override { return name_ == "MapDialog"; }
    bool recordsPenAtMapCursor() const override { return name_ == "MapDialog"; }
    void handleEvent(int kind, intptr_t id) override {
        events.push_back({kind, int(id)});
        if (closeSelfOnKey && dialogStack() != nullptr) {
            dialogStack()->close(this, false);
            if (deaths_ != nullptr) deaths_->push_back(name_ + " handled");  // still running its own handler
        }
        UIDialog::handleEvent(kind, id);
    }
    void handleCommand(int id) override {
        commands.push_back(id);
        UIDialog::handleCommand(id);
    }
    void handlePointer(int kind, PointerEvent& event) override { pointers.push_back({kind, event.x, event.y}); }
    void onSwipe(int direction, int speed, UIPoint start, UIPoint end) override {
        swipes.push_back(direction);
        UIDialog::onSwipe(direction, speed, start, end);
    }
    void onFirstActivate() override { ++firstActivations; }
    void onShow() override { ++shows; }

    struct Event {
        int kind;
        int id;
        bool operator==(const Event&) const = default;
    };
    struct Pointer {
        int kind, x, y;
        bool operator==(const Pointer&) const = default;
    };
    std::vector<Event> events;
    std::vector<int> commands;
    std::vector<Pointer> pointers;
    std::vector<int> swipes;
    int firstActivations = 0;
    int shows = 0;
    int dialogId = 0;
    int baseId = 0;
    bool closeSelfOnKey = false;

private:
    std::string name_;
    std::vector<std::string>* deaths_;
};

// RGB565 of an opaque ARGB colour.
inline uint16_t rgb565(uint32_t argb) {
    return uint16_t((((argb >> 16) & 0xFF) >> 3) << 11 | (((argb >> 8) & 0xFF) >> 2) << 5 | ((argb & 0xFF) >> 3));
}

}  // namespace korvel::test
