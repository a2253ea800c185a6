// A record of two caption lines, and the component that shows the two
// lines of such a record: its two labels join the lines as members and
// take their texts whenever the owner announces a change.
#pragma once

#include "ui/UIComponent.h"
#include "ui/text/CaptionLabel.h"
#include "ui/text/TextLabel.h"

#include <array>
#include <cstdint>
#include <vector>

namespace korvel {

struct TwoLineCaption {
    TwoLineCaption() { entries.reserve(10); }

    std::vector<void*> entries;
    CaptionLabel first;
    CaptionLabel second;
    std::array<int32_t, 4> marks{-1, -1, -1, -1};
    std::array<int32_t, 2> values{0, 0};
};

// A text label that shows the text of the caption line it joined.
class CaptionText : public TextLabel {
public:
    void update() override;
};

class ImageWidget : public UIComponent {
public:
    ImageWidget();
    ~ImageWidget() override;

    // Binds the two labels to the first and the second line of caption.
    void setCaption(TwoLineCaption& caption);

    CaptionText firstLine;
    CaptionText secondLine;
};

}  // namespace korvel
