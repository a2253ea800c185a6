// The speed alarm's thresholds: the setting "SpeedAlarm" names a row from
// 1 to 15 (0: no alarm). Rows 13 to 15 exist only in mph; their km/h value
// 0 means no alarm.
#pragma once

namespace korvel {

inline constexpr int kSpeedAlarmRows = 15;
inline constexpr int kSpeedAlarmKmh[kSpeedAlarmRows] = {50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 0, 0, 0};
inline constexpr int kSpeedAlarmMph[kSpeedAlarmRows] = {30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100};

}  // namespace korvel
