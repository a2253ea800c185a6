// Base of the live GPS sources: the "GPS" worker thread with the NMEA
// receiver that turns the bytes its transport reads into the GPS fix, and the
// operations the application uses on whichever source is active.
#pragma once

#include "core/threading/Thread.h"
#include "navigation/positioning/NmeaReceiver.h"

#include <cstdint>

namespace korvel {

class GpsNmea : public Thread {
public:
    static constexpr size_t kStackSize = 8196;
    static constexpr int kPriorityCode = 3;

    explicit GpsNmea(GpsFix* fix);
    ~GpsNmea() override;

    // Asks for a port and rate; answers the source's new state.
    virtual int setPort(int32_t port, int32_t baudRate) = 0;
    virtual bool isOpen() const = 0;
    virtual const char* className() const = 0;
    virtual bool openSource() = 0;
    virtual void closeSource() = 0;
    // Reopens the transport.
    virtual void restart() = 0;
    virtual bool isReceiving() const { return false; }

    void setEnabled(bool on) { receiver_.setEnabled(on); }
    bool isEnabled() const { return receiver_.isEnabled(); }
    GpsFix& fix() { return *receiver_.fix(); }

protected:
    // Opens the transport and publishes the empty fix.
    void onStart() override;
    void onStop() override { closeSource(); }
    // Sleeps in short slices and returns early once the thread is asked to stop.
    void sleepUnlessStopped(uint32_t milliseconds);
    // A recording's player, after each reading it published: waits until
    // the program has taken it, however long that takes while a follower
    // takes the readings, then the pause to the next reading on the wall
    // clock, unless the follower paces the recording on its own clock.
    void handOverThenPause(uint32_t milliseconds);

    NmeaReceiver receiver_;
};

}  // namespace korvel
