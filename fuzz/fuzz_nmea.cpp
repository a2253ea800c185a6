// Feeds outside bytes through the NMEA framing and sentence parsers (and the
// serial scan's block classifier) and checks that the sentence buffer stays
// within its size and that any position read is a real position.
#include "navigation/positioning/CeSerialGps.h"
#include "navigation/positioning/GpsFix.h"
#include "navigation/positioning/NmeaReceiver.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// One more than the degrees of a half turn, in world units.
constexpr int32_t kBeyondHalfTurn = 181 * 600000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    korvel::GpsFix fix;
    korvel::NmeaReceiver receiver(&fix);
    // The first byte picks the device model and the filter, the rest is the stream.
    if (size > 0) {
        receiver.setDeviceModel((data[0] & 1) != 0 ? korvel::NmeaReceiver::kModelCountingSilentSatellites : 0);
        fix.filterOn = (data[0] & 2) != 0;
    }
    for (size_t i = 1; i < size; ++i) {
        receiver.onChar(static_cast<char>(data[i]));
        check(receiver.sentence().size() <= static_cast<size_t>(korvel::NmeaReceiver::kMaxSentenceLength));
    }
    if (fix.rawLatitude != korvel::kUnsetCoordinate) {
        check(fix.rawLatitude > -kBeyondHalfTurn && fix.rawLatitude < kBeyondHalfTurn);
        check(fix.rawLongitude > -kBeyondHalfTurn && fix.rawLongitude < kBeyondHalfTurn);
    }
    std::atomic<bool> running{true};
    korvel::CeSerialGps::classifyBlock(data, size, running);
    return 0;
}
