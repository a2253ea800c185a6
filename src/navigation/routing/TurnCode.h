// The maneuver word of a route segment: byte 0 the kind, byte 1 the
// direction, byte 2 flags, byte 3 a count (the turn on that side, or the
// roundabout exit).
#pragma once

#include <cstdint>

namespace korvel {

namespace ManeuverKind {
inline constexpr uint8_t Turn = 1;
inline constexpr uint8_t PassThrough = 2;
inline constexpr uint8_t Exit = 3;
inline constexpr uint8_t Silent = 4;
inline constexpr uint8_t UTurn = 5;
inline constexpr uint8_t Destination = 6;
}  // namespace ManeuverKind

namespace ManeuverDirection {
inline constexpr uint8_t Right = 1;
inline constexpr uint8_t Left = 2;
inline constexpr uint8_t Straight = 3;
inline constexpr uint8_t Roundabout = 4;
inline constexpr uint8_t Ferry = 5;
}  // namespace ManeuverDirection

namespace ManeuverFlags {
inline constexpr uint8_t Sharp = 0x1;
inline constexpr uint8_t Slight = 0x2;
inline constexpr uint8_t TurnAround = 0x4;
inline constexpr uint8_t SayKeep = 0x8;
inline constexpr uint8_t NearlyStraight = 0x10;
}  // namespace ManeuverFlags

struct TurnCode {
    uint8_t kind = 0;
    uint8_t direction = 0;
    uint8_t flags = 0;
    uint8_t count = 0;

    static TurnCode unpack(uint32_t word) {
        return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
                static_cast<uint8_t>(word >> 24)};
    }
    uint32_t pack() const {
        return uint32_t{kind} | uint32_t{direction} << 8 | uint32_t{flags} << 16 | uint32_t{count} << 24;
    }
    // The way round a roundabout up to the exit taken.
    bool isRoundaboutExit() const { return kind == ManeuverKind::Exit && direction == ManeuverDirection::Roundabout; }
};

// The word with its count byte replaced.
inline uint32_t withTurnCount(uint32_t word, uint8_t count) {
    return (word & 0x00FFFFFFu) | uint32_t{count} << 24;
}

}  // namespace korvel
