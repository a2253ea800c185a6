// The timer service of the program: its "Timer" thread waits until the next
// timer is due (at most half a second) and posts the tick message to the
// main window, whose loop hands it to TimerThread::tick.
#pragma once

#include "core/threading/TimerThread.h"
#include "platform/Event.h"
#include "platform/MessageSink.h"

namespace korvel {

class WindowTimer : public TimerThread {
public:
    explicit WindowTimer(platform::MessageSink* mainWindow);
    ~WindowTimer() override;

    // Parks the thread and ends a wait in progress without a tick.
    bool suspend() override;
    void wake() override;

protected:
    // One wait, then one tick message.
    void run() override;

private:
    platform::Event period_;
    platform::MessageSink* mainWindow_;
};

}  // namespace korvel
