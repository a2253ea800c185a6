// The input events a window reports, as the application receives them
// (events 1 to 5: key down, key up, pointer down, pointer up, pointer move),
// and how a point travels in one event parameter: x in the low and y in the
// high 16 bits.
#pragma once

#include <cstdint>

namespace korvel::platform {

enum WindowEvent : int {
    kWindowKeyDown = 1,
    kWindowKeyUp = 2,
    kWindowPointerDown = 3,
    kWindowPointerUp = 4,
    kWindowPointerMove = 5,
    // A typed character; the window's own report, never an application event.
    kWindowCharacter = 0x100,
};

inline intptr_t packPoint(int x, int y) {
    return intptr_t((uint32_t(uint16_t(y)) << 16) | uint16_t(x));
}
inline int unpackX(intptr_t packed) {
    return int16_t(uint16_t(packed & 0xFFFF));
}
inline int unpackY(intptr_t packed) {
    return int16_t(uint16_t((packed >> 16) & 0xFFFF));
}

}  // namespace korvel::platform
