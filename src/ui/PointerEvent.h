// The hit record handed to pointer handlers.
#pragma once

#include <cstdint>

namespace korvel {

class UIComponent;
class UIElement;

enum PointerEventKind : int {
    kPointerRelease = 3,
    kPointerPress = 4,
    kPointerMove = 5,
};

struct PointerEvent {
    UIComponent* target = nullptr;  // the component that handles the event
    UIElement* element = nullptr;   // the element under the point
    int32_t x = 0;
    int32_t y = 0;
    int32_t localX = 0;  // relative to the target's top-left corner
    int32_t localY = 0;
    int32_t extra = 0;
};

}  // namespace korvel
