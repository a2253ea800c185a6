#include "navigation/positioning/GpsNmea.h"

namespace korvel {

GpsNmea::GpsNmea(GpsFix* fix) : Thread("GPS", kStackSize, kPriorityCode), receiver_(fix) {}

GpsNmea::~GpsNmea() {
    Thread::stop();
}

void GpsNmea::onStart() {
    openSource();
    GpsFix& gps = fix();
    gps.status = kGpsReceiving;
    gps.reset();
    gps.update();
    receiver_.clearSentence();
}

}  // namespace korvel
