// The display's turn in quarter turns as the device reports it: 0 upright,
// 1 a quarter turn, 2 a half turn, 4 three quarters (clockwise).
#pragma once

namespace korvel::platform {

enum ScreenOrientation : int {
    kUpright = 0,
    kQuarterTurn = 1,
    kHalfTurn = 2,
    kThreeQuarterTurn = 4,
};

// The next quarter turn: 0, 1, 2, 4, then 0 again (any other value gives 0).
inline ScreenOrientation nextQuarterTurn(int orientation) {
    switch (orientation) {
        case kUpright:
            return kQuarterTurn;
        case kQuarterTurn:
            return kHalfTurn;
        case kHalfTurn:
            return kThreeQuarterTurn;
        default:
            return kUpright;
    }
}

// Clockwise degrees of an orientation (0 for a value that is none).
inline int degreesOf(int orientation) {
    switch (orientation) {
        case kQuarterTurn:
            return 90;
        case kHalfTurn:
            return 180;
        case kThreeQuarterTurn:
            return 270;
        default:
            return 0;
    }
}

// Whether the display's width and height trade places in that orientation.
inline bool sidesSwapped(int orientation) {
    return orientation == kQuarterTurn || orientation == kThreeQuarterTurn;
}

}  // namespace korvel::platform
