// What a scroll bar asks of the content it follows.
#pragma once

namespace korvel {

class ScrollSource {
public:
    virtual ~ScrollSource() = default;
    // True when the content was rebuilt at the new position.
    virtual bool scrollToPercent(float percent) = 0;
    virtual float scrollPercent() const = 0;
    // The height of the whole content in pixels.
    virtual int measureContent() = 0;
};

}  // namespace korvel
