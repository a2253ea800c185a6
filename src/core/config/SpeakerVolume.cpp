#include "core/config/SpeakerVolume.h"

#include <algorithm>

namespace korvel {

int speakerLevelPercent(int level) {
    if (level <= 0) return 0;
    if (level >= kMaxSpeakerLevel) return 100;
    // Inside the band that speakerLevelFromPercent reads back as the same
    // level, so a bar shown for a level and let go leaves the level alone.
    return level * 20 - 5;
}

int speakerLevelFromPercent(int percent) {
    if (percent < 10) return 0;
    if (percent > 90) return kMaxSpeakerLevel;
    return std::min(percent / 20 + 1, kMaxSpeakerLevel);
}

}  // namespace korvel
