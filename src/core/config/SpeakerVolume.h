// The guidance volume, the setting "SpeakerVolume": a level from 0 (silent)
// to 5, created as 4, which the volume bar shows as a percent. The sound
// player and the volume widget share these tables.
#pragma once

namespace korvel {

constexpr int kMaxSpeakerLevel = 5;
constexpr int kDefaultSpeakerLevel = 4;

// The bar percent of a level; levels outside 0 to 5 are clamped first.
int speakerLevelPercent(int level);
// The level a bar percent stands for.
int speakerLevelFromPercent(int percent);

}  // namespace korvel
