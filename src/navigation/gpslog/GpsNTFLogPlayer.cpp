/*
 * Replays a track log that was loaded whole into memory. run repeats playNext, which fetches a
 * record through readNext under the log lock and publishes it after the lock is released. openLog
 * swaps the log under the same lock, and previous_ carries the values that the next delta builds
 * on.
 */
#include "navigation/gpslog/GpsNTFLogPlayer.h"

#include <mutex>

#include "core/io/ErrorLog.h"

namespace korvel {
namespace {

// Starting values for decoding. A field that the log's mask leaves out keeps them through the
// whole playback, because each record begins as a copy of the one before.
NtfRecord emptyRecord() {
    NtfRecord record;
    record.values[kNtfLatitude] = kUnsetCoordinate;
    record.values[kNtfLongitude] = kUnsetCoordinate;
    record.values[kNtfAccuracy] = -1;
    return record;
}

}  // namespace

GpsNTFLogPlayer::GpsNTFLogPlayer(GpsFix* fix) : GpsNmea(fix) {
    setEnabled(true);
}

GpsNTFLogPlayer::~GpsNTFLogPlayer() {
    // The thread works on this object's members, so it has to end before they are destroyed.
    Thread::stop();
}

bool GpsNTFLogPlayer::openLog(const std::string& name, const std::string& folder) {
    std::lock_guard guard(logLock_);
    playing_ = false;
    // The reader was set up on bytes_, so it goes before the buffer is refilled.
    reader_.reset();
    fileOpen_ = false;
    recordsRead_ = 0;
    previous_ = emptyRecord();
    if (!readWholeFile(folder + "/" + name, bytes_)) {
        logErrorLine("GPS log player: cannot read " + name);
        return false;
    }
    reader_ = std::make_unique<NtfRecordReader>(bytes_.data(), bytes_.size());
    const bool upload = name.find(".ngl") != std::string::npos;
    if (!(upload ? reader_->readUploadHeader() : reader_->readRecorderHeader())) {
        logErrorLine("GPS log player: " + name + " has no valid header");
        reader_.reset();
        bytes_.clear();
        return false;
    }
    fileOpen_ = true;
    playing_ = true;
    return true;
}

GpsNTFLogPlayer::Next GpsNTFLogPlayer::readNext(NtfRecord& record) {
    std::lock_guard guard(logLock_);
    if (!playing_) {
        return Next::NothingPlays;
    }
    // The reader applies deltas to the record it is given, so that record must hold the previous
    // values.
    record = previous_;
    const NtfRecordReader::Step step = reader_->next(record);
    if (step == NtfRecordReader::Step::Record) {
        ++recordsRead_;
        // A record is published only if its predecessor also has a time; otherwise it just becomes
        // the base for the next one.
        const bool publishable = previous_.time != 0 && record.time != 0;
        previous_ = record;
        return publishable ? Next::Publish : Next::Base;
    }
    if (step == NtfRecordReader::Step::Corrupt) {
        // A torn or damaged record: what follows cannot be trusted.
        logErrorLine("GPS log player: damaged record after record " + std::to_string(recordsRead_));
    }
    playing_ = false;
    reader_.reset();
    bytes_.clear();
    return Next::Ended;
}

void GpsNTFLogPlayer::publish(const NtfRecord& record) {
    GpsFix& gps = fix();
    gps.filterOn = false;
    gps.rawLatitude = record.values[kNtfLatitude];
    gps.rawLongitude = record.values[kNtfLongitude];
    gps.rawAltitude = static_cast<float>(record.values[kNtfAltitude]);
    gps.horizontalAccuracy = record.values[kNtfAccuracy];
    gps.rawSpeedKmh = static_cast<float>(record.values[kNtfSpeed]);
    gps.rawHeading = record.values[kNtfCourse];
    // The recorded quality is not used: a replayed record counts as a 3D fix.
    gps.newQuality = GpsFix::kFix3D;
    gps.update();
}

bool GpsNTFLogPlayer::playNext() {
    NtfRecord record;
    const Next next = readNext(record);
    if (next == Next::Publish) {
        publish(record);
        return true;
    }
    // A base record leaves the fix untouched; only the end of a log or an idle player resets it.
    if (next != Next::Base) {
        fix().reset();
        fix().update();
    }
    return false;
}

void GpsNTFLogPlayer::run() {
    while (!stopRequested()) {
        // Taken before playNext, which clears playing_ at the end of a log. A base record or the
        // end therefore leads straight into the next pass, while a pass that began idle sleeps.
        const bool wasPlaying = playing_;
        if (playNext()) {
            handOverThenPause(kRecordIntervalMs);
        } else if (!wasPlaying) {
            sleepUnlessStopped(kIdleIntervalMs);
        }
    }
}

}  // namespace korvel
