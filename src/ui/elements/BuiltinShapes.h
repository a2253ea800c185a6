// The vector icons the toolkit draws itself: check marks, busy frames,
// page tabs and arrows, the keyboard and delete-key glyphs and the glyphs
// of the map buttons. Each is drawn in its own colours or tinted by the
// canvas.
#pragma once

namespace korvel {

struct Shape;

enum class BuiltinShape {
    // The busy frames in turn, named by where the dark dot stands on the ring.
    BusyDotEast,
    BusyDotSouthEast,
    BusyDotSouthWest,
    BusyDotWest,
    BusyDotNorth,
    EmptyBox,
    TickedBox,
    AltTick,
    RadioMark,
    PageTabRight,
    PageTabLeft,
    PageArrowRight,
    PageArrowLeft,
    PageArrowRightAlt,
    PageArrowLeftAlt,
    PageMark,
    Keyboard,
    ArrowBack,
    ArrowBackMirrored,
    Plus,
    Minus,
    Menu,
    Pointer,
    Target,
    Close,
    Tick,
    // The volume control's buttons, for an images archive without their icons.
    Loudspeaker,
    Music,
    // The volume sign at level 0: the loudspeaker crossed out, without waves.
    LoudspeakerSilent,
    // The map screen's widgets: maneuver pictures, the compass parts, the
    // GPS state pictures and the connection notice's pictures.
    ManeuverAhead,
    ManeuverLeft,
    ManeuverRight,
    ManeuverRoundabout,
    ManeuverUTurn,
    ManeuverDestination,
    ManeuverSharpLeft,
    ManeuverSharpRight,
    ManeuverForkLeft,
    ManeuverForkRight,
    ManeuverExitLeft,
    ManeuverExitRight,
    ManeuverUTurnRight,
    ManeuverRoundaboutLeft,
    ManeuverStart,
    CompassDial,
    CompassNeedle,
    CompassCap,
    CompassCapAligned,
    // The GPS state pictures in order of fix quality, named by what they show.
    GpsCrossedOut,
    GpsNoRings,
    GpsOneRing,
    GpsTwoRings,
    GpsThreeRings,
    GpsFourRings,
    NoticeDevice,
    NoticeWorld,
    NoticeFailed,
};

inline constexpr int kGpsStateShapeCount = 6;

inline constexpr int kBusyFrameCount = 5;

// The shape record, built once and kept for the program's life.
const Shape& builtinShape(BuiltinShape which);

}  // namespace korvel
